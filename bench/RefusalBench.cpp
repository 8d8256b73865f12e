// How long navorel-batch takes to refuse an input that is no input file of this program:
// devices, FIFOs, a trial larger than any trial can be, a ship file of one huge line and
// a folder. Each is refused before anything is read whole or written, so a refusal costs
// about a start of the program (a few milliseconds), whatever the size of the input or
// however long a writer of the FIFO would keep it open. A refusal that takes seconds is
// a file read or waited on.

#include "BatchProcess.h"
#include "StudyFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using namespace navorel;
namespace fs = std::filesystem;

struct Refusal {
    const char *name;
    const char *arguments; // after --quiet --coordinates utm
};

const Refusal Refusals[] = {
    {"endless device as ship", "--ship /dev/zero Trials/run1.txt"},
    {"random device as trial", "--ship ship.txt /dev/urandom"},
    {"FIFO as trial", "--ship ship.txt Trials/fifo.txt"},
    {"FIFO as ship", "--ship fifo Trials/run1.txt"},
    {"trial larger than any trial can be", "--ship ship.txt Trials/huge.txt"},
    {"ship file of one huge line", "--ship line.txt Trials/run1.txt"},
    {"folder as ship", "--ship Trials Trials/run1.txt"},
};

// The study of the refusals: a valid configuration, ship and trial beside the hostile
// inputs, so that each run is refused for the one input it names.
testing::StudyFolder &Study() {
    static testing::StudyFolder study;
    static const bool written = [] {
        study.Write("viewer_Rirar10.cfg",
                    "Refusals\r\n\r\n\r\n\r\n0 3000 0\r\n\r\n\r\n\r\n1\r\n\r\n"
                    "0 3000 0 0 10\r\n\r\n\r\n\r\n\r\n\r\n0\r\n");
        study.Write("ship.txt",
                    "ship\r\nx y\r\n-12 -3\r\n10 -3\r\n14 0\r\n10 3\r\n-12 3\r\n-12 -3\r\n");
        study.Write("Trials/run1.txt", "Time Heading Easting Northing\r\n0 90 0 0\r\n1 90 2 0\r\n");
        ::mkfifo((study / "Trials/fifo.txt").c_str(), 0600);
        ::mkfifo((study / "fifo").c_str(), 0600);
        {
            // Sparse: it takes no room on the disk.
            std::ofstream huge(study / "Trials/huge.txt");
        }
        fs::resize_file(study / "Trials/huge.txt", (64u << 20) + 1);
        study.Write("line.txt", "ship\r\n" + std::string((1u << 20) + 1, '1') + "\r\n");
        return true;
    }();
    (void)written;
    return study;
}

void Refuse(benchmark::State &state) {
    const Refusal &refusal = Refusals[state.range(0)];
    state.SetLabel(refusal.name);
    testing::StudyFolder &study = Study();
    study.Enter();
    for (auto _ : state) {
        const testing::BatchOutcome outcome =
            testing::RunBatch(std::string("--quiet --coordinates utm ") + refusal.arguments,
                              "timeout 20 " NAVOREL_BATCH);
        if (outcome.status != 1) {
            state.SkipWithError(("not refused: " + outcome.output).c_str());
            break;
        }
    }
    study.Leave();
}
BENCHMARK(Refuse)
    ->DenseRange(0, std::size(Refusals) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
