#pragma once
// Axis stations and lateral extents.

#include "state/Variables_graph.h"

#include <cstdint>
#include <string>

namespace navorel {

void SetUpStations(std::uint8_t axis);
void PrepareAxisFiles(std::uint8_t axis);

TPoint PointDifference(TPoint a, TPoint b);
double PointDistance(TPoint p, TPoint q);
TPoint FootOfPerpendicular(TPoint a, TPoint b, TPoint q);

void UpdateStationExtents(std::uint8_t axis, double x, double y);
void StorePassageExtents(std::uint8_t passage, std::uint8_t axis);

// Number of stations of an axis: Trunc(L / d) + 1 with L rounded to single precision.
// The same value that SetUpStations stores, for the input checks.
long long AxisStationCount(std::uint8_t axis);

// "passage" + the passage number in 3 characters + ".txt", in Results.
std::string PassageContourFileName(int passage);

} // namespace navorel
