#pragma once
// The run state: every scalar and fixed-capacity table of a run, in one process-wide
// object `State`. Every subsystem reads and writes its members directly.
//
// Rules that hold for every member:
//  - tables are indexed from 1 (see Table.h); a count says how many entries are in use and
//    entries above it hold whatever an earlier run left there;
//  - counters have the stated widths (uint8_t, uint16_t, int32_t) and wrap as those types do;
//  - the whole state is zero when the process starts and nothing clears it between runs;
//  - the object has static storage, so the large tables (PositionHistory alone is 640 MB)
//    are zero pages that cost resident memory only when a run writes them.
//
// Coordinates are metres in the UTM grid (x = easting, y = northing); angles are degrees
// unless a member says radians.

#include "state/Numeric.h"
#include "state/Table.h"

#include <cstdint>
#include <limits>
#include <string>

namespace navorel {

// Capacities of the tables.
inline constexpr std::size_t MaxAxes = 10;
inline constexpr std::size_t MaxAxisLines = 255;
inline constexpr std::size_t MaxFeatures = 255;
inline constexpr std::size_t MaxFeaturePoints = 5000;
inline constexpr std::size_t MaxEdgePoints = 5000;
inline constexpr std::size_t MaxHullPoints = 360;
inline constexpr std::size_t MaxDensePoints = 500;
inline constexpr std::size_t MaxTrialNames = 255;
inline constexpr std::size_t MaxPassages = 20;
inline constexpr std::size_t MaxRecords = 4000;
inline constexpr std::size_t MaxStations = 4000;
inline constexpr std::size_t MaxBoundaryRows = 40000; // 10 axes of 4000 stations
inline constexpr std::size_t MaxDenseEdgePoints = 4999;

struct TRunOptions {
    bool SaveExtraFiles;           // write the passage contour files and the station files
    bool HeadingFromCompass;       // heading column in the trial file (else two antennas)
    bool LatLonInput;              // trial positions are latitude and longitude (else UTM)
    bool CollisionProbability;     // fairway-edge distances and collision probability
    std::int16_t NorthOrientation; // whole degrees added to every heading
};

struct TViewWindow {
    double XMin, XMax, YMin; // configured plot window
    double CentreX, CentreY; // view centre, moved by panning
};

// The plotter's client area in pixels, in the window and in every picture rendered
// without one: the area configuration places the plot centre of ViewWindow from it.
inline constexpr int PlotterClientWidth = 904;
inline constexpr int PlotterClientHeight = 602;

// Stored column-wise; the configuration file lists the values in another order.
struct TAxisTable {
    Table<double, MaxAxes> StartX, StopX, Discretization, StartY, StopY;
    Table<double, MaxAxes> Bearing; // radians in [0, 2*pi), clockwise from grid north
};

struct TPoint {
    double x, y;
};

struct TAxisLine {
    TPoint AxisStart, AxisStop;
};

struct TFeature {
    std::string FileName;
    std::uint16_t PointCount;
    std::uint8_t TypeCode; // 1..5; 2 is a fairway edge
};

// A contour point in the ship frame (x ahead, y to port, metres) with its polar pair:
// x = radius * cos(angle), y = radius * sin(angle), radius signed like x, angle in degrees
// within [-90, 90].
struct TContourPoint {
    double x, y, radius, angle;
};

// One time step of a passage: the ship's reference point and heading.
struct TTrackRecord {
    double Time;      // seconds
    Extended Heading; // degrees clockwise from north
    Extended Easting; // metres
    Extended Northing;
};

// The reference point of one time step as placed, for what is reported after the run.
struct TrackPoint {
    double Time;     // seconds
    double Easting;  // metres, the record's easting rounded to a double
    double Northing; // metres
    double Heading;  // degrees: the heading that turned the hull, north orientation included
};

struct TCurrentTrack : TTrackRecord {
    double PortTime;
    Extended PortEasting, PortNorthing;
    // Geographic input: degrees and minutes of the starboard and the port positions; a
    // single file with decimal degrees keeps them in the degree cells.
    double StarboardLatDeg, StarboardLatMin, StarboardLonDeg, StarboardLonMin;
    double PortLatDeg, PortLatMin, PortLonDeg, PortLonMin;
};

// One station row for all ten axes: [column group][axis].
struct TStationRow {
    Table<double, MaxAxes> StationNumber;
    Table<double, MaxAxes> MaxOffset;
    Table<double, MaxAxes> MinOffset;
};

// The largest and smallest lateral offsets of one passage at one station; each value has
// passed through single precision. (0, 0) marks a station the passage did not reach.
struct TExtentPair {
    double max, min;
};

// Statistics of the station last computed across the passages.
struct TStationStatistics {
    std::int32_t PassageCount;
    Extended MaxOfMax, MinOfMin;
    Extended MeanMax, MeanMin;
    Extended SdMax, SdMin;
    Extended UpperBound, LowerBound;
};

struct RunState {
    TRunOptions RunOptions;
    std::string BaseDir;  // working directory captured at START
    std::string ShipFile; // full path of the ship's parameter file
    TViewWindow ViewWindow;

