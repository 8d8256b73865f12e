// navorel-perf-study: writes a benchmark study (see PerfStudy.h) into a folder.

#include "PerfStudy.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

// Picks a preset shape by the first argument, lets the options overwrite single fields of it, then
// has WriteStudy fill the folder. Exit code 2 means a rejected command line, found before the
// folder is made; 1 means a failed write.
int main(int argc, char **argv) {
    using namespace navorel::perfstudy;
    const char *usage = "usage: navorel-perf-study worst|mid|small FOLDER [--axes N] "
                        "[--positions] [--latlon]\n";
    if (argc < 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string kind = argv[1];
    StudyShape shape;
    if (kind == "worst")
        shape = WorstCaseShape();
    else if (kind == "mid")
        shape = MidSizeShape();
    else if (kind == "small")
        shape = SmallShape();
    else {
        std::fputs(usage, stderr);
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // As the last argument, --axes has no value and falls through to the usage message.
        if (arg == "--axes" && i + 1 < argc) {
            // Text without a leading number gives 0, which the range check rejects.
            shape.axes = std::atoi(argv[++i]);
            if (shape.axes < 1 || shape.axes > 10) {
                std::fputs("navorel-perf-study: --axes takes 1..10\n", stderr);
                return 2;
            }
        } else if (arg == "--positions") {
            shape.twoPositions = true;
        } else if (arg == "--latlon") {
            shape.latLon = true;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    ::mkdir(argv[2], 0777);
    WrittenStudy written;
    std::string message;
    // The result of mkdir is ignored because the folder may already exist; one that could not be
    // made shows up here as a failed write.
    if (!WriteStudy(argv[2], shape, written, message)) {
        std::fprintf(stderr, "navorel-perf-study: %s\n", message.c_str());
        return 1;
    }
    // Hull points include the closing point: 257 for worst and mid, 26 for small.
    std::printf("%d axes of %d stations, %d passages of %d records, %d hull points\n", shape.axes,
                shape.stations, shape.passages, shape.records, written.hullPoints);
    return 0;
}
