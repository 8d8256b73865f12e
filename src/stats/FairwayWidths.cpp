#include "stats/FairwayWidths.h"

#include "area/Statistics.h"
#include "geo/Angles.h"
#include "io/NumberWriter.h"

#include <algorithm>
#include <cfenv>

namespace navorel {

namespace {

constexpr int MetreDecimals = 3;
constexpr int BeamDecimals = 3;
constexpr int ProbabilityDecimals = 6;

// The cross-section is found from two of its points this far apart: far enough that the
// rounding of the station points to doubles moves its direction by less than 1e-12.
constexpr double CrossSectionSpan = 1000;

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

void CrossSectionEdges(std::uint8_t axis, int k, bool &positive, double &positiveDistance,
                       bool &negative, double &negativeDistance) {
    positive = negative = false;
    positiveDistance = negativeDistance = 0;
    // The cross-section as the points of the station's offsets v: P(v) = P0 + v n.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    StationPoint(k, axis, 0, x0, y0);
    StationPoint(k, axis, CrossSectionSpan, x1, y1);
    const Extended nx = (static_cast<Extended>(x1) - x0) / CrossSectionSpan;
    const Extended ny = (static_cast<Extended>(y1) - y0) / CrossSectionSpan;
    Extended nearestPositive = 0, nearestNegative = 0;
    const auto take = [&](Extended v) {
        if (v >= 0 && (!positive || v < nearestPositive)) {
            positive = true;
            nearestPositive = v;
        }
        if (v <= 0 && (!negative || -v < nearestNegative)) {
            negative = true;
            nearestNegative = -v;
        }
    };
    std::size_t next = 1;
    for (std::size_t f = 1; f <= State.FeatureCount; ++f) {
        const TFeature &feature = State.FeatureTable[f];
        const std::size_t first = next;
        next += feature.PointCount;
        if (feature.TypeCode != 2)
            continue;
        const std::size_t last = std::min(next - 1, MaxFeaturePoints);
        for (std::size_t i = first; i < last; ++i) {
            const TPoint &a = State.FeaturePoints[i];
            const TPoint &b = State.FeaturePoints[i + 1];
            // P0 + v n = a + t (b - a): with w = a - P0 and e = b - a,
            // v = (w x e) / (n x e) and t = (w x n) / (n x e).
            const Extended wx = static_cast<Extended>(a.x) - x0;
            const Extended wy = static_cast<Extended>(a.y) - y0;
            const Extended ex = static_cast<Extended>(b.x) - a.x;
            const Extended ey = static_cast<Extended>(b.y) - a.y;
            const Extended denominator = nx * ey - ny * ex;
            if (denominator == 0) {
                // A segment along the cross-section meets it with its whole length: its
                // ends are its nearest points on either side.
                if (wx * ny - wy * nx == 0 && (ex != 0 || ey != 0)) {
                    take(wx * nx + wy * ny);
                    take((wx + ex) * nx + (wy + ey) * ny);
                }
                continue;
            }
            const Extended t = (wx * ny - wy * nx) / denominator;
            if (t < 0 || t > 1)
                continue;
            take((wx * ey - wy * ex) / denominator);
        }
    }
    positiveDistance = static_cast<double>(nearestPositive);
    negativeDistance = static_cast<double>(nearestNegative);
}

SweptWidths StationWidths(const StationSummary &s) {
    SweptWidths w;
    const auto axis = static_cast<std::uint8_t>(s.Axis);
    if (s.Axis < 1 || static_cast<std::size_t>(s.Axis) > MaxAxes)
        return w;
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    bool positive = false, negative = false;
    double positiveDistance = 0, negativeDistance = 0;
    CrossSectionEdges(axis, s.Station, positive, positiveDistance, negative, negativeDistance);
    EdgeReach maxSide, minSide;
    if (positive)
        maxSide = SideEdgeReach(axis, s.Station, true, positiveDistance);
    if (negative)
        minSide = SideEdgeReach(axis, s.Station, false, negativeDistance);
    // Seen from the axis start, the min offsets lie to the right when the stop lies east of
    // the start, as in the station files.
    const Extended bearing = State.AxisTable.Bearing[axis];
    const bool minRight = bearing >= 0 && bearing < Pi;
    w.Right = minRight ? minSide : maxSide;
    w.Left = minRight ? maxSide : minSide;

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
