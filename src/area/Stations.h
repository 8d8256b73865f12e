#pragma once
// Axis stations and lateral extents.
//
// An axis runs from its start (x1, y1) to its stop (x2, y2) and has a station every
// discretization metres. A placed contour point is projected onto the axis line: its foot
// decides the station, and its signed distance from the line is its lateral offset,
// positive on the side with the larger northing (for a north-south axis: on the side to
// which a positive offset of the boundary points lies, east of a northward axis). Every
// station keeps the largest and the smallest offset of the passage being processed.

#include "state/Variables_graph.h"

#include <cstdint>
#include <string>

namespace navorel {

// Sets the axis's StationCount and returns its stations to the empty state (MaxOffset
// -1e8, MinOffset +1e8).
void SetUpStations(std::uint8_t axis);

// Empties the passage contour files, sets the axis's OutputStationCount and, when extra
// files are saved, creates the axis's station files empty.
void PrepareAxisFiles(std::uint8_t axis);

// b - a.
TPoint PointDifference(TPoint a, TPoint b);
// Distance of two points, computed in extended precision.
double PointDistance(TPoint p, TPoint q);
// Foot of the perpendicular from q onto the line through a and b (a != b).
TPoint FootOfPerpendicular(TPoint a, TPoint b, TPoint q);

// Widens the extents of the station whose band the foot of (x, y) falls into. Runs for
// every dense contour point at every time step: no allocation, no search.
void UpdateStationExtents(std::uint8_t axis, double x, double y);

// Stores the extents of stations 1..OutputStationCount into PassageExtents (through single
// precision, (0, 0) for a station not reached) and, when extra files are saved, appends
// them to the station files.
void StorePassageExtents(std::uint8_t passage, std::uint8_t axis);

// Number of stations of an axis: Trunc(L / d) + 1 with L rounded to single precision.
// The same value that SetUpStations stores, for the input checks. A discretization of zero
// gives a value above every capacity (and raises no floating-point flag).
long long AxisStationCount(std::uint8_t axis);

// "passage" + the passage number in 3 characters + ".txt", in Results.
std::string PassageContourFileName(int passage);

// "pasy" + the axis number in 4 characters + "." + the station number in 4 characters, in
// Results.
std::string StationExtentFileName(int axis, int station);

} // namespace navorel
