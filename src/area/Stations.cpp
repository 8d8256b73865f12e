#include "area/Stations.h"

#include "geo/Angles.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <emmintrin.h>
#include <immintrin.h>
#include <limits>
#include <vector>

namespace navorel {

namespace {

// Trunc(L / d) for an axis. L is the length in extended precision rounded to single: the
// station count follows the length as a single-precision real holds it, so 999.99999 m
// counts as 1000 m. The quotient is extended and cut toward zero. A quotient beyond the
// range of the counters (or a zero discretization, which is not divided by) gives a value
// far above every capacity.
long long WholeStationSpans(std::uint8_t axis) {
    const auto &axes = State.AxisTable;
    const Extended dx = static_cast<Extended>(axes.StopX[axis]) - axes.StartX[axis];
    const Extended dy = static_cast<Extended>(axes.StopY[axis]) - axes.StartY[axis];
    const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    const double d = axes.Discretization[axis];
    constexpr long long far = 1LL << 40;
    if (d == 0)
        return far;
    const Extended spans = std::trunc(static_cast<Extended>(length) / d);
    if (!(spans < far))
        return far;
    if (!(spans > -far))
        return -far;
    return static_cast<long long>(spans);
}

bool Between(double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); }

// Rows of the axis's column that SetUpStations fills, within the table.
std::size_t FilledRows(std::uint8_t axis) {
    const std::int32_t n = State.StationCount[axis];
    if (n < 1)
        return 0;
    return static_cast<std::size_t>(n) < MaxStations ? static_cast<std::size_t>(n) : MaxStations;
}

} // namespace

long long AxisStationCount(std::uint8_t axis) { return WholeStationSpans(axis) + 1; }

void SetUpStations(std::uint8_t axis) {
    const long long n = AxisStationCount(axis);
    constexpr long long lowest = std::numeric_limits<std::int32_t>::min();
    constexpr long long highest = std::numeric_limits<std::int32_t>::max();
    State.StationCount[axis] = static_cast<std::int32_t>(std::clamp(n, lowest, highest));
    const std::size_t rows = FilledRows(axis);
    for (std::size_t r = 1; r <= rows; ++r) {
        TStationRow &row = State.StationTable[r];
        row.StationNumber[axis] = static_cast<double>(r);
        row.MaxOffset[axis] = NoMaxOffset;
        row.MinOffset[axis] = NoMinOffset;
    }
}

void PrepareAxisFiles(std::uint8_t axis) {
    for (int i = 1; i <= State.TrialCount; ++i)
        CreateResultFile(PassageContourFileName(i));
    SetOutputStationCount(axis);
    if (State.RunOptions.SaveExtraFiles) {
        // The last station collects extents but is never stored: its file stays empty.
        const int files = State.OutputStationCount[axis] + 1;
        for (int j = 1; j <= files; ++j)
            CreateResultFile(StationExtentFileName(axis, j));
    }
}

TPoint PointDifference(TPoint a, TPoint b) {
    return {static_cast<double>(static_cast<Extended>(b.x) - a.x),
            static_cast<double>(static_cast<Extended>(b.y) - a.y)};
}