    std::uint8_t AxisCount;
    TAxisTable AxisTable;
    Table<TAxisLine, MaxAxisLines> AxisLines;

    std::uint8_t FeatureCount;
    Table<TFeature, MaxFeatures> FeatureTable;
    Table<TPoint, MaxFeaturePoints> FeaturePoints;
    std::uint16_t EdgeCount;
    Table<TPoint, MaxEdgePoints> EdgePoints;

    std::uint16_t HullCount;
    Table<TContourPoint, MaxHullPoints> HullContour;
    std::uint16_t DenseCount;
    Table<TContourPoint, MaxDensePoints> DenseContour;
    Table<TPoint, MaxDensePoints> PlacedContour;

    std::uint8_t TrialCount;
    Table<std::string, MaxTrialNames> TrialList;
    Table<std::uint16_t, MaxTrialNames> RecordCount;

    // [hull contour point][time step][passage] of (easting, northing).
    Table<Table<Table<TPoint, MaxPassages>, MaxRecords>, MaxDensePoints> PositionHistory;

    // [time step][passage]: the reference point of each placed hull in PositionHistory.
    Table<Table<TrackPoint, MaxPassages>, MaxRecords> TrackHistory;

    TCurrentTrack CurrentTrack;

    // Course (radians) and distance (minutes of arc) of the last heading computation.
    double Course;
    double Distance;

    // [station][column group][axis].
    Table<TStationRow, MaxStations> StationTable;
    Table<std::int32_t, MaxAxes> StationCount;
    Table<std::uint16_t, MaxAxes> OutputStationCount;
    // [station][passage][axis] of (max, min).
    Table<Table<Table<TExtentPair, MaxAxes>, MaxPassages>, MaxStations> PassageExtents;
    Table<double, MaxStations> EdgeDistance;
    TStationStatistics StationStatistics;

    // The two outermost boundary points of every row of the boundary file, read back for
    // the plotter; one count for both lists.
    std::uint16_t BoundaryRowCount;
    Table<TPoint, MaxBoundaryRows> BoundaryLine1;
    Table<TPoint, MaxBoundaryRows> BoundaryLine2;
};

// The one run state of the process.
extern RunState State;

// The result folder, ending in "/": BaseDir + "/Results/", or the folder chosen in
// ResultsFolder (relative to BaseDir unless it starts with "/").
std::string PublishedResultsDir();

// The folder inside the result folder where a run writes its result files until it has
// finished and publishes them (publish/ResultsPublication.h). Its name starts with a dot, so
// that a listing of Results/* does not show it.
inline constexpr const char *ResultsStagingName = ".staging";

// The folder inside the result folder that holds the earlier runs' files which the last
// run did not write again (publish/ResultsManifest.h).
inline constexpr const char *EarlierResultsFolder = "earlier";

// The first component of folder, a result folder's path as the user names it, that is a
// name the result folder keeps for its own folders (ResultsStagingName,
// EarlierResultsFolder); empty when there is none. A run into such a folder, or into a
// folder inside one, would write where the run of the result folder above it stages or
// sets aside its files: that run would remove it as an interrupted run, or move its files.
std::string ReservedResultsFolderPart(const std::string &folder);

// Set while a run writes its result files into the staging folder.
extern bool ResultsStaged;

// The folder that every result file is written into and read from, ending in "/": while
// ResultsStaged, the staging folder of the result folder, otherwise the result folder.
std::string ResultsDir();

// The place a result file takes in the result folder: a path in the staging folder as the
// path of its name in the result folder; any other path as it is.
std::string PublishedResultPath(const std::string &path);

// The place where the run writes a file of the result folder: while ResultsStaged, its
// name in the staging folder; any other path as it is.
std::string StagedResultPath(const std::string &path);

// The result folder chosen for the runs of the process; empty: "Results".
extern std::string ResultsFolder;

// Asks for the pages of [begin, end), which a run is about to write in full, to be mapped
// in huge pages where the system offers them on request: far fewer page faults while the
// run fills them and a faster release when the process ends. Only whole huge pages inside
// the range are asked for, so the resident memory stays that of the bytes written.
void AdviseFilledRange(const void *begin, const void *end);

} // namespace navorel
