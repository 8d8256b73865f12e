#pragma once
// The area configuration "viewer_Rirar10.cfg" in BaseDir and its chart feature point
// files: plot window, measurement axes, chart features.

#include <string>
#include <vector>

namespace navorel {

inline constexpr const char *AreaConfigurationName = "viewer_Rirar10.cfg";

// Counts as read from the configuration, before they are cut to their stored widths or
// to the capacities, for the input checks of the run. The reader never stores more than a
// table holds.
struct AreaConfigurationCounts {
    long long Axes = 0;     // the axis count as read
    long AxesLine = 0;      // its line in the configuration
    long long Features = 0; // the feature count as read
    long FeaturesLine = 0;
    long long FeaturePoints = 0; // points of all features read
    long long EdgePoints = 0;    // of them in type-2 features
    // The first point count below zero and its line (0 when every count is 0 or more): the
    // sums above do not show it when other features make up for it.
    long long NegativePointCount = 0;
    long NegativePointCountLine = 0;
};

// Reads the configuration and every feature point file into the run state (ViewWindow,
// AxisCount, AxisTable but Bearing, FeatureCount, FeatureTable, FeaturePoints, EdgePoints,
// EdgeCount). clientWidth and clientHeight are the plotter's client size in pixels, which
// places the plot centre. Reports nothing and never stops. With more in the file than the
// tables hold, the counts of the state (AxisCount, a feature's PointCount, EdgeCount) say
// what was stored; LastAreaConfigurationCounts has the counts as read.
void ReadAreaConfiguration(double clientWidth, double clientHeight);

// The path of a chart feature's point file: its name from the configuration, relative to
// BaseDir, each backslash of the name read as a folder separator like the slash.
std::string FeatureFilePath(const std::string &name);

struct ConfiguredAxis {
    double StartX = 0, StopX = 0, StartY = 0, StopY = 0, Discretization = 0;
};

// The axes of the area configuration at path as a run reads them (those that fit the
// axis table), into a list of their own: the run state is not touched. False when the
// file cannot be opened or is not a regular file (it is never waited on).
bool ReadConfiguredAxes(const std::string &path, std::vector<ConfiguredAxis> &axes);

// The paths of the chart feature files that the area configuration of the study folder
// studyDir names, as a run there finds them; the run state is not touched. Empty when the
// configuration cannot be read.
std::vector<std::string> ConfiguredFeatureFiles(const std::string &studyDir);

// The counts of the last ReadAreaConfiguration.
const AreaConfigurationCounts &LastAreaConfigurationCounts();

} // namespace navorel
