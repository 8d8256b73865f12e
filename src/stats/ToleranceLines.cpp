#include "stats/ToleranceLines.h"

#include "area/Statistics.h"
#include "stats/StationSummary.h"

namespace navorel {

namespace {

constexpr Extended PiExtended = 3.1415926535897932385L;

TPoint PointAt(std::uint8_t axis, int k, Extended offset) {
    TPoint p{};
    StationPoint(k, axis, static_cast<double>(offset), p.x, p.y);
    return p;
}

} // namespace

TTolerancePair ToleranceBoundaryPair(std::uint8_t axis, int k) {
    TTolerancePair pair;
    const TStationSummary s = SummariseStation(axis, k, false, 0);
    if (s.Passages < 2 || !(s.Factor > 0))
        return pair;
    // The boundary file's rule: with the stop east of the start (0 <= bearing < pi) the
    // min offsets lie to the right.
    const Extended bearing = State.AxisTable.Bearing[axis];
    const bool minFirst = bearing >= 0 && bearing < PiExtended;
    pair.Valid = true;
    pair.First = PointAt(axis, k, minFirst ? s.ToleranceLower : s.ToleranceUpper);
    pair.Second = PointAt(axis, k, minFirst ? s.ToleranceUpper : s.ToleranceLower);
    return pair;
}

} // namespace navorel
