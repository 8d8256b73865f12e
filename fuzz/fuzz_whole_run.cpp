// Whole runs over a small study folder made of the input: the configuration, one chart
// feature file, the ship file and two trials with their port files. One process runs many
// inputs on the one run state, which is never cleared between runs, as a desktop session
// pressing START again and again does. A run either completes or ends with its message;
// a run refused before its first result file must leave Results exactly as it was, and
// a completed one reads back one boundary row per station.
//
// Input: one byte of options, then the files, separated by byte 30, in the order
// viewer_Rirar10.cfg, chart/edge_north.txt, ship.txt, Trials/runS1.txt, Trials/runS2.txt,
// Trials/runP1.txt, Trials/runP2.txt; a file left out is missing from the folder.
// Options: bit 0 extra files, bit 1 heading from two positions, bit 2 latitude and
// longitude, bit 3 collision probability, bits 4-5 the trials chosen (both, the first,
// the dialog cancelled, both), bit 6 the ship dialog cancelled, bit 7 north orientation 12.

#include "FuzzSupport.h"

#include "app/Options.h"
#include "app/RunSequence.h"
#include "state/RunError.h"
#include "state/RunHost.h"
#include "state/Variables_graph.h"

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

using namespace navorel;
namespace fs = std::filesystem;

const char *const FileNames[] = {
    "viewer_Rirar10.cfg", "chart/edge_north.txt", "ship.txt",         "Trials/runS1.txt",
    "Trials/runS2.txt",   "Trials/runP1.txt",     "Trials/runP2.txt",
};

class FuzzHost : public RunHost {
  public:
    explicit FuzzHost(std::uint8_t options) : options_(options) {}

    void ShowStatus(const std::string &) override {}
    void RepaintStatus() override {}
    void RefreshMainWindow() override {}
    void ShowPassage(const std::string &) override {}
    void RepaintPassage() override {}
    void ApplyOptions() override {
        RadioGroup1Click((options_ & 1) ? 0 : 1);
        RadioGroup2Click((options_ & 2) ? 0 : 1);
        RadioGroup3Click((options_ & 4) ? 1 : 0);
        RadioGroup4Click((options_ & 8) ? 0 : 1);
    }
    std::string NorthOrientationText() override { return (options_ & 128) ? "12" : "0"; }
    FileChoice ChooseShipFile(const std::string &dir) override {
        if (options_ & 64)
            return {};
        return {true, {dir + "/ship.txt"}};
    }
    FileChoice ChooseTrialFiles(const std::string &dir) override {
        switch ((options_ >> 4) & 3) {
        case 1:
            return {true, {dir + "runS1.txt"}};
        case 2:
            return {};
        default:
            return {true, {dir + "runS1.txt", dir + "runS2.txt"}};
        }
    }
    void ShowHullCount(int) override {}
    void AddTrialName(const std::string &) override {}
    void ShowAxis(double, double, double, double, double) override {}
    void ShowPlotter() override {}

  private:
    std::uint8_t options_;
};

// Every file in Results with its size, inode and modification time: a file written anew
// shows in at least one of them.
using Snapshot = std::map<std::string, std::tuple<long long, long long, long long, long long>>;

Snapshot ResultsSnapshot() {
    Snapshot files;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(fuzz::ScratchFolder() + "/Results", ec)) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0)
            files[entry.path().filename().string()] = {info.st_size, info.st_ino,
                                                       info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    }
    return files;
}

bool WrittenBeforeItEnded(const std::string &message) {
    // A floating-point fault may end a run after its first result files were written.
    return message.find("loating point") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t options = data[0];
    const auto parts = fuzz::SplitParts(data + 1, size - 1);
    fuzz::EnterScratchFolder();
    for (std::size_t i = 0; i < std::size(FileNames); ++i) {
        if (i < parts.size())
            fuzz::WriteScratchFile(FileNames[i], parts[i]);
        else
            fuzz::RemoveScratchFile(FileNames[i]);
    }

    Snapshot before = ResultsSnapshot();
    if (before.size() > 2000) {
        // Station files of many earlier runs: start again from an empty folder.
        std::error_code ignored;
        fs::remove_all(fuzz::ScratchFolder() + "/Results", ignored);
        before.clear();
    }
    FuzzHost host(options);
    try {
        StartClick(host);
        // The plotter's boundary lists hold one row per written station of every axis.
        long long stations = 0;
        for (std::size_t k = 1; k <= State.AxisCount; ++k)
            stations += State.OutputStationCount[k];
        fuzz::Expect(State.BoundaryRowCount == stations,
                     "the boundary rows read back are not one per station");
    } catch (const ResultsWriteError &) {
        // The run completed; some result file could not be written.
    } catch (const RunError &e) {
        if (!WrittenBeforeItEnded(e.what()))
            fuzz::Expect(ResultsSnapshot() == before, "a refused run changed Results");
    }
    char cwd[4096];
    fuzz::Expect(::getcwd(cwd, sizeof cwd) != nullptr && fuzz::ScratchFolder() == cwd,
                 "the run did not return to its folder");
    return 0;
}