double PointDistance(TPoint p, TPoint q) {
    const Extended dx = static_cast<Extended>(p.x) - q.x;
    const Extended dy = static_cast<Extended>(p.y) - q.y;
    return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

TPoint FootOfPerpendicular(TPoint a, TPoint b, TPoint q) {
    // The projection a + t*v with t = ((q - a) . v) / |v|^2, written without t; each
    // numerator is rounded to a double before the division.
    const TPoint v = PointDifference(a, b);
    const Extended vxx = static_cast<Extended>(v.x) * v.x;
    const Extended vyy = static_cast<Extended>(v.y) * v.y;
    const double g = static_cast<double>(vxx + vyy);
    const double numX =
        static_cast<double>(vxx * q.x + vyy * a.x + (static_cast<Extended>(q.y) - a.y) * v.x * v.y);
    const double numY =
        static_cast<double>(vyy * q.y + vxx * a.y + (static_cast<Extended>(q.x) - a.x) * v.x * v.y);
    return {static_cast<double>(numX / static_cast<Extended>(g)),
            static_cast<double>(numY / static_cast<Extended>(g))};
}

StationAxis StationAxisOf(std::uint8_t axis) {
    const auto &axes = State.AxisTable;
    StationAxis a{};
    a.x1 = axes.StartX[axis];
    a.y1 = axes.StartY[axis];
    a.x2 = axes.StopX[axis];
    a.y2 = axes.StopY[axis];
    a.d = axes.Discretization[axis];
    a.rows = FilledRows(axis);
    if (a.x1 == a.x2)
        a.cosBearing = std::cos(static_cast<Extended>(axes.Bearing[axis]));
    // The screening's error bounds hold for coordinates and spacings of moderate size,
    // where no step of the exact computation can overflow or divide by zero.
    constexpr double large = 1e100, small = 1e-100;
    const double scale =
        std::max({std::fabs(a.x1), std::fabs(a.y1), std::fabs(a.x2), std::fabs(a.y2)});
    a.vx = a.x2 - a.x1;
    a.vy = a.y2 - a.y1;
    const double g = a.vx * a.vx + a.vy * a.vy;
    a.screen =
        a.x1 != a.x2 && a.y1 != a.y2 && scale < large && a.d > small && a.d < large && g > small;
    if (a.screen) {
        const double length = std::sqrt(g);
        a.inverseG = 1 / g;
        a.lengthPerD = length / a.d;
        a.inverseLength = 1 / length;
        a.sideFactor = std::fabs(a.vx) / length;
        a.inverseD = 1 / a.d;
        a.yLow = std::min(a.y1, a.y2);
        a.yHigh = std::max(a.y1, a.y2);
        a.scale = scale;
    }
    return a;
}

// The lateral offset of (x, y) whose foot on the axis is f.
double OffsetFromFoot(const StationAxis &a, double x, double y, TPoint f) {
    // Offsets are positive on the side with the larger northing. A north-south axis has
    // no extent in x and the foot has the point's own y, so there the side is the one to
    // which positive boundary offsets are drawn: east of a northward axis, west of a
    // southward one.
    const Extended acrossX = static_cast<Extended>(x) - f.x;
    const Extended acrossY = static_cast<Extended>(y) - f.y;
    bool positive;
    if (a.x1 == a.x2)
        positive = acrossX * a.cosBearing >= 0;
    else
        positive = y >= f.y;
    const Extended distance = std::sqrt(acrossX * acrossX + acrossY * acrossY);
    return static_cast<double>(positive ? distance : -distance);
}

bool StationOfPoint(const StationAxis &a, double x, double y, std::size_t &k, double &offset) {
    const TPoint f = FootOfPerpendicular({a.x1, a.y1}, {a.x2, a.y2}, {x, y});

    // A point counts when its foot lies between the ends of the axis. The test is made in
    // y; an east-west axis has no extent in y, so there it is made in x.
    if (!(a.y1 == a.y2 ? Between(f.x, a.x1, a.x2) : Between(f.y, a.y1, a.y2)))
        return false;

    const Extended alongX = static_cast<Extended>(f.x) - a.x1;
    const Extended alongY = static_cast<Extended>(f.y) - a.y1;
    const double dist = static_cast<double>(std::sqrt(alongX * alongX + alongY * alongY));
    const double r = static_cast<double>(dist / static_cast<Extended>(a.d));
    // Station k collects the feet in ((k - 1) d, k d]. The rounding is to the nearest
    // integer in the default mode, an exact half going to the even neighbour, so a whole r
    // that is odd moves to the next station. (rint rather than nearbyint: it may raise
    // the inexact flag, which no check looks at, and costs a tenth as much.)
    const Extended station = std::rint(static_cast<Extended>(r) + 0.5L);

    offset = OffsetFromFoot(a, x, y, f);

    // Row r of the table holds station r, so the station's row is found by its number.
    if (!(station >= 1 && station <= static_cast<Extended>(a.rows)))
        return false;
    k = static_cast<std::size_t>(station);
    return true;
}

void UpdateStationExtents(std::uint8_t axis, double x, double y) {
    const StationAxis a = StationAxisOf(axis);
    State.AxisLines[axis] = {{a.x1, a.y1}, {a.x2, a.y2}};
    std::size_t k = 0;
    double offset = 0;
    if (!StationOfPoint(a, x, y, k, offset))
        return;
    TStationRow &row = State.StationTable[k];
    if (offset > row.MaxOffset[axis])
        row.MaxOffset[axis] = offset;
    if (offset < row.MinOffset[axis])
        row.MinOffset[axis] = offset;
}

namespace {

// The exact computation rounds the foot, the along-axis distance and the offset to doubles
// from extended intermediates: each lies within a few units in the last place of the
// largest coordinate involved from the true value, and so does its estimate here, computed
// from the differences to the axis start. A margin of 2^-44 of that magnitude (some
// thousand units in the last place) separates the clear cases.
constexpr double RelativeMargin = 0x1p-44;

// Per point of a batch: 0 when it changes nothing, -1 when the exact computation decides,
// else its station; and the estimate of its offset.
struct ScreenedPoints {
    std::vector<double> station;
    std::vector<double> offset;
};

// The largest and smallest estimate met at a station in a batch, with their points, and
// whether another estimate came within the margins of either.
struct StationBest {
    double max = NoMaxOffset;
    double min = NoMinOffset;
    std::uint32_t maxPoint = 0;
    std::uint32_t minPoint = 0;
    bool maxCrowded = false;
    bool minCrowded = false;
};

// A point met again (a contour closes on its first point) gives the same exact offset: it
// does not crowd its station.
bool SamePoint(TPoint p, TPoint q) { return p.x == q.x && p.y == q.y; }

// The screening of one point. It only classifies: every value that reaches the extents
// comes from the exact computation.
void ScreenPoint(const StationAxis &a, TPoint q, double &station, double &estimate) {
    constexpr double large = 1e100;
    const double ax = std::fabs(q.x), ay = std::fabs(q.y);
    if (!(ax < large && ay < large)) {
        station = -1; // also NaN
        return;
    }
    const double margin = RelativeMargin * (a.scale + ax + ay);
    const double dx = q.x - a.x1, dy = q.y - a.y1;
    const double t = (dx * a.vx + dy * a.vy) * a.inverseG;
    const double footY = a.y1 + t * a.vy;
    // Station: the next whole number above r = dist / d, unless r lies near a whole number,
    // where the rounding of the exact value decides.
    const double r = std::fabs(t) * a.lengthPerD;
    const double rMargin = margin * a.inverseD + r * RelativeMargin;
    const double rows = static_cast<double>(a.rows);
    const double whole = static_cast<double>(static_cast<int>(std::min(r, 1e9)));
    // The offset's size from the cross product with the axis direction, its sign from the
    // side of the foot in y: y - Fy = -cross * vx / |v|^2. The side is sure only when the
    // point lies clearly above or below its foot: near a steep axis it is not, even well
    // off the line.
    const double cross = dx * a.vy - dy * a.vx;
    const double distance = std::fabs(cross) * a.inverseLength;
    const double aboveFoot = distance * a.sideFactor;
    if (footY < a.yLow - margin || footY > a.yHigh + margin || r > rows + rMargin)
        station = 0;
    else if (footY < a.yLow + margin || footY > a.yHigh - margin || r > rows - rMargin ||
             r - whole < rMargin || whole + 1 - r < rMargin || aboveFoot < margin)
        station = -1;
    else
        station = whole + 1;
    estimate = std::copysign(distance, a.vx > 0 ? -cross : cross);
}

// The same for a batch, four points at a time, on processors with AVX2: the same
// operations on the same doubles in the same order (no fused multiply-add), so the same
// codes and estimates as ScreenPoint. Returns how many points it screened (a multiple of 4).
__attribute__((target("avx2"))) std::size_t ScreenFour(const StationAxis &a, const TPoint *points,
                                                       std::size_t count, double *station,
                                                       double *estimate) {
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d signMask =
        _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(1ULL << 63)));
    const __m256d relative = _mm256_set1_pd(RelativeMargin);
    const __m256d large = _mm256_set1_pd(1e100), bound = _mm256_set1_pd(1e9);
    const __m256d one = _mm256_set1_pd(1), minusOne = _mm256_set1_pd(-1);
    const __m256d allBits = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256d x1 = _mm256_set1_pd(a.x1), y1 = _mm256_set1_pd(a.y1);
    const __m256d vx = _mm256_set1_pd(a.vx), vy = _mm256_set1_pd(a.vy);
    const __m256d inverseG = _mm256_set1_pd(a.inverseG), lengthPerD = _mm256_set1_pd(a.lengthPerD);
    const __m256d inverseD = _mm256_set1_pd(a.inverseD);
    const __m256d inverseLength = _mm256_set1_pd(a.inverseLength);
    const __m256d sideFactor = _mm256_set1_pd(a.sideFactor);
    const __m256d yLow = _mm256_set1_pd(a.yLow), yHigh = _mm256_set1_pd(a.yHigh);
    const __m256d scale = _mm256_set1_pd(a.scale);
    const __m256d rows = _mm256_set1_pd(static_cast<double>(a.rows));
    const __m256d side = _mm256_set1_pd(a.vx > 0 ? -1.0 : 1.0);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Points i, i+1 in one register and i+2, i+3 in the other, as (x, y) pairs; the
        // unpacks give the x and y of the four in the order i, i+2, i+1, i+3, which the
        // stores undo.
        const __m256d p01 = _mm256_loadu_pd(&points[i].x), p23 = _mm256_loadu_pd(&points[i + 2].x);
        const __m256d qx = _mm256_unpacklo_pd(p01, p23), qy = _mm256_unpackhi_pd(p01, p23);
        const __m256d ax = _mm256_and_pd(qx, absMask), ay = _mm256_and_pd(qy, absMask);
        const __m256d margin = _mm256_mul_pd(relative, _mm256_add_pd(_mm256_add_pd(scale, ax), ay));
        const __m256d dx = _mm256_sub_pd(qx, x1), dy = _mm256_sub_pd(qy, y1);
        const __m256d t =
            _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(dx, vx), _mm256_mul_pd(dy, vy)), inverseG);
        const __m256d footY = _mm256_add_pd(y1, _mm256_mul_pd(t, vy));
        const __m256d r = _mm256_mul_pd(_mm256_and_pd(t, absMask), lengthPerD);
        const __m256d rMargin =
            _mm256_add_pd(_mm256_mul_pd(margin, inverseD), _mm256_mul_pd(r, relative));
        const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(_mm256_min_pd(r, bound)));
        const __m256d cross = _mm256_sub_pd(_mm256_mul_pd(dx, vy), _mm256_mul_pd(dy, vx));
        const __m256d distance = _mm256_mul_pd(_mm256_and_pd(cross, absMask), inverseLength);
        const __m256d outside = _mm256_or_pd(
            _mm256_or_pd(_mm256_cmp_pd(footY, _mm256_sub_pd(yLow, margin), _CMP_LT_OS),
                         _mm256_cmp_pd(footY, _mm256_add_pd(yHigh, margin), _CMP_GT_OS)),
            _mm256_cmp_pd(r, _mm256_add_pd(rows, rMargin), _CMP_GT_OS));
        __m256d unsure = _mm256_andnot_pd(_mm256_and_pd(_mm256_cmp_pd(ax, large, _CMP_LT_OS),
                                                        _mm256_cmp_pd(ay, large, _CMP_LT_OS)),
                                          allBits);
        unsure =
            _mm256_or_pd(unsure, _mm256_cmp_pd(footY, _mm256_add_pd(yLow, margin), _CMP_LT_OS));
        unsure =
            _mm256_or_pd(unsure, _mm256_cmp_pd(footY, _mm256_sub_pd(yHigh, margin), _CMP_GT_OS));
        unsure = _mm256_or_pd(unsure, _mm256_cmp_pd(r, _mm256_sub_pd(rows, rMargin), _CMP_GT_OS));
        unsure = _mm256_or_pd(unsure, _mm256_cmp_pd(_mm256_sub_pd(r, whole), rMargin, _CMP_LT_OS));
        unsure = _mm256_or_pd(unsure, _mm256_cmp_pd(_mm256_sub_pd(_mm256_add_pd(whole, one), r),
                                                    rMargin, _CMP_LT_OS));
        unsure = _mm256_or_pd(
            unsure, _mm256_cmp_pd(_mm256_mul_pd(distance, sideFactor), margin, _CMP_LT_OS));
        __m256d code = _mm256_add_pd(whole, one);
        code = _mm256_or_pd(_mm256_andnot_pd(unsure, code), _mm256_and_pd(unsure, minusOne));
        code = _mm256_andnot_pd(outside, code);
        const __m256d offset =
            _mm256_or_pd(distance, _mm256_and_pd(_mm256_mul_pd(cross, side), signMask));
        // (i, i+2 | i+1, i+3) back to i, i+1, i+2, i+3.
        _mm256_storeu_pd(station + i, _mm256_permute4x64_pd(code, 0xd8));
        _mm256_storeu_pd(estimate + i, _mm256_permute4x64_pd(offset, 0xd8));
    }
    return i;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

