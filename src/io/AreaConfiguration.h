#pragma once
// The area configuration "viewer_Rirar10.cfg" in BaseDir and its chart feature point
// files: plot window, measurement axes, chart features.

#include <cstddef>
#include <string>
#include <vector>

namespace navorel {

inline constexpr const char *AreaConfigurationName = "viewer_Rirar10.cfg";

// The largest coordinate a chart feature point may have, in metres: a UTM grid holds
// eastings below 1e6 and northings below 1e7, and a local grid of a port lies well within
// it. A number beyond it is no position (a value in other units, a corrupted file) and would
// overflow the squares of the distances measured to it.
inline constexpr double MaxFeatureCoordinate = 1e8;

// What was found in one chart feature's point file.
struct FeatureFileReading {
    bool Opened = false;      // the file could be opened
    long long PointsRead = 0; // points whose x and y were both read from the file's tokens
};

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
    // Per feature of the configuration, feature f at index f - 1.
    std::vector<FeatureFileReading> FeatureFiles;
    // The first chart feature coordinate that is not a number the reader can take (a token
    // such as "nan" or one beyond the range of a double) or that lies beyond
    // MaxFeatureCoordinate: its feature (0 when there is none), the line of its point file
    // and the value (0 for a token that is no number).
    std::size_t BadCoordinateFeature = 0;
    long BadCoordinateLine = 0;
    bool BadCoordinateToken = false;
    double BadCoordinateValue = 0;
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

struct ConfiguredFeature {
    std::string FileName;
    int TypeCode = 0; // the low 8 bits of the integer read, as the run stores it
};

// The chart features of the area configuration at path as a run reads them (their file
// names and type codes), into a list of their own: the run state is not touched and no
// point file is read. False when the file cannot be opened.
bool ReadConfiguredFeatures(const std::string &path, std::vector<ConfiguredFeature> &features);

// The paths of the chart feature files that the area configuration of the study folder
// studyDir names, as a run there finds them; the run state is not touched. Empty when the
// configuration cannot be read.
std::vector<std::string> ConfiguredFeatureFiles(const std::string &studyDir);

// The counts of the last ReadAreaConfiguration.
const AreaConfigurationCounts &LastAreaConfigurationCounts();

// The points of chart feature f (1-based) that its file held when the last configuration
// was read: its stored points up to the first one that the end of the file cut short (those
// read as 0 0, which are no part of the chart). A feature table filled without reading a
// configuration keeps all its stored points.
std::size_t FeaturePointsInFile(std::size_t f);

// Whether the point file of chart feature f could be opened when the last configuration was
// read (true for a feature table filled otherwise).
bool FeatureFileOpened(std::size_t f);

} // namespace navorel
