#include "stats/FairwayWidths.h"

#include "area/Statistics.h"
#include "io/AreaConfiguration.h"
#include "io/NumberWriter.h"
#include "state/ExtraOptions.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace navorel {

namespace {

constexpr int MetreDecimals = 3;
constexpr int BeamDecimals = 3;
constexpr int ProbabilityDecimals = 6;

// An edge point closer to a cross-section than this share of the magnitude of the
// coordinates lies on it.
constexpr Extended OnCrossSectionRelative = 0x1p-44L;

void ReachFields(std::string &out, const EdgeReach &r) {
    if (r.HasProbability) {
        AppendFixedField(out, r.Probability, ProbabilityDecimals);
        AppendFixedField(out, r.Low, ProbabilityDecimals);
        AppendFixedField(out, r.High, ProbabilityDecimals);
    } else {
        AppendEmptyFields(out, 3);
    }
    if (r.Has) {
        out += ',';
        AppendInteger(out, r.Passed);
    } else {
        AppendEmptyFields(out, 1);
    }
}

void WidthFields(std::string &out, bool has, Extended width, Extended beam) {
    if (!has) {
        AppendEmptyFields(out, 2);
        return;
    }
    AppendFixedField(out, width, MetreDecimals);
    if (beam > 0)
        AppendFixedField(out, width / beam, BeamDecimals);
    else
        AppendEmptyFields(out, 1);
}

} // namespace

const char *const StationWidthsHeader =
    ",edge_right[m],edge_left[m],available_width[m],p_edge_right[-],p_edge_right_low95[-],"
    "p_edge_right_high95[-],passed_right[-],p_edge_left[-],p_edge_left_low95[-],"
    "p_edge_left_high95[-],passed_left[-],beam[m],width_outermost[m],width_outermost_beams[-],"
    "width_mean[m],width_mean_beams[-],width_2sd[m],width_2sd_beams[-],width_tolerance[m],"
    "width_tolerance_beams[-],margin[m]";

Extended ShipBeam() {
    const std::size_t n = std::min<std::size_t>(State.HullCount, MaxHullPoints);
    if (n == 0)
        return 0;
    double low = State.HullContour[1].y;
    double high = low;
    for (std::size_t i = 2; i <= n; ++i) {
        low = std::min(low, State.HullContour[i].y);
        high = std::max(high, State.HullContour[i].y);
    }
    return static_cast<Extended>(high) - low;
}