std::atomic<bool> wideScreeningAllowed{true};

// The same for a batch, two points at a time in the same operations. The comparisons of
// points far out of range may raise exception flags; the caller restores them.
void Screen(const StationAxis &a, const TPoint *points, std::size_t count, ScreenedPoints &out) {
    if (HasAvx2() && wideScreeningAllowed.load(std::memory_order_relaxed)) {
        const std::size_t done =
            ScreenFour(a, points, count, out.station.data(), out.offset.data());
        for (std::size_t i = done; i < count; ++i)
            ScreenPoint(a, points[i], out.station[i], out.offset[i]);
        return;
    }
    double *station = out.station.data();
    double *estimate = out.offset.data();
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d signMask = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(1ULL << 63)));
    const __m128d relative = _mm_set1_pd(RelativeMargin);
    const __m128d large = _mm_set1_pd(1e100), bound = _mm_set1_pd(1e9), one = _mm_set1_pd(1);
    const __m128d minusOne = _mm_set1_pd(-1);
    const __m128d x1 = _mm_set1_pd(a.x1), y1 = _mm_set1_pd(a.y1);
    const __m128d vx = _mm_set1_pd(a.vx), vy = _mm_set1_pd(a.vy);
    const __m128d inverseG = _mm_set1_pd(a.inverseG), lengthPerD = _mm_set1_pd(a.lengthPerD);
    const __m128d inverseD = _mm_set1_pd(a.inverseD), inverseLength = _mm_set1_pd(a.inverseLength);
    const __m128d sideFactor = _mm_set1_pd(a.sideFactor);
    const __m128d yLow = _mm_set1_pd(a.yLow), yHigh = _mm_set1_pd(a.yHigh);
    const __m128d scale = _mm_set1_pd(a.scale), rows = _mm_set1_pd(static_cast<double>(a.rows));
    const __m128d side = _mm_set1_pd(a.vx > 0 ? -1.0 : 1.0);
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128d p0 = _mm_loadu_pd(&points[i].x), p1 = _mm_loadu_pd(&points[i + 1].x);
        const __m128d qx = _mm_unpacklo_pd(p0, p1), qy = _mm_unpackhi_pd(p0, p1);
        const __m128d ax = _mm_and_pd(qx, absMask), ay = _mm_and_pd(qy, absMask);
        const __m128d margin = _mm_mul_pd(relative, _mm_add_pd(_mm_add_pd(scale, ax), ay));
        const __m128d dx = _mm_sub_pd(qx, x1), dy = _mm_sub_pd(qy, y1);
        const __m128d t = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(dx, vx), _mm_mul_pd(dy, vy)), inverseG);
        const __m128d footY = _mm_add_pd(y1, _mm_mul_pd(t, vy));
        const __m128d r = _mm_mul_pd(_mm_and_pd(t, absMask), lengthPerD);
        const __m128d rMargin = _mm_add_pd(_mm_mul_pd(margin, inverseD), _mm_mul_pd(r, relative));
        const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_min_pd(r, bound)));
        const __m128d cross = _mm_sub_pd(_mm_mul_pd(dx, vy), _mm_mul_pd(dy, vx));
        const __m128d distance = _mm_mul_pd(_mm_and_pd(cross, absMask), inverseLength);
        const __m128d outside = _mm_or_pd(_mm_or_pd(_mm_cmplt_pd(footY, _mm_sub_pd(yLow, margin)),
                                                    _mm_cmpgt_pd(footY, _mm_add_pd(yHigh, margin))),
                                          _mm_cmpgt_pd(r, _mm_add_pd(rows, rMargin)));
        __m128d unsure = _mm_andnot_pd(_mm_and_pd(_mm_cmplt_pd(ax, large), _mm_cmplt_pd(ay, large)),
                                       _mm_castsi128_pd(_mm_set1_epi64x(-1)));
        unsure = _mm_or_pd(unsure, _mm_cmplt_pd(footY, _mm_add_pd(yLow, margin)));
        unsure = _mm_or_pd(unsure, _mm_cmpgt_pd(footY, _mm_sub_pd(yHigh, margin)));
        unsure = _mm_or_pd(unsure, _mm_cmpgt_pd(r, _mm_sub_pd(rows, rMargin)));
        unsure = _mm_or_pd(unsure, _mm_cmplt_pd(_mm_sub_pd(r, whole), rMargin));
        unsure = _mm_or_pd(unsure, _mm_cmplt_pd(_mm_sub_pd(_mm_add_pd(whole, one), r), rMargin));
        unsure = _mm_or_pd(unsure, _mm_cmplt_pd(_mm_mul_pd(distance, sideFactor), margin));
        __m128d code = _mm_add_pd(whole, one);
        code = _mm_or_pd(_mm_andnot_pd(unsure, code), _mm_and_pd(unsure, minusOne));
        code = _mm_andnot_pd(outside, code);
        _mm_storeu_pd(station + i, code);
        _mm_storeu_pd(estimate + i,
                      _mm_or_pd(distance, _mm_and_pd(_mm_mul_pd(cross, side), signMask)));
    }
    for (; i < count; ++i)
        ScreenPoint(a, points[i], station[i], estimate[i]);
}

} // namespace

