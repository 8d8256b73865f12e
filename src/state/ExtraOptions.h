#pragma once
// Options beyond the four option groups of the main window: the station statistics file,
// the coverage and confidence of its tolerance bounds, the turning of true headings to
// grid headings, the tolerance bounds as lines of the plot and the GIS export, and the
// clearances to the chart features with the fairway's width and the features' roles. The
// batch runner sets them all when it applies the options at START; the main window sets
// the file and the headings there, the plotter the others between runs. The run reads
// them, and so do the plotter, the report and the GIS export afterwards. With every option
// at its default the run writes exactly the files it writes without them.

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// What a chart feature is to the clearances. An obstacle is measured and a hull that
// touches it is in contact; the fairway edge (type 2) is measured likewise; a line to cross
// (a leading line, a range line, a reporting line) is measured and its crossings are
// counted, but touching it is no contact; a feature left out is not measured.
enum class FeatureRole { Obstacle, Edge, Line, Off };

// The role of a feature of type code type that no setting names: types 2 the fairway
// edge, 5 a line to cross, every other an obstacle.
FeatureRole DefaultFeatureRole(int type);

// "obstacle", "edge", "line", "off".
const char *FeatureRoleName(FeatureRole role);

// A role the user can give: "obstacle", "line" or "off". False for any other text.
bool ParseFeatureRole(std::string_view text, FeatureRole &role);

// A role given to the features of one point file, by the file's name as the area
// configuration names it.
struct FeatureRoleSetting {
    std::string File;
    FeatureRole Role = FeatureRole::Obstacle;
};

// Whether a feature's file name is the name of a setting: equal, a backslash read as a
// slash on either side as the reader takes the names.
bool SameFeatureFile(std::string_view a, std::string_view b);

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
    // Roles given to chart features by their file names, the last setting of a file
    // counting; every feature not named keeps its type's default role.
    std::vector<FeatureRoleSetting> FeatureRoles;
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

// The role of a feature with this file name and type code under the settings of
// ExtraOptions.
FeatureRole RoleOfFeature(std::string_view file, int type);

} // namespace navorel
