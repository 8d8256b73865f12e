#include "area/ContourRotation.h"

#include "geo/Angles.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace navorel {

namespace rotation {

namespace {

// Error-free transformations. TwoSum: s + e = a + b exactly (Knuth). FastTwoSum: the same
// when |a| >= |b| or a = 0 (Dekker). TwoProduct: p + e = a b exactly, by Dekker's splitting
// into halves of 26 bits, when |a|, |b| < 2^996 and no partial product underflows; a fused
// multiply-add gives the same p and e.
constexpr TDoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

constexpr TDoubleDouble FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

constexpr TDoubleDouble Split(double a) {
    const double c = 0x1.0000002p27 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

constexpr TDoubleDouble TwoProduct(double a, double b) {
    const double p = a * b;
    const TDoubleDouble x = Split(a), y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// Double-double product and sum, normalised (|lo| <= v |hi|). The product drops a.lo b.lo
// and rounds the two cross products and their sums: relative error below 4 v^2 = 2^-104.
// The sum rounds the sum of the low parts and the two-sum's error: below 2 v^2 (|a| + |b|)
// = 2^-105 (|a| + |b|), relative 2^-104.8 where |a + b| >= 0.9 max(|a|, |b|).
constexpr TDoubleDouble Mul(TDoubleDouble a, TDoubleDouble b) {
    const TDoubleDouble p = TwoProduct(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr TDoubleDouble Add(TDoubleDouble a, TDoubleDouble b) {
    const TDoubleDouble s = TwoSum(a.hi, b.hi);
    return FastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

// (-1)^m / n! for the Taylor series, n! exact in 128 bits (26! < 2^89), its two doubles
// exact (hi the nearest double, the rest has at most 36 bits), and the reciprocal q + r/hi
// with q = fl(1/hi) and r = 1 - q (hi + lo) (1 - p exact, p = fl(q hi) within a factor 2 of
// 1): within 2^-104 relative.
constexpr TDoubleDouble TaylorCoefficient(int n) {
    unsigned __int128 f = 1;
    for (int i = 2; i <= n; ++i)
        f *= static_cast<unsigned>(i);
    const double hi = static_cast<double>(f);
    const double lo = static_cast<double>(
        static_cast<__int128>(f) - static_cast<__int128>(static_cast<unsigned __int128>(hi)));
    const double q = 1 / hi;
    const TDoubleDouble p = TwoProduct(q, hi);
    const double r = ((1 - p.hi) - p.lo) - q * lo;
    const TDoubleDouble c = FastTwoSum(q, r / hi);
    const bool negative = n / 2 % 2 == 1;
    return negative ? TDoubleDouble{-c.hi, -c.lo} : c;
}

// pi/2 = HalfPi1 + HalfPi2 + HalfPi3 + e, |e| < 2^-141; HalfPi1 and HalfPi2 have 43
// significant bits, so k HalfPi1 and k HalfPi2 are exact for |k| < 2^10.
constexpr double HalfPi1 = 0x1.921fb54442c00p+0;
constexpr double HalfPi2 = 0x1.18469898cc400p-44;
constexpr double HalfPi3 = 0x1.1701b839a2520p-88;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;
// Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to an integer.
constexpr double RoundToInteger = 0x1.8p52;

// Coefficients of the series in z = y^2: sin y = y (1 + z Qs(z)), Qs = -1/3! + z/5! - ...
// + z^11/25!; cos y = 1 + z Qc(z), Qc = -1/2! + z/4! - ... + z^12/26!. The terms from
// y^17/17! (sine) and y^18/18! (cosine) on are summed in double precision.
constexpr int SinTerms = 12, CosTerms = 13;
constexpr int SinDoubleTerms = 5, CosDoubleTerms = 5;
constexpr auto MakeCoefficients(int first, int count) {
    struct {
        TDoubleDouble c[13];
    } t{};
    for (int i = 0; i < count; ++i)
        t.c[i] = TaylorCoefficient(first + 2 * i);
    return t;
}
constexpr auto SinCoefficients = MakeCoefficients(3, SinTerms);
constexpr auto CosCoefficients = MakeCoefficients(2, CosTerms);

// Horner's scheme for sum c[i] z^i: the last doubleTerms in double precision, the others
// in double-double.
template <class Coefficients>
TDoubleDouble Series(const Coefficients &k, int terms, int doubleTerms, TDoubleDouble z) {
    double tail = k.c[terms - 1].hi;
    for (int i = terms - 2; i >= terms - doubleTerms; --i)
        tail = k.c[i].hi + z.hi * tail;
    TDoubleDouble q{tail, 0};
    for (int i = terms - doubleTerms - 1; i >= 0; --i)
        q = Add(k.c[i], Mul(z, q));
    return q;
}

} // namespace

// Reduction. k = the integer nearest fl(x 2/pi), |k| <= 652, |x - k pi/2| <= pi/4 + 2^-42.
// For k != 0, |x| > 0.78 is a multiple of 2^-53 and k HalfPi1 a multiple of 2^-42, so
// y1 = x - k HalfPi1 (below 1) is exact; s + e = y1 - k HalfPi2 exactly (two-sum of an exact
// product); y = s + fl(e - fl(k HalfPi3)) as an exact two-sum, within 2^-106.9 of x - k pi/2
// (the roundings of k HalfPi3 and of the sum, 2^-128 and 2^-107, and |k e| < 2^-131).
//
// Series, |y| <= 0.7854, z = y^2 <= 0.617 within 2^-104 relative. The terms summed in
// double precision (their coefficients rounded to double, z to its high part, each step
// rounded: within 3 v relative) are below |y|^17/17! < 2^-54.2 (sine) and y^18/18! < 2^-58
// (cosine), so they cost less than 2^-105. Horner in double-double:
// each step adds to a coefficient c_n at most z/((n+1)(n+2)) <= 0.031 of it (the terms
// alternate, so there is no cancellation), so the step's own errors (2^-104 for the
// coefficient, the product and the sum each) dominate and the errors carried from the
// steps before shrink by 0.031 each: Qs and Qc within 2^-101.9 relative. z Qs is at most
// 0.107 and z Qc at most 0.309 in magnitude; 1 + z Q adds 2^-104.8 relative, the product
// with y 2^-104: sin y within 2^-103 |y| + its truncation |y|^27/27! < 2^-102.5, cos y
// within 2^-102.5 + y^28/28! < 2^-107.7. With the reduction's 2^-106.9 (sine and cosine are
// 1-Lipschitz): both within 2^-101.5, stated as 2^-98. The quadrant's swaps and signs are
// exact.
TDoubleDoubleSinCos DoubleDoubleSinCos(double x) {
    const double k = (x * TwoOverPi + RoundToInteger) - RoundToInteger;
    const double y1 = x - k * HalfPi1;
    const TDoubleDouble s = TwoSum(y1, -(k * HalfPi2));
    const TDoubleDouble y = TwoSum(s.hi, s.lo - k * HalfPi3);
    const TDoubleDouble z = Mul(y, y);
    constexpr TDoubleDouble one{1, 0};
    const TDoubleDouble qs = Series(SinCoefficients, SinTerms, SinDoubleTerms, z);
    const TDoubleDouble qc = Series(CosCoefficients, CosTerms, CosDoubleTerms, z);
    const TDoubleDouble sn = Mul(y, Add(one, Mul(z, qs)));
    const TDoubleDouble cs = Add(one, Mul(z, qc));
    const TDoubleDouble minusSn{-sn.hi, -sn.lo}, minusCs{-cs.hi, -cs.lo};
    switch (static_cast<long long>(k) & 3) {
    case 0:
        return {sn, cs};
    case 1:
        return {cs, minusSn};
    case 2:
        return {minusSn, minusCs};
    default:
        return {minusCs, sn};
    }
}

void UpdateRotatedContour(TRotatedContour &contour, const TContourPoint *points, std::size_t n) {
    if (n > TRotatedContour::Capacity)
        n = TRotatedContour::Capacity;
    // Mostly the contour of the call before: one comparison of the whole points.
    if (n <= contour.filled && std::memcmp(contour.points, points, n * sizeof(TContourPoint)) == 0)
        return;
    std::memcpy(contour.points, points, n * sizeof(TContourPoint));
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = points[i].angle, radius = points[i].radius;
        if (i < contour.filled &&
            std::bit_cast<std::uint64_t>(contour.keyAngle[i]) ==
                std::bit_cast<std::uint64_t>(angle) &&
            std::bit_cast<std::uint64_t>(contour.keyRadius[i]) ==
                std::bit_cast<std::uint64_t>(radius))
            continue;
        contour.keyAngle[i] = angle;
        contour.keyRadius[i] = radius;
        const double size = std::fabs(radius);
        const bool taken = std::isless(std::fabs(angle), MaxPointAngle) &&
                           std::isgreaterequal(size, MinRadius) && std::isless(size, MaxRadius);
        contour.taken[i] = taken;
        if (!taken) {
            contour.turn[i] = contour.cosHi[i] = contour.cosLo[i] = 0;
            contour.sinHi[i] = contour.sinLo[i] = contour.angle[i] = 0;
            contour.width[i] = INFINITY;
            continue;
        }
        const Extended ar = angle * DegToRad;
        const double turn = OnGrid(static_cast<double>(-ar));
        const TDoubleDoubleSinCos sc = DoubleDoubleSinCos(turn);
        // r times a double-double: exact product of the high parts, the low part's product
        // rounded (2^-104 |r| in all).
        const TDoubleDouble c = TwoProduct(radius, sc.cos.hi);
        const TDoubleDouble s = TwoProduct(radius, sc.sin.hi);
        const TDoubleDouble rc = FastTwoSum(c.hi, c.lo + radius * sc.cos.lo);
        const TDoubleDouble rs = FastTwoSum(s.hi, s.lo + radius * sc.sin.lo);
        contour.turn[i] = turn;
        contour.cosHi[i] = rc.hi;
        contour.cosLo[i] = rc.lo;
        contour.sinHi[i] = rs.hi;
        contour.sinLo[i] = rs.lo;
        contour.width[i] = size * WidthPerMetre;
        contour.angle[i] = angle;
    }
    if (contour.filled < n)
        contour.filled = n;
}

TRecordRotation RecordRotation(Extended heading, std::int16_t northOrientation) {
    TRecordRotation r{};
    const Extended hr = (heading + northOrientation) * DegToRad;
    r.ok = std::isless(std::fabs(hr), MaxRecordTurn);
    if (!r.ok)
        return r;
    r.turn = OnGrid(static_cast<double>(hr));
    r.sc = DoubleDoubleSinCos(r.turn);
    return r;
}

namespace {

// TwoSum(a, -b).
constexpr TDoubleDouble TwoDifference(double a, double b) {
    const double s = a - b;
    const double bb = s - a;
    return {s, (a - (s - bb)) - (b + bb)};
}

// One point, each product rounded before its sum (the vector route fuses them).
inline void RotatePoint(const TRotatedContour &k, const TRecordRotation &record, std::size_t i,
                        double c, double &dx, double &dy, bool &sureX, bool &sureY) {
    const double sh = record.sc.sin.hi, sl = record.sc.sin.lo;
    const double ch = record.sc.cos.hi, cl = record.sc.cos.lo;
    const TDoubleDouble p1 = TwoProduct(sh, k.cosHi[i]);
    const TDoubleDouble p2 = TwoProduct(ch, k.sinHi[i]);
    const TDoubleDouble x = TwoSum(p1.hi, p2.hi);
    const TDoubleDouble p3 = TwoProduct(ch, k.cosHi[i]);
    const TDoubleDouble p4 = TwoProduct(sh, k.sinHi[i]);
    const TDoubleDouble y = TwoDifference(p3.hi, p4.hi);
    double xl = (x.lo + p1.lo) + p2.lo;
    xl = xl + sh * k.cosLo[i];
    xl = xl + sl * k.cosHi[i];
    xl = xl + ch * k.sinLo[i];
    xl = xl + cl * k.sinHi[i];
    const double lx = xl + c * y.hi;
    double yl = (y.lo + p3.lo) - p4.lo;
    yl = yl + ch * k.cosLo[i];
    yl = yl + cl * k.cosHi[i];
    yl = yl - sh * k.sinLo[i];
    yl = yl - sl * k.sinHi[i];
    const double ly = yl - c * x.hi;
    const double deltaX = std::fabs(x.hi) * ProductWidth + k.width[i];
    const double deltaY = std::fabs(y.hi) * ProductWidth + k.width[i];
    const double x1 = x.hi + (lx - deltaX), x2 = x.hi + (lx + deltaX);
    const double y1 = y.hi + (ly - deltaY), y2 = y.hi + (ly + deltaY);
    dx = x1;
    dy = y1;
    sureX = std::bit_cast<std::uint64_t>(x1) == std::bit_cast<std::uint64_t>(x2);
    sureY = std::bit_cast<std::uint64_t>(y1) == std::bit_cast<std::uint64_t>(y2);
}

// The unsure bits of points from..to-1 (at most a group of four) by RotatePoint.
void RotateRest(const TRotatedContour &contour, const TRecordRotation &record, const double *c,
                std::size_t from, std::size_t to, double *dx, double *dy, std::uint8_t *unsure) {
    unsigned mask = 0;
    for (std::size_t i = from; i < to; ++i) {
        bool sureX = false, sureY = false;
        RotatePoint(contour, record, i, c[i], dx[i], dy[i], sureX, sureY);
        const std::size_t j = i % 4;
        mask |= (sureX ? 0u : 1u << j) | (sureY ? 0u : 16u << j);
    }
    unsure[from / 4] = static_cast<std::uint8_t>(mask);
}

} // namespace

void RotateContourScalar(const TRotatedContour &contour, const TRecordRotation &record,
                         const double *c, std::size_t n, double *dx, double *dy,
                         std::uint8_t *unsure) {
    for (std::size_t i = 0; i < n; i += 4)
        RotateRest(contour, record, c, i, i + 4 < n ? i + 4 : n, dx, dy, unsure);
}

namespace {

// The vector forms of the error-free transformations; the product's error by a fused
// multiply-add, equal to Dekker's.
struct TFour {
    __m256d hi, lo;
};

__attribute__((target("avx2,fma"), always_inline)) inline TFour TwoSumFour(__m256d a, __m256d b) {
    const __m256d s = _mm256_add_pd(a, b);
    const __m256d bb = _mm256_sub_pd(s, a);
    return {s, _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, bb)), _mm256_sub_pd(b, bb))};
}

__attribute__((target("avx2,fma"), always_inline)) inline TFour TwoDifferenceFour(__m256d a,
                                                                                  __m256d b) {
    const __m256d s = _mm256_sub_pd(a, b);
    const __m256d bb = _mm256_sub_pd(s, a);
    return {s, _mm256_sub_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, bb)), _mm256_add_pd(b, bb))};
}

