#pragma once
// Axis stations and lateral extents.
//
// An axis runs from its start (x1, y1) to its stop (x2, y2) and has a station every
// discretization metres. A placed contour point is projected onto the axis line: its foot
// decides the station, and its signed distance from the line is its lateral offset,
// positive on the side with the larger northing (for a north-south axis: on the side to
// which a positive offset of the boundary points lies, east of a northward axis). Every
// station keeps the largest and the smallest offset of the passage being processed.

#include "io/ResultFileNames.h"
#include "state/Variables_graph.h"

#include <cstdint>
#include <string>

namespace navorel {

// Offsets of a station that no point has reached; exact in double and in single precision.
inline constexpr double NoMaxOffset = -1e8;
inline constexpr double NoMinOffset = 1e8;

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

// The values of one axis that the station update reads, taken once for many points.
struct StationAxis {
    double x1, y1, x2, y2, d;
    Extended cosBearing; // the side of a point for a north-south axis
    std::size_t rows;    // stations set up, within the table
    // The screening in double precision (see WidenStationExtents), for axes that are
    // neither north-south nor east-west and whose values are of moderate size.
    bool screen;
    double vx, vy;        // stop - start
    double inverseG;      // 1 / |v|^2
    double lengthPerD;    // |v| / d
    double inverseLength; // 1 / |v|
    double sideFactor;    // |vx| / |v|: how far in y a point lies from its foot, per metre off
    double inverseD;      // 1 / d
    double yLow, yHigh;   // the axis's extent in y
    double scale;         // the largest magnitude of its coordinates
};
StationAxis StationAxisOf(std::uint8_t axis);

// The lateral offset of (x, y) whose foot on the axis is f, as the station update has it.
double OffsetFromFoot(const StationAxis &axis, double x, double y, TPoint f);

// The station k (1..rows) and the lateral offset of the point (x, y), computed as the
// station update does; false when the foot lies off the axis or beyond its stations.
bool StationOfPoint(const StationAxis &axis, double x, double y, std::size_t &k, double &offset);

// The station update for many points into extents of one passage held outside the station
// table: maxOffset[k - 1] and minOffset[k - 1] for station k. The result is that of
// UpdateStationExtents point by point. Most points change nothing: a screening in double
// precision decides that for a point whose foot, station band and offset lie clearly away
// from every boundary of the decision, and only the others take the exact computation.
// Several threads may widen the same extents at once. Returns the lowest and highest
// station touched through first and last (unchanged when none).
void WidenStationExtents(const StationAxis &axis, const TPoint *points, std::size_t count,
                         double *maxOffset, double *minOffset, std::size_t &first,
                         std::size_t &last);
// The largest |x| and |y| of a batch of points; both infinite when a coordinate is beyond
// 1e100 or not a number.
struct CoordinateBound {
    double x, y;
};
CoordinateBound LargestCoordinates(const TPoint *points, std::size_t count);
// The same with largest = LargestCoordinates(points, count), or any larger values, found
// once for points that go to the update of several axes.
void WidenStationExtents(const StationAxis &axis, const TPoint *points, std::size_t count,
                         const CoordinateBound &largest, double *maxOffset, double *minOffset,
                         std::size_t &first, std::size_t &last);

// Whether the screening may take four points at a time where the processor has AVX2 (the
// default); the two routes give the same extents. For the tests of the narrow route.
void AllowWideScreening(bool allowed);

// A passage's extents at a station as PassageExtents keeps them: through single precision,
// (0, 0) for a station the passage did not reach.
TExtentPair StoredExtents(double maxOffset, double minOffset);

// Sets OutputStationCount of the axis, as PrepareAxisFiles does, without creating files.
void SetOutputStationCount(std::uint8_t axis);

// The line of a station file for one passage's extents: right-hand extent first (on an
// exactly north-south axis the left-hand one).
void AppendStationExtentLine(std::string &out, std::uint8_t axis, TExtentPair extent);

// Stores the extents of stations 1..OutputStationCount into PassageExtents (through single
// precision, (0, 0) for a station not reached) and, when extra files are saved, appends
// them to the station files.
void StorePassageExtents(std::uint8_t passage, std::uint8_t axis);

// Number of stations of an axis: Trunc(L / d) + 1 with L rounded to single precision.
// The same value that SetUpStations stores, for the input checks. A discretization of zero
// gives a value above every capacity (and raises no floating-point flag).
long long AxisStationCount(std::uint8_t axis);

} // namespace navorel
