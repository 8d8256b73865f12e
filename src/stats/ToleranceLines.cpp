/*
 * Turns the tolerance offsets of the stations into grid points. ComputeToleranceLines walks the
 * axes and stations of State and calls ToleranceBoundaryPair for each, which summarises the
 * station without an edge and places its two bounds by StationPoint. The passages and ExtraOptions
 * must be settled before the call.
 */
#include "stats/ToleranceLines.h"

#include "area/Statistics.h"
#include "geo/Angles.h"
#include "state/ExtraOptions.h"
#include "stats/StationSummary.h"

#include <algorithm>

namespace navorel {

namespace {

TPoint PointAt(std::uint8_t axis, int k, Extended offset) {
    TPoint p{};
    StationPoint(k, axis, static_cast<double>(offset), p.x, p.y);
    return p;
}

} // namespace

TolerancePair ToleranceBoundaryPair(std::uint8_t axis, int k) {
    TolerancePair pair;
    const StationSummary s = SummariseStation(axis, k, false, 0);
    // With fewer than two passages or a factor of 0 the pair stays invalid but still takes its
    // place in the list, so that index station - 1 holds.
    if (s.Passages < 2 || !(s.Factor > 0))
        return pair;
    // The boundary file's rule: with the stop east of the start (0 <= bearing < pi) the
    // min offsets lie to the right.
    const Extended bearing = State.AxisTable.Bearing[axis];
    // A bearing of pi / 2 puts ToleranceLower first; a bearing of exactly pi is outside the range
    // and puts ToleranceUpper first.
    const bool minFirst = bearing >= 0 && bearing < Pi;
    pair.Valid = true;
    pair.First = PointAt(axis, k, minFirst ? s.ToleranceLower : s.ToleranceUpper);
    pair.Second = PointAt(axis, k, minFirst ? s.ToleranceUpper : s.ToleranceLower);
    return pair;
}

void ComputeToleranceLines(ToleranceLines &lines) {
    lines.Coverage = ExtraOptions.Coverage;
    lines.Confidence = ExtraOptions.Confidence;
    const std::size_t axes = std::min<std::size_t>(State.AxisCount, MaxAxes);
    lines.Axes.assign(axes, {});
    for (std::size_t a = 1; a <= axes; ++a) {
        const std::size_t stations =
            std::min<std::size_t>(State.OutputStationCount[a], MaxStations);
        std::vector<TolerancePair> &pairs = lines.Axes[a - 1];
        pairs.reserve(stations);
        for (std::size_t k = 1; k <= stations; ++k)
            pairs.push_back(
                ToleranceBoundaryPair(static_cast<std::uint8_t>(a), static_cast<int>(k)));
    }
}

} // namespace navorel