CrossSectionEdgeDistances CrossSectionEdges(std::uint8_t axis, int k) {
    CrossSectionEdgeDistances out;
    if (axis < 1 || axis > MaxAxes)
        return out;
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    // The axis frame from the axis vector itself: u along the axis, a point's along
    // position (p - start) . u and its offset to the right (p - start) x u. On an axis in a
    // grid direction u is (+-1, 0) or (0, +-1) exactly (the hypotenuse of a zero and another
    // number is that number), so the cross-section at k d along lies exactly across the
    // grid and a point's position relative to it is exact.
    const auto &axes = State.AxisTable;
    const Extended x0 = axes.StartX[axis], y0 = axes.StartY[axis];
    const Extended vx = static_cast<Extended>(axes.StopX[axis]) - x0;
    const Extended vy = static_cast<Extended>(axes.StopY[axis]) - y0;
    const Extended length = std::hypot(vx, vy);
    if (!(length > 0) || !std::isfinite(length)) {
        std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
        return out;
    }
    const Extended ux = vx / length, uy = vy / length;
    const Extended at = static_cast<Extended>(k) * axes.Discretization[axis];
    const Extended axisScale =
        std::max({std::fabs(x0), std::fabs(y0), std::fabs(static_cast<Extended>(axes.StopX[axis])),
                  std::fabs(static_cast<Extended>(axes.StopY[axis]))});

    Extended nearestRight = 0, nearestLeft = 0;
    // A point of the edge on the cross-section at offset c: a point on the axis itself is
    // the nearest edge of both sides; so is one closer to it than the rounding of the
    // coordinates can tell (within onAxis).
    const auto take = [&](Extended c, Extended onAxis) {
        if (std::fabs(c) <= onAxis)
            c = 0;
        if (c >= 0 && (!out.Right || c < nearestRight)) {
            out.Right = true;
            nearestRight = c;
        }
        if (c <= 0 && (!out.Left || -c < nearestLeft)) {
            out.Left = true;
            nearestLeft = -c;
        }
    };
    std::size_t next = 1;
    for (std::size_t f = 1; f <= State.FeatureCount && f <= MaxFeatures; ++f) {
        const TFeature &feature = State.FeatureTable[f];
        const std::size_t first = next;
        next += feature.PointCount;
        // The fairway edges are the type-2 features that the user has not made a line to
        // cross or left out, on the points that their files hold: a file that is missing or
        // cut short has no points at the grid's origin to bound the fairway.
        if (feature.TypeCode != 2 || RoleOfFeature(feature.FileName, 2) != FeatureRole::Edge ||
            !FeatureFileOpened(f))
            continue;
        const std::size_t last =
            std::min({first + FeaturePointsInFile(f), next, MaxFeaturePoints + 1}) - 1;
        for (std::size_t i = first; i < last; ++i) {
            const TPoint &a = State.FeaturePoints[i];
            const TPoint &b = State.FeaturePoints[i + 1];
            // Along positions relative to the cross-section (fa, fb) and offsets to the
            // right (ca, cb) of the segment's ends.
            const Extended ax = a.x - x0, ay = a.y - y0, bx = b.x - x0, by = b.y - y0;
            const Extended fa = ax * ux + ay * uy - at, fb = bx * ux + by * uy - at;
            const Extended ca = ax * uy - ay * ux, cb = bx * uy - by * ux;
            if (!std::isfinite(fa) || !std::isfinite(fb) || !std::isfinite(ca) ||
                !std::isfinite(cb))
                continue;
            // An end closer to the cross-section than the rounding of the coordinates to
            // doubles can tell (2^-44 of their magnitude, some hundred units in the last
            // place) lies on it, and a point that close to the axis on the axis: on an
            // oblique axis a point given on the cross-section is not exactly on it once read.
            // On an axis in a grid direction only an end exactly on it does, as long as the
            // coordinates differ from one another by much more than that.
            const Extended scale = std::max({axisScale, std::fabs(static_cast<Extended>(a.x)),
                                             std::fabs(static_cast<Extended>(a.y)),
                                             std::fabs(static_cast<Extended>(b.x)),
                                             std::fabs(static_cast<Extended>(b.y))});
            const Extended onLine = OnCrossSectionRelative * scale;
            const bool aOn = std::fabs(fa) <= onLine, bOn = std::fabs(fb) <= onLine;
            if (aOn && bOn) {
                // A segment along the cross-section: its nearest points on either side, the
                // axis itself where it reaches across it.
                if ((ca <= 0 && cb >= 0) || (ca >= 0 && cb <= 0))
                    take(0, onLine);
                else
                    take(std::fabs(ca) < std::fabs(cb) ? ca : cb, onLine);
                continue;
            }
            if (aOn)
                take(ca, onLine);
            if (bOn)
                take(cb, onLine);
            if (aOn || bOn || (fa < 0) == (fb < 0))
                continue;
            // The ends on either side: the segment crosses at the share fa / (fa - fb).
            take(ca + (cb - ca) * (fa / (fa - fb)), onLine);
        }
    }
    out.RightDistance = static_cast<double>(nearestRight);
    out.LeftDistance = static_cast<double>(nearestLeft);
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    return out;
}

SweptWidths StationWidths(const StationSummary &s) {
    SweptWidths w;
    const auto axis = static_cast<std::uint8_t>(s.Axis);
    if (s.Axis < 1 || static_cast<std::size_t>(s.Axis) > MaxAxes)
        return w;
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    // The extents towards the right are the max offsets where the positive offsets lie to
    // the right, else the min offsets.
    const CrossSectionEdgeDistances edges = CrossSectionEdges(axis, s.Station);
    const bool maxRight = PositiveOffsetsRight(axis);
    if (edges.Right)
        w.Right = SideEdgeReach(axis, s.Station, maxRight, edges.RightDistance);
    if (edges.Left)
        w.Left = SideEdgeReach(axis, s.Station, !maxRight, edges.LeftDistance);

    w.Passages = s.Passages;
    if (s.Passages >= 1) {
        w.Outermost = s.MaxOfMax - s.MinOfMin;
        w.Mean = s.MeanMax - s.MeanMin;
    }
    if (s.Passages >= 2) {
        w.HasSpread = true;
        w.TwoSd = (s.MeanMax + 2 * s.SdMax) - (s.MeanMin - 2 * s.SdMin);
        w.HasTolerance = s.Factor > 0;
        w.Tolerance = s.ToleranceUpper - s.ToleranceLower;
    }
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    return w;
}

void AppendStationWidthFields(std::string &out, const SweptWidths &w, Extended beam) {
    // A station that no passage reached has no widths; its edges stand alone.
    const bool some = w.Passages >= 1;
    if (w.Right.Has)
        AppendFixedField(out, w.Right.Distance, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
    if (w.Left.Has)
        AppendFixedField(out, w.Left.Distance, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
    const bool both = w.Right.Has && w.Left.Has;
    if (both)
        AppendFixedField(out, w.Right.Distance + w.Left.Distance, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
    ReachFields(out, w.Right);
    ReachFields(out, w.Left);
    if (beam > 0)
        AppendFixedField(out, beam, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
    WidthFields(out, some, w.Outermost, beam);
    WidthFields(out, some, w.Mean, beam);
    WidthFields(out, w.HasSpread, w.TwoSd, beam);
    WidthFields(out, w.HasTolerance, w.Tolerance, beam);
    if (both && some)
        AppendFixedField(out, w.Right.Distance + w.Left.Distance - w.Outermost, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
}

} // namespace navorel
