#pragma once
// Options beyond the four option groups of the main window: the station statistics file,
// the coverage and confidence of its tolerance bounds, the turning of true headings to
// grid headings, the tolerance bounds as lines of the plot and the GIS export, and the
// clearances to the chart features with the fairway's width. The
// batch runner sets them all when it applies the options at START; the main window sets
// the file and the headings there, the plotter the others between runs. The run reads
// them, and so do the plotter, the report and the GIS export afterwards. With every option
// at its default the run writes exactly the files it writes without them.

namespace navorel {

struct ExtraOptionSettings {
    // Write "station_statistics.csv" into Results, one row per station of every axis.
    bool StationStatistics = false;
    // Proportion of passages that the tolerance bounds are to contain, and the confidence
    // with which they contain it; both within (0, 1).
    double Coverage = 0.95;
    double Confidence = 0.95;
    // With geographic trials, turn every record's heading (a true heading) by the meridian
    // convergence at its position into a grid heading before the contour is placed.
    bool GridHeadings = false;
    // Draw the tolerance bounds as a further pair of boundary lines in the plotter, in its
    // pictures and in the GIS export.
    bool ToleranceLines = false;
    // Write the clearances of every passage to every chart feature ("clearances.csv" and
    // "clearance_summary.csv") and, in the station statistics file (which the option
    // writes too), the fairway edges on both sides and the swept widths.
    bool Clearances = false;
    // Keep the placed hull of every record of every passage (PositionHistory), which the
    // plotter, its pictures, the report, the GIS export and the clearances draw from. A
    // batch run that writes none of them leaves it out: hundreds of megabytes of a large
    // study that nothing reads.
    bool ContourHistory = true;
};

inline constexpr double DefaultCoverage = 0.95;
inline constexpr double DefaultConfidence = 0.95;

// The options of the process; start at their defaults.
extern ExtraOptionSettings ExtraOptions;

// Whether a coverage or confidence can be used: strictly between 0 and 1.
bool UsableProportion(double p);

// Whether the run writes the station statistics file: asked for itself or with the
// clearances, whose station columns it holds.
bool WritesStationStatistics();

} // namespace navorel
