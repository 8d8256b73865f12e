// navorel-study-generator: writes the bundled example study (area configuration, chart
// features, ship contour and simulated trials) into a folder and prints its figures.

#include "StudyFiles.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    // argc is tested first because argv[1] is read only when it exists. A leading '-' is refused
    // so that an option such as --help does not become a folder; "./-name" still works. Misuse
    // returns 2, a failed write 1.
    if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: navorel-study-generator OUTPUT_FOLDER\n");
        return 2;
    }
    navorel::study::StudyFigures figures;
    std::string message;
    // The figures are printed only after success, since WriteStudy fills them even when a write
    // fails.
    if (!navorel::study::WriteStudy(argv[1], figures, message)) {
        std::fprintf(stderr, "navorel-study-generator: %s\n", message.c_str());
        return 1;
    }

    std::printf("Study written to %s\n", argv[1]);
    int axisNumber = 0;
    for (const auto &axis : figures.axes)
        std::printf("Axis %d: %.1f m, discretization %.0f m, %d stations\n", ++axisNumber,
                    axis.lengthM, axis.discretizationM, axis.stations);
    std::printf("Chart features: %d with %d points, %d of them on the fairway edge\n",
                figures.features, figures.featurePoints, figures.edgePoints);
    std::printf("Ship contour: %d points, %d in the dense contour\n", figures.hullPoints,
                figures.densePoints);
    // Summed in a separate pass because the total is printed ahead of the counts per trial.
    int total = 0;
    for (int records : figures.records)
        total += records;
    std::printf("Trials: %zu passages, %d records in all:", figures.records.size(), total);
    for (int records : figures.records)
        std::printf(" %d", records);
    std::printf("\n");
    return 0;
}