void AllowWideScreening(bool allowed) {
    wideScreeningAllowed.store(allowed, std::memory_order_relaxed);
}

CoordinateBound LargestCoordinates(const TPoint *points, std::size_t count) {
    constexpr double large = 1e100;
    // Two points at a time, without a branch: the largest magnitudes, and whether every
    // coordinate is below 1e100 (quiet comparisons: a point that is not a number raises no
    // flag here, and fails the test).
    double mx[2] = {0, 0}, my[2] = {0, 0};
    bool inRange = true;
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2)
        for (std::size_t l = 0; l < 2; ++l) {
            const double ax = std::fabs(points[i + l].x), ay = std::fabs(points[i + l].y);
            inRange &= std::isless(ax, large) & std::isless(ay, large);
            mx[l] = ax > mx[l] ? ax : mx[l];
            my[l] = ay > my[l] ? ay : my[l];
        }
    for (; i < count; ++i) {
        const double ax = std::fabs(points[i].x), ay = std::fabs(points[i].y);
        inRange &= std::isless(ax, large) & std::isless(ay, large);
        mx[0] = ax > mx[0] ? ax : mx[0];
        my[0] = ay > my[0] ? ay : my[0];
    }
    if (!inRange)
        return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    return {std::max(mx[0], mx[1]), std::max(my[0], my[1])};
}