__attribute__((target("avx2,fma"), always_inline)) inline TFour TwoProductFour(__m256d a,
                                                                               __m256d b) {
    const __m256d p = _mm256_mul_pd(a, b);
    return {p, _mm256_fmsub_pd(a, b, p)};
}

// The two ends of the screening and their mask (bit j: lane j unsure).
__attribute__((target("avx2,fma"), always_inline)) inline int
ScreenFour(__m256d hi, __m256d lo, __m256d width, double *out) {
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d delta =
        _mm256_fmadd_pd(_mm256_and_pd(hi, absMask), _mm256_set1_pd(ProductWidth), width);
    const __m256d end1 = _mm256_add_pd(hi, _mm256_sub_pd(lo, delta));
    const __m256d end2 = _mm256_add_pd(hi, _mm256_add_pd(lo, delta));
    _mm256_storeu_pd(out, end1);
    const __m256i same = _mm256_cmpeq_epi64(_mm256_castpd_si256(end1), _mm256_castpd_si256(end2));
    return ~_mm256_movemask_pd(_mm256_castsi256_pd(same)) & 15;
}

} // namespace

__attribute__((target("avx2,fma"))) void
RotateContourAvx2(const TRotatedContour &k, const TRecordRotation &record, const double *c,
                  std::size_t n, double *dx, double *dy, std::uint8_t *unsure) {
    const __m256d sh = _mm256_set1_pd(record.sc.sin.hi), sl = _mm256_set1_pd(record.sc.sin.lo);
    const __m256d ch = _mm256_set1_pd(record.sc.cos.hi), cl = _mm256_set1_pd(record.sc.cos.lo);
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        const __m256d cosHi = _mm256_load_pd(k.cosHi + i), cosLo = _mm256_load_pd(k.cosLo + i);
        const __m256d sinHi = _mm256_load_pd(k.sinHi + i), sinLo = _mm256_load_pd(k.sinLo + i);
        const __m256d residue = _mm256_loadu_pd(c + i);
        const TFour p1 = TwoProductFour(sh, cosHi);
        const TFour p2 = TwoProductFour(ch, sinHi);
        const TFour x = TwoSumFour(p1.hi, p2.hi);
        const TFour p3 = TwoProductFour(ch, cosHi);
        const TFour p4 = TwoProductFour(sh, sinHi);
        const TFour y = TwoDifferenceFour(p3.hi, p4.hi);
        __m256d xl = _mm256_add_pd(_mm256_add_pd(x.lo, p1.lo), p2.lo);
        xl = _mm256_fmadd_pd(sh, cosLo, xl);
        xl = _mm256_fmadd_pd(sl, cosHi, xl);
        xl = _mm256_fmadd_pd(ch, sinLo, xl);
        xl = _mm256_fmadd_pd(cl, sinHi, xl);
        const __m256d lx = _mm256_fmadd_pd(residue, y.hi, xl);
        __m256d yl = _mm256_sub_pd(_mm256_add_pd(y.lo, p3.lo), p4.lo);
        yl = _mm256_fmadd_pd(ch, cosLo, yl);
        yl = _mm256_fmadd_pd(cl, cosHi, yl);
        yl = _mm256_fnmadd_pd(sh, sinLo, yl);
        yl = _mm256_fnmadd_pd(sl, sinHi, yl);
        const __m256d ly = _mm256_fnmadd_pd(residue, x.hi, yl);
        const __m256d width = _mm256_load_pd(k.width + i);
        const int unsureX = ScreenFour(x.hi, lx, width, dx + i);
        const int unsureY = ScreenFour(y.hi, ly, width, dy + i);
        unsure[i / 4] = static_cast<std::uint8_t>(unsureX | unsureY << 4);
    }
}

