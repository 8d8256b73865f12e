#pragma once
// The distance in the grid plane from a point to a segment: the foot of the perpendicular
// from the point on the segment's line, clamped to the segment's ends (a segment of no
// length is its first end), then the distance to that foot.
//
// Computed in Real and rounded once to double. The clearances to the chart features are
// distances in double precision, and the result files hold them so; the report chooses
// the features within an axis's reach by the distance in extended precision. One routine
// serves both, and each keeps its precision, so that neither a written clearance nor the
// report's choice near the edge of the reach can move.

#include "state/Numeric.h"
#include "state/Variables_graph.h"

#include <algorithm>
#include <cmath>

namespace navorel {

template <typename Real>
double PointSegmentDistance(const TPoint &p, const TPoint &a, const TPoint &b) {
    const Real ex = static_cast<Real>(b.x) - a.x, ey = static_cast<Real>(b.y) - a.y;
    const Real length2 = ex * ex + ey * ey;
    Real t = length2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / length2 : 0;
    t = std::clamp(t, Real{0}, Real{1});
    return static_cast<double>(std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey)));
}

} // namespace navorel