void WidenStationExtents(const StationAxis &a, const TPoint *points, std::size_t count,
                         double *maxOffset, double *minOffset, std::size_t &first,
                         std::size_t &last) {
    WidenStationExtents(a, points, count, LargestCoordinates(points, count), maxOffset, minOffset,
                        first, last);
}

void WidenStationExtents(const StationAxis &a, const TPoint *points, std::size_t count,
                         const CoordinateBound &largest, double *maxOffset, double *minOffset,
                         std::size_t &first, std::size_t &last) {
    // The extents may be shared by threads working on other records of the same passage:
    // each widening is one atomic step, and the result does not depend on their order (a
    // largest or smallest value is the same whoever meets it first; no offset is a
    // negative zero, so equal values are equal bits).
    const auto widen = [&](std::size_t k, double offset) {
        std::atomic_ref<double> mx(maxOffset[k - 1]), mn(minOffset[k - 1]);
        for (double seen = mx.load(std::memory_order_relaxed);
             offset > seen && !mx.compare_exchange_weak(seen, offset, std::memory_order_relaxed);)
            ;
        for (double seen = mn.load(std::memory_order_relaxed);
             offset < seen && !mn.compare_exchange_weak(seen, offset, std::memory_order_relaxed);)
            ;
        first = std::min(first, k);
        last = std::max(last, k);
    };
    const auto exact = [&](TPoint q) {
        std::size_t k = 0;
        double offset = 0;
        if (StationOfPoint(a, q.x, q.y, k, offset))
            widen(k, offset);
    };
    if (!a.screen) {
        for (std::size_t i = 0; i < count; ++i)
            exact(points[i]);
        return;
    }

    // The points are screened and compared in blocks that stay in the cache together with
    // the stations they reach. The estimates of points far out of range may raise
    // exception flags that the exact computation would not: the flags are kept as they
    // were.
    constexpr std::size_t Block = 1024;
    thread_local ScreenedPoints screened;
    if (screened.station.size() < Block) {
        screened.station.resize(Block);
        screened.offset.resize(Block);
    }

    // Only the point with the largest offset at a station can set its max, and only when
    // its offset lies beyond the max met before. The estimates find that point: each lies
    // within its margin of the exact offset, so a point whose estimate falls short of
    // another's by more than twice the widest margin (near) has the smaller exact offset.
    // Per station the largest estimate and its point are kept; a station where an estimate
    // comes within near of the largest so far is crowded, and there every point that comes
    // near the largest is computed exactly. The same point met twice does not crowd a
    // station. Likewise for the min.
    // Every margin, RelativeMargin * ((scale + |x|) + |y|), is at most the same sum of the
    // largest |x| and |y|, in floating point too: the same steps in the same order, each
    // rounding monotonically. Points out of range make near infinite, and every station
    // crowded.
    const double near = 2 * (RelativeMargin * ((a.scale + largest.x) + largest.y));
    const double *station = screened.station.data();
    const double *estimate = screened.offset.data();

    thread_local std::vector<StationBest> bestRows(MaxStations);
    StationBest *const best = bestRows.data();
    std::size_t low = MaxStations + 1, high = 0;
    bool anyCrowded = false;
    // The points whose station is unsure are computed exactly once the flags are back.
    thread_local std::vector<std::uint32_t> unsure;
    std::size_t unsureCount = 0;
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    for (std::size_t begin = 0; begin < count; begin += Block) {
        const std::size_t n = std::min(Block, count - begin);
        Screen(a, points + begin, n, screened);
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t i = begin + j;
            const double k = station[j];
            if (!(k > 0)) [[unlikely]] {
                if (k < 0) {
                    if (unsure.size() <= unsureCount)
                        unsure.resize(std::max<std::size_t>(2 * unsure.size(), Block));
                    unsure[unsureCount++] = static_cast<std::uint32_t>(i);
                }
                continue;
            }
            const std::size_t row = static_cast<std::size_t>(k) - 1;
            const double e = estimate[j];
            StationBest &b = best[row];
            // An estimate that comes within near of the largest or smallest so far crowds the
            // station (rarely). One that does not either falls short of it, or exceeds it and
            // so every estimate before by more than near.
            const bool nearMax = std::fabs(e - b.max) <= near;
            const bool nearMin = std::fabs(e - b.min) <= near;
            if (nearMax | nearMin) [[unlikely]] {
                if (nearMax && !SamePoint(points[i], points[b.maxPoint])) {
                    b.maxCrowded = true;
                    anyCrowded = true;
                }
                if (nearMin && !SamePoint(points[i], points[b.minPoint])) {
                    b.minCrowded = true;
                    anyCrowded = true;
                }
            }
            const auto point = static_cast<std::uint32_t>(i);
            const bool above = e > b.max, below = e < b.min;
            b.maxPoint = above ? point : b.maxPoint;
            b.max = above ? e : b.max;
            b.minPoint = below ? point : b.minPoint;
            b.min = below ? e : b.min;
            low = std::min(low, row + 1);
            high = std::max(high, row + 1);
        }
    }
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    for (std::size_t u = 0; u < unsureCount; ++u)
        exact(points[unsure[u]]);
    if (high == 0)
        return;

    // The offset from the exact foot; the station is certain.
    const auto widenExactly = [&](std::size_t row, std::size_t i) {
        const TPoint q = points[i];
        widen(row + 1,
              OffsetFromFoot(a, q.x, q.y, FootOfPerpendicular({a.x1, a.y1}, {a.x2, a.y2}, q)));
    };
    for (std::size_t row = low - 1; row < high; ++row) {
        const StationBest &b = best[row];
        const double maxMet =
            std::atomic_ref<double>(maxOffset[row]).load(std::memory_order_relaxed);
        const double minMet =
            std::atomic_ref<double>(minOffset[row]).load(std::memory_order_relaxed);
        const bool maxCounts = !b.maxCrowded && b.max != NoMaxOffset && b.max > maxMet - near;
        const bool minCounts = !b.minCrowded && b.min != NoMinOffset && b.min < minMet + near;
        if (maxCounts)
            widenExactly(row, b.maxPoint);
        if (minCounts && !(maxCounts && b.minPoint == b.maxPoint))
            widenExactly(row, b.minPoint);
    }
    // The crowded stations (rarely any) take the points again.
    for (std::size_t begin = 0; anyCrowded && begin < count; begin += Block) {
        const std::size_t n = std::min(Block, count - begin);
        std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
        Screen(a, points + begin, n, screened);
        std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t i = begin + j;
            const double k = station[j];
            if (k <= 0)
                continue;
            const std::size_t row = static_cast<std::size_t>(k) - 1;
            const StationBest &b = best[row];
            const double offset = estimate[j];
            const double maxMet =
                std::atomic_ref<double>(maxOffset[row]).load(std::memory_order_relaxed);
            const double minMet =
                std::atomic_ref<double>(minOffset[row]).load(std::memory_order_relaxed);
            const bool maxNear = b.maxCrowded && offset >= b.max - near && offset > maxMet - near;
            const bool minNear = b.minCrowded && offset <= b.min + near && offset < minMet + near;
            if (maxNear || minNear)
                widenExactly(row, i);
        }
    }
    for (std::size_t row = low - 1; row < high; ++row)
        best[row] = StationBest{};
}