bool HasAvx2Fma() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

} // namespace rotation

namespace {

thread_local rotation::TRotatedContour RotatedContour{};

// The residues, the candidate displacements and the unsure marks of one placement.
struct TRotationScratch {
    alignas(32) double c[rotation::TRotatedContour::Capacity];
    alignas(32) double dx[rotation::TRotatedContour::Capacity];
    alignas(32) double dy[rotation::TRotatedContour::Capacity];
    std::uint8_t unsure[rotation::TRotatedContour::Capacity / 4];
};

thread_local TRotationScratch RotationScratch{};

// Below this fraction of the radius a displacement's screening width is mostly its
// absolute part, and the point-by-point route's relative screening may still decide it;
// above it that route's wider screening would fail too, and the library decides.
constexpr double NearAxis = 0x1p-16;

} // namespace

void RotatedDisplacements(const TContourPoint *points, std::size_t n, Extended heading,
                          std::int16_t northOrientation, double *dx, double *dy, bool vector) {
    using namespace rotation;
    if (n > MaxDensePoints)
        n = MaxDensePoints;
    const TRecordRotation turn = RecordRotation(heading, northOrientation);
    if (!turn.ok) {
        for (std::size_t i = 0; i < n; ++i) {
            const Extended betaDeg = heading - points[i].angle + northOrientation;
            const TDisplacement d = PlacedDisplacement(points[i].radius, betaDeg * DegToRad);
            dx[i] = d.dx;
            dy[i] = d.dy;
        }
        return;
    }
    TRotatedContour &contour = RotatedContour;
    UpdateRotatedContour(contour, points, n);
    TRotationScratch &scratch = RotationScratch;
    double *c = scratch.c;
    std::uint8_t *unsure = scratch.unsure;
    // The bearing exactly as PlacePoint forms it (with the angle 0 for a point placed by
    // the point-by-point route below), less w = h + A.
    // The radians per degree read once: as a constant the compiler loads it again for every
    // point, and an extended load costs more than the rest of the loop.
    const Extended radiansPerDegree = *static_cast<const volatile Extended *>(&DegToRad);
    const Extended north = northOrientation;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = turn.turn + contour.turn[i];
        const Extended beta = (heading - contour.angle[i] + north) * radiansPerDegree;
        c[i] = static_cast<double>(beta - w);
    }
    const std::size_t four = n / 4 * 4;
    if (vector && HasAvx2Fma()) {
        RotateContourAvx2(contour, turn, c, four, dx, dy, unsure);
        if (four < n)
            RotateRest(contour, turn, c, four, n, dx, dy, unsure);
    } else {
        RotateContourScalar(contour, turn, c, n, dx, dy, unsure);
    }
    for (std::size_t g = 0; g < (n + 3) / 4; ++g) {
        if (unsure[g] == 0)
            continue;
        for (std::size_t j = 0; j < 4 && 4 * g + j < n; ++j) {
            const std::size_t i = 4 * g + j;
            const bool redoX = (unsure[g] >> j & 1) != 0, redoY = (unsure[g] >> (4 + j) & 1) != 0;
            if (!redoX && !redoY)
                continue;
            const double radius = points[i].radius;
            const Extended beta = (heading - points[i].angle + northOrientation) * DegToRad;
            if (!contour.taken[i]) {
                const TDisplacement d = PlacedDisplacement(radius, beta);
                dx[i] = d.dx;
                dy[i] = d.dy;
                continue;
            }
            const double nearAxis = std::fabs(radius) * NearAxis;
            if (redoX && std::fabs(dx[i]) < nearAxis)
                dx[i] = displacement::RetryDisplacement(radius, beta, {dx[i], 0}, true, false).dx;
            else if (redoX)
                dx[i] = displacement::LibrarySinProduct(radius, beta);
            if (redoY && std::fabs(dy[i]) < nearAxis)
                dy[i] = displacement::RetryDisplacement(radius, beta, {0, dy[i]}, false, true).dy;
            else if (redoY)
                dy[i] = displacement::LibraryCosProduct(radius, beta);
        }
    }
}

void PlaceRotatedContour(const TContourPoint *points, std::size_t n, const TTrackRecord &record,
                         std::int16_t northOrientation, TPoint *placed) {
    if (n > MaxDensePoints)
        n = MaxDensePoints;
    TRotationScratch &scratch = RotationScratch;
    RotatedDisplacements(points, n, record.Heading, northOrientation, scratch.dx, scratch.dy, true);
    for (std::size_t i = 0; i < n; ++i)
        placed[i] = {static_cast<double>(record.Easting + scratch.dx[i]),
                     static_cast<double>(record.Northing + scratch.dy[i])};
}

} // namespace navorel
