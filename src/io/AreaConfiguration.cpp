#include "io/AreaConfiguration.h"

#include "io/InputFile.h"
#include "io/TextReader.h"
#include "state/Variables_graph.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <unistd.h>
#include <utility>

namespace navorel {

namespace {

AreaConfigurationCounts LastCounts;

// The feature line begins with the point file's name, which runs up to the first space;
// tabs and line ends belong to it. The end of the file ends it too.
void ReadFeatureName(TextReader &config, std::string &name) {
    name.clear();
    for (;;) {
        const int c = config.ReadChar();
        if (c == ' ' || c == TextReader::EndOfFile)
            return;
        name.push_back(static_cast<char>(c));
    }
}

// Reads the points of one feature into FeaturePoints from index first + 1 on (and, for a
// fairway edge, into EdgePoints from edgeFirst + 1 on), keeping to the tables' capacities.
// Returns how many points were stored; reading tells what the file held, and the first
// coordinate that is no usable position goes to counts.
long long ReadFeaturePoints(const std::string &fileName, long long count, long long first,
                            bool edge, long long edgeFirst, std::size_t feature,
                            FeatureFileReading &reading, AreaConfigurationCounts &counts) {
    TextReader points(FeatureFilePath(fileName), true);
    reading.Opened = points.IsOpen();
    // A coordinate as read: a token that is no number, or one beyond the bound, is noted
    // with its line (the reader stops before the character after the token, on its line).
    const auto coordinate = [&](double &value) {
        value = points.ReadDouble();
        const bool fromToken = points.LastNumberFromToken();
        const bool noNumber = reading.Opened && points.TakeReadError();
        if ((noNumber || !(std::fabs(value) <= MaxFeatureCoordinate)) &&
            counts.BadCoordinateFeature == 0) {
            counts.BadCoordinateFeature = feature;
            counts.BadCoordinateLine = points.Line();
            counts.BadCoordinateToken = noNumber;
            counts.BadCoordinateValue = value;
        }
        return fromToken;
    };
    long long stored = 0;
    while (stored < count && first + stored < static_cast<long long>(MaxFeaturePoints)) {
        const std::size_t i = static_cast<std::size_t>(first + stored + 1);
        TPoint &p = State.FeaturePoints[i];
        const bool x = coordinate(p.x);
        const bool y = coordinate(p.y);
        points.SkipLine();
        // The end of the file ends the points that it holds: those after it read as 0 0.
        if (x && y && reading.PointsRead == stored)
            ++reading.PointsRead;
        // Edge points are a part of the stored feature points, so they fit their table.
        if (edge)
            State.EdgePoints[static_cast<std::size_t>(edgeFirst + stored + 1)] = p;
        ++stored;
    }
    return stored;
}

// The head of the configuration: four title lines, the plot window's XMin, XMax and YMin,
// three more lines, then the axis count (its line too) and two lines; leaves the reader at
// the first axis line.
void ReadUpToAxes(TextReader &config, double &xMin, double &xMax, double &yMin, long long &axes,
                  long &axesLine) {
    for (int i = 0; i < 4; ++i)
        config.SkipLine();
    xMin = config.ReadDouble();
    xMax = config.ReadDouble();
    yMin = config.ReadDouble();
    config.SkipLine();
    for (int i = 0; i < 3; ++i)
        config.SkipLine();
    axes = config.ReadInteger();
    axesLine = config.Line();
    config.SkipLine();
    config.SkipLine();
}

// One axis line: start x, stop x, start y, stop y, discretization.
ConfiguredAxis ReadAxisLine(TextReader &config) {
    ConfiguredAxis axis;
    axis.StartX = config.ReadDouble();
    axis.StopX = config.ReadDouble();
    axis.StartY = config.ReadDouble();
    axis.StopY = config.ReadDouble();
    axis.Discretization = config.ReadDouble();
    config.SkipLine();
    return axis;
}

} // namespace

std::string FeatureFilePath(const std::string &name) {
    // Feature names come from files often written on Windows, where a backslash is a folder
    // separator as the slash is here. Only the name's backslashes are turned: on Linux a
    // backslash is an ordinary character in a folder name, so BaseDir keeps its own.
    std::string relative = name;
    for (char &c : relative)
        if (c == '\\')
            c = '/';
    return State.BaseDir + "/" + relative;
}

void ReadAreaConfiguration(double clientWidth, double clientHeight) {
    AreaConfigurationCounts counts;
    // The same directory as the run captured; should it have gone away meanwhile, the run's
    // value stays rather than an empty one that would lead to the root folder.
    if (std::string cwd = CurrentDirectory(); !cwd.empty())
        State.BaseDir = std::move(cwd);
    // Regular files only, here and for the feature files: a FIFO is never waited on, and
    // the input checks name it.
    TextReader config(State.BaseDir + "/" + AreaConfigurationName, true);
    TViewWindow &view = State.ViewWindow;
    ReadUpToAxes(config, view.XMin, view.XMax, view.YMin, counts.Axes, counts.AxesLine);
    // The centre shows XMin..XMax across the plotter's full width with YMin at its bottom.
    view.CentreX = static_cast<double>((static_cast<Extended>(view.XMin) + view.XMax) / 2);
    view.CentreY = static_cast<double>(static_cast<Extended>(clientHeight) / clientWidth *
                                           (static_cast<Extended>(view.XMax) - view.XMin) / 2 +
                                       view.YMin);

    // The axis count is stored in 8 bits; the loop walks that many axis lines, but only the
    // axes that fit the table are kept. The count as read goes to the input checks.
    const auto axisCount = static_cast<std::uint8_t>(counts.Axes);
    TAxisTable &axes = State.AxisTable;
    for (std::size_t k = 1; k <= axisCount; ++k) {
        const ConfiguredAxis axis = ReadAxisLine(config);
        if (k <= MaxAxes) {
            axes.StartX[k] = axis.StartX;
            axes.StopX[k] = axis.StopX;
            axes.StartY[k] = axis.StartY;
            axes.StopY[k] = axis.StopY;
            axes.Discretization[k] = axis.Discretization;
        }
    }
    State.AxisCount = axisCount <= MaxAxes ? axisCount : static_cast<std::uint8_t>(MaxAxes);

    for (int i = 0; i < 5; ++i)
        config.SkipLine();
    counts.Features = config.ReadInteger();
    counts.FeaturesLine = config.Line();
    const auto featureCount = static_cast<std::uint8_t>(counts.Features);
    config.SkipLine();

    // Features follow one another in FeaturePoints, fairway edges (type 2) also in
    // EdgePoints, as one sequence. A feature's PointCount says how many of its points were
    // stored, so that the counts never reach past the tables; the counts as read go to the
    // input checks.
    long long next = 0;     // points stored so far
    long long edgeNext = 0; // edge points stored so far
    for (std::size_t f = 1; f <= featureCount; ++f) {
        TFeature &feature = State.FeatureTable[f];
        ReadFeatureName(config, feature.FileName);
        const std::int32_t pointsRead = config.ReadInteger();
        if (pointsRead < 0 && counts.NegativePointCountLine == 0) {
            counts.NegativePointCount = pointsRead;
            counts.NegativePointCountLine = config.Line();
        }
        feature.TypeCode = static_cast<std::uint8_t>(config.ReadInteger());
        config.SkipLine();
        const bool edge = feature.TypeCode == 2;

        counts.FeaturePoints += pointsRead;
        if (edge)
            counts.EdgePoints += pointsRead;

        FeatureFileReading reading;
        const long long stored =
            ReadFeaturePoints(feature.FileName, static_cast<std::uint16_t>(pointsRead), next, edge,
                              edgeNext, f, reading, counts);
        counts.FeatureFiles.push_back(reading);
        feature.PointCount = static_cast<std::uint16_t>(stored);
        next += stored;
        if (edge)
            edgeNext += stored;
    }
    State.FeatureCount = featureCount;
    State.EdgeCount = static_cast<std::uint16_t>(edgeNext);
    LastCounts = counts;
}

bool ReadConfiguredAxes(const std::string &path, std::vector<ConfiguredAxis> &axes) {
    axes.clear();
    TextReader config(path, true);
    if (!config.IsOpen())
        return false;
    double xMin = 0, xMax = 0, yMin = 0;
    long long count = 0;
    long line = 0;
    ReadUpToAxes(config, xMin, xMax, yMin, count, line);
    const auto axisCount = static_cast<std::uint8_t>(count);
    for (std::size_t k = 1; k <= axisCount; ++k) {
        const ConfiguredAxis axis = ReadAxisLine(config);
        if (k <= MaxAxes)
            axes.push_back(axis);
    }
    return true;
}

bool ReadConfiguredFeatures(const std::string &path, std::vector<ConfiguredFeature> &features) {
    features.clear();
    TextReader config(path, true);
    if (!config.IsOpen())
        return false;
    double xMin = 0, xMax = 0, yMin = 0;
    long long axes = 0;
    long line = 0;
    ReadUpToAxes(config, xMin, xMax, yMin, axes, line);
    const auto axisCount = static_cast<std::uint8_t>(axes);
    for (std::size_t k = 1; k <= axisCount; ++k)
        ReadAxisLine(config);
    for (int i = 0; i < 5; ++i)
        config.SkipLine();
    const auto featureCount = static_cast<std::uint8_t>(config.ReadInteger());
    config.SkipLine();
    for (std::size_t f = 1; f <= featureCount; ++f) {
        ConfiguredFeature feature;
        ReadFeatureName(config, feature.FileName);
        config.ReadInteger();
        feature.TypeCode = static_cast<std::uint8_t>(config.ReadInteger());
        config.SkipLine();
        features.push_back(std::move(feature));
    }
    return true;
}

std::vector<std::string> ConfiguredFeatureFiles(const std::string &studyDir) {
    std::vector<std::string> files;
    std::vector<ConfiguredFeature> features;
    if (!ReadConfiguredFeatures(studyDir + "/" + AreaConfigurationName, features))
        return files;
    for (ConfiguredFeature &feature : features) {
        // A name cut off by the end of the configuration names no file.
        if (feature.FileName.empty())
            continue;
        for (char &c : feature.FileName)
            if (c == '\\')
                c = '/';
        files.push_back(studyDir + "/" + feature.FileName);
    }
    return files;
}

const AreaConfigurationCounts &LastAreaConfigurationCounts() { return LastCounts; }

std::size_t FeaturePointsInFile(std::size_t f) {
    const std::size_t stored = State.FeatureTable[f].PointCount;
    if (f < 1 || f > LastCounts.FeatureFiles.size())
        return stored;
    return std::min<std::size_t>(
        stored, static_cast<std::size_t>(LastCounts.FeatureFiles[f - 1].PointsRead));
}

bool FeatureFileOpened(std::size_t f) {
    return f < 1 || f > LastCounts.FeatureFiles.size() || LastCounts.FeatureFiles[f - 1].Opened;
}

} // namespace navorel