void SetOutputStationCount(std::uint8_t axis) {
    // Within the rows that SetUpStations fills: a spacing that is not positive, or an
    // axis with more stations than the table holds, is refused before a run starts.
    constexpr long long mostReported = static_cast<long long>(MaxStations) - 1;
    State.OutputStationCount[axis] =
        static_cast<std::uint16_t>(std::clamp(WholeStationSpans(axis), 0LL, mostReported));
}

void AppendStationExtentLine(std::string &out, std::uint8_t axis, TExtentPair extent) {
    // Right-hand extent first, as seen from the start looking towards the stop: that is
    // the min offset when the stop lies east of the start, else the max offset. The order
    // is chosen by the bearing, 0 <= bearing < pi taking the min first, so an exactly
    // north-south axis (bearing 0, or the double nearest pi, which lies below pi) has its
    // min offset, its left-hand extent, first: the order these files have always had.
    const Extended bearing = State.AxisTable.Bearing[axis];
    const bool minFirst = bearing >= 0 && bearing < Pi;
    AppendFixed(out, minFirst ? extent.min : extent.max, 2);
    out += ' ';
    AppendFixed(out, minFirst ? extent.max : extent.min, 2);
    out += LineEnd;
}

TExtentPair StoredExtents(double maxOffset, double minOffset) {
    // The stored extents carry single precision, in which both sentinels are exact.
    const float mxSingle = static_cast<float>(maxOffset);
    const float mnSingle = static_cast<float>(minOffset);
    const double mx = mxSingle == static_cast<float>(NoMaxOffset) ? 0.0 : mxSingle;
    const double mn = mnSingle == static_cast<float>(NoMinOffset) ? 0.0 : mnSingle;
    return {mx, mn};
}

void StorePassageExtents(std::uint8_t passage, std::uint8_t axis) {
    std::size_t stations = State.OutputStationCount[axis];
    if (stations > MaxStations)
        stations = MaxStations;
    std::string line;
    for (std::size_t k = 1; k <= stations; ++k) {
        const TStationRow &row = State.StationTable[k];
        const TExtentPair extent = StoredExtents(row.MaxOffset[axis], row.MinOffset[axis]);
        State.PassageExtents[k][passage][axis] = extent;
        if (State.RunOptions.SaveExtraFiles) {
            line.clear();
            AppendStationExtentLine(line, axis, extent);
            AppendResultFile(StationExtentFileName(axis, static_cast<int>(k)), line);
        }
    }
}

} // namespace navorel
