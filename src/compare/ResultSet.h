#pragma once
// One set of results read back for a comparison of scenarios: the boundary file
// "pasy.txt", the station statistics "station_statistics.csv" where the run wrote them,
// the run manifest "run.json", and the axes of the area configuration the manifest names.
//
// Every boundary point becomes an extent: its distance from the axis line, measured
// across the axis to the right or to the left as seen from the axis's start, positive
// away from the axis (a boundary that crosses to the other side has a negative extent).
// The boundary file holds each kind (outermost, mean, mean +- 2 sd) as a pair of points;
// which of the two lies to the right is read from their geometry, once per axis. The
// tolerance bounds of the station statistics are offsets across the axis, positive on the
// side of the larger northing (for a north-south axis, east of a northward one and west of
// a southward one), which is the right-hand side when the start lies east of the stop or
// level with it.

#include "io/FileIdentity.h"
#include "state/Variables_graph.h"

#include <array>
#include <string>
#include <vector>

namespace navorel {

// The four kinds of boundary compared.
enum class BoundaryKind { Outermost, Mean, TwoSigma, Tolerance };
inline constexpr int BoundaryKinds = 4;
inline constexpr const char *BoundaryKindNames[BoundaryKinds] = {"outermost", "mean", "mean_2sd",
                                                                 "tolerance"};

struct TSides {
    double Right = 0, Left = 0; // metres from the axis line, positive away from it
    bool Known = false;
};

struct TComparedStation {
    double X = 0, Y = 0;  // the station's point on the axis, as the station statistics give it
    bool Reached = false; // some passage reached it: the boundary file holds real extents
    std::array<TSides, BoundaryKinds> Extents{};
    // The boundary points as the boundary file holds them, right side first: outermost,
    // mean, mean +- 2 sd, each (right x, right y, left x, left y); the tolerance bounds'
    // points when the station statistics give them.
    std::array<std::array<double, 4>, BoundaryKinds> Points{};
};

struct TComparedAxis {
    double StartX = 0, StartY = 0, StopX = 0, StopY = 0, Discretization = 0;
    std::vector<TComparedStation> Stations;
};

struct TManifestInput {
    std::string Role, Path, Sha256;
    long long Bytes = 0;
};

struct TResultSet {
    std::string Name;                          // as given: the scenario's name
    std::string Folder;                        // the result folder
    std::string StudyFolder, Created, Options; // from the manifest; Options as "key=value ..."
    std::vector<TManifestInput> Inputs;
    bool HasStatistics = false; // station_statistics.csv was read: tolerance extents known
    std::vector<TComparedAxis> Axes;
    std::vector<std::string> Warnings;
};

// Reads the set in folder. On failure returns false with a message that names the file
// (and line) and what is wrong.
bool ReadResultSet(const std::string &name, const std::string &folder, TResultSet &set,
                   std::string &error);

// Notes every file the set was read from, and every input its manifest names (relative
// paths taken in the set's study folder), so that no output of the comparison replaces one.
void AddInputsOf(const TResultSet &set, InputFiles &inputs);

// The width across the axis at a station for a kind of boundary: its right extent plus
// its left one. Where boundaries of another origin give widths of their own (clearances to
// the fairway edge, say), this is the one place they join the comparison.
double StationWidth(const TComparedStation &station, BoundaryKind kind);

// The boundary of a kind on one side of an axis, as lines in grid coordinates: one along
// every run of consecutive stations where it is known.
std::vector<std::vector<TPoint>> BoundaryLines(const TComparedAxis &axis, BoundaryKind kind,
                                               bool right);

// Refuses sets that cannot be compared with the first (the baseline): another number of
// axes, an axis with other stations, or one that runs elsewhere. The message names the set
// and the axis.
bool CheckComparable(const std::vector<TResultSet> &sets, std::string &error);

} // namespace navorel
