#pragma once
// The tolerance bounds of the stations as grid points, for the plotter and the GIS export:
// a pair per station like the pairs of the boundary file.

#include "state/Variables_graph.h"

#include <cstdint>
#include <vector>

namespace navorel {

struct TolerancePair {
    bool Valid = false; // at least two passages count at the station
    // Ordered as the boundary file orders its pairs: First is the bound towards the
    // right-hand side of the axis seen from its start (for every axis that is not exactly
    // north-south), Second the bound towards its left-hand side.
    TPoint First{}, Second{};
};

// The points of MeanMin - k SdMin and MeanMax + k SdMax of station k of the axis, at the
// coverage and confidence of ExtraOptions.
TolerancePair ToleranceBoundaryPair(std::uint8_t axis, int k);

// The pairs of every reported station of every axis of the run state, at the coverage and
// confidence they were computed with.
struct ToleranceLines {
    double Coverage = 0, Confidence = 0;
    std::vector<std::vector<TolerancePair>> Axes; // [axis - 1][station - 1]
};
void ComputeToleranceLines(ToleranceLines &lines);

} // namespace navorel
