#pragma once
// The area a ship's hull actually covered: for every passage the union of its placed hull
// contours over all time steps, and the union over all passages. The polygons are exact
// overlays in double precision (no snapping to a grid), valid, with their holes; they are
// handed out as plain rings of grid points, so that drawing code needs no geometry library.

#include "state/Variables_graph.h"

#include <string>
#include <vector>

namespace navorel {

// A closed ring: its last point repeats its first.
using GisRing = std::vector<TPoint>;

// A polygon with its exterior ring counter-clockwise and its holes clockwise (seen with
// easting to the right and northing up).
struct GisPolygon {
    GisRing Exterior;
    std::vector<GisRing> Holes;
};

struct SweptArea {
    std::vector<GisPolygon> Polygons; // disjoint parts; none when nothing was covered
    double AreaM2 = 0;
};

struct SweptAreas {
    std::vector<SweptArea> Passages; // passage 1 first, one entry per trial of the run
    SweptArea Overall;               // the union over all passages
};

// The swept areas of the run in the run state: the hull contours of PositionHistory, for
// time steps 1..RecordCount of every passage. Each contour is closed (its first point
// appended unless its last point already repeats it) and made valid where it crosses
// itself; contours without area add nothing. A run without axes placed no contour, and
// its passages have no area. Returns false, with the geometry library's message in error,
// when an overlay fails.
bool ComputeSweptAreas(SweptAreas &areas, std::string &error);

} // namespace navorel
