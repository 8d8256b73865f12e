#pragma once
// The fairway at a station on both sides of the axis, and the width of the swept path
// there in metres and in ship beams.
//
// The station's cross-section is the line through its point on the axis at right angles
// to the axis. Every type-2 chart feature (a fairway edge) is intersected with it; the
// nearest intersection on each side gives that side's edge distance from the axis, and the
// two together the available width. The probability of reaching an edge is that of the
// collision probability, on each side from the passages' extents on that side: with mean m
// and standard deviation s of the extents towards the edge at distance e,
// P = 1 - Phi((e - m) / s), with its bootstrap percentile interval.
//
// Sides are named as seen from the axis start looking towards its stop, on every axis:
// "right" is its right-hand side (that of the max offsets when the start lies east of the
// stop or level with it, else that of the min offsets). The beam is the width of the
// ship contour across its x axis (its largest y less its smallest).

#include "stats/StationSummary.h"

#include <cstdint>
#include <string>

namespace navorel {

struct SweptWidths {
    int Passages = 0; // passages counted at the station
    EdgeReach Right, Left;
    // Swept widths (metres): outermost extents, means, means widened by two standard
    // deviations, tolerance bounds; each with the passages it needs (1, 1, 2, 2 and a
    // usable tolerance factor).
    Extended Outermost = 0, Mean = 0, TwoSd = 0, Tolerance = 0;
    bool HasSpread = false, HasTolerance = false;
};

// The ship's beam from HullContour (0 without a contour).
Extended ShipBeam();

// The distances from the axis to the nearest fairway edge on its right-hand and on its
// left-hand side along the cross-section of station k; false for a side without one. The
// cross-section is the line at right angles to the axis vector through the point k d along
// the axis from its start. An edge end on it counts with its own offset, a segment along it
// with its nearest points on either side, and an edge that meets the axis at the station
// point is at 0 on both sides.
struct CrossSectionEdgeDistances {
    bool Right = false, Left = false;
    double RightDistance = 0, LeftDistance = 0;
};
CrossSectionEdgeDistances CrossSectionEdges(std::uint8_t axis, int k);

// Edges, probabilities and widths of station k, given its summary.
SweptWidths StationWidths(const StationSummary &summary);

// The header fields appended to the station statistics header, with their leading commas.
extern const char *const StationWidthsHeader;

// Appends the fields of a station (with their leading commas) before the row's line end.
void AppendStationWidthFields(std::string &out, const SweptWidths &w, Extended beam);

} // namespace navorel
