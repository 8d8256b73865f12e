#pragma once
// The displacement of a placed contour point from the ship's reference point:
//   dx = double(radius * sinl(beta)),  dy = double(radius * cosl(beta)),
// with beta the grid bearing in extended precision (radians) and the product of the
// radius and the C library's sine or cosine rounded to extended, then to double.
//
// Only the two doubles matter, so the sine and cosine need not be the C library's own as
// long as the doubles are. The C library reduces an argument of a few radians by its
// general (slow) route; here the bearing is reduced by a three-part pi/2 and the sine and
// cosine come from Taylor polynomials, with a proven error bound. A product that lies
// farther from every rounding boundary of the doubles than that bound and the library's
// own error together rounds to the same double as the library's product; the others (about
// 1 to 3 in 100) are computed by the library itself. A whole contour is placed as a
// rotation (ContourRotation.h), with a route of its own and a screening of its own in front
// of this one. The argument is written out beside each step.
//
// Notation: u = 2^-64, the unit roundoff of the extended format (round to nearest, which
// the run keeps); sigma = the true sine (or cosine) of beta; M = the value computed here;
// L = the C library's sinl (or cosl) of beta.
//
// Error of the C library. Its extended sine and cosine are not rounded correctly, but are
// accurate to about 1 ulp of the result. The screening assumes 4 ulps, that is
// |L - sigma| <= LibraryError * u * |sigma| with LibraryError = 8 (one ulp is at most 2u
// relative). The tests measure the library's error against a 113-bit sine and cosine over
// two million bearings of the ranges a run meets and find it below 1 ulp (under 1.95 u).
//
// Error of the route here, |M - sigma| <= OwnError * u * |sigma|, OwnError = 4, is derived
// in FastSinCos; the derivation gives 1.8 for the sine and 3.1 for the cosine.
//
// Screening. Let P' = fl(radius * M) and P = fl(radius * L) (both rounded to extended).
//   |P' - P| <= |P' - radius*M| + |radius|*|M - L| + |radius*L - P|
//            <= u|radius*M| + (OwnError + LibraryError) u |radius*sigma| + u|radius*L|
//            <= (2 + OwnError + LibraryError)(1 + 13u) u |P'|  = B.
// With delta = (4 + OwnError + LibraryError) u |P'| = 2^-60 |P'| (exact: a power of two
// scaling), fl(P' - delta) <= P' - B and fl(P' + delta) >= P' + B: delta - B is
// (2 - 182u) u |P'|, more than the u (1 + 16u) |P'| by which each rounding can move.
// Rounding to double is monotone, so when fl(P' - delta) and fl(P' + delta) round to the
// same double, every value between them does, P among them: double(P) = double(P'). A
// product on a midpoint between two doubles (a tie) cannot pass the test, since its two
// sides round apart. Signs and zeros: for a screened bearing sigma is not 0 and both M and
// L are within a factor (1 +- 8u) of it, so M and L have its sign, and a zero radius gives
// zeros of the same sign in both routes.
//
// The two ends are compared bit for bit, so that -0 and +0 count as different doubles.
//
// What the fast route does not take (and the library computes, with its own flags): a
// bearing beyond +-6000 rad or not finite, a reduced bearing below 2^-24 rad (which
// includes beta = 0 and -0), and a radius beyond 2^1000 m or not finite. None of these
// raises a floating-point exception here; the fast route raises at most inexact.

#include "state/Numeric.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace navorel {

// The displacement of one contour point; see the comment above.
struct TDisplacement {
    double dx, dy;
};

// The library's route, the reference of the fast one: each product rounded to a double
// at once.
TDisplacement LibraryDisplacement(double radius, Extended betaRad);

namespace displacement {

// pi/2 = HalfPi1 + HalfPi2 + HalfPi3 + e, |e| < 2^-171. HalfPi1 and HalfPi2 have 52
// significant bits each, so k * HalfPi1 and k * HalfPi2 are exact for |k| < 2^12.
inline constexpr Extended HalfPi1 = 0xc90fdaa22168cp-51L;
inline constexpr Extended HalfPi2 = 0x8d313198a2e03p-105L;
inline constexpr Extended HalfPi3 = 0xe0e6894812704453p-170L;
inline constexpr Extended TwoOverPi = 0xa2f9836e4e44152ap-64L;
// Adding and subtracting 1.5 * 2^63 rounds an extended value below 2^62 to an integer.
inline constexpr Extended RoundToInteger = 0xc000000000000000p+0L;

// Bearings the fast route takes: |beta| <= MaxBearing keeps |k| < 2^12 (k = 3820 at most).
inline constexpr Extended MaxBearing = 6000;
// Reduced bearings below this go to the library (the reduction's error is then no longer
// negligible against the sine).
inline constexpr Extended MinReduced = 0x1p-24L;
inline constexpr double MaxRadius = 0x1p1000;

inline constexpr Extended OwnError = 4;
inline constexpr Extended LibraryError = 8;
// delta / |P'| = (4 + OwnError + LibraryError) u.
inline constexpr Extended ScreenWidth = 0x1p-60L;
static_assert((4 + OwnError + LibraryError) * 0x1p-64L == ScreenWidth);

// 1/n!, each rounded to nearest extended (relative error at most u).
inline constexpr Extended InvFact2 = 0x8000000000000000p-64L;
inline constexpr Extended InvFact3 = 0xaaaaaaaaaaaaaaabp-66L;
inline constexpr Extended InvFact4 = 0xaaaaaaaaaaaaaaabp-68L;
inline constexpr Extended InvFact5 = 0x8888888888888889p-70L;
inline constexpr Extended InvFact6 = 0xb60b60b60b60b60bp-73L;
inline constexpr Extended InvFact7 = 0xd00d00d00d00d00dp-76L;
inline constexpr Extended InvFact8 = 0xd00d00d00d00d00dp-79L;
inline constexpr Extended InvFact9 = 0xb8ef1d2ab6399c7dp-82L;
inline constexpr Extended InvFact10 = 0x93f27dbbc4fae397p-85L;
inline constexpr Extended InvFact11 = 0xd7322b3faa271c7fp-89L;
inline constexpr Extended InvFact12 = 0x8f76c77fc6c4bdaap-92L;
inline constexpr Extended InvFact13 = 0xb092309d43684be5p-96L;
inline constexpr Extended InvFact14 = 0xc9cba54603e4e906p-100L;
inline constexpr Extended InvFact15 = 0xd73f9f399dc0f88fp-104L;
inline constexpr Extended InvFact16 = 0xd73f9f399dc0f88fp-108L;
inline constexpr Extended InvFact17 = 0xca963b81856a5359p-112L;
inline constexpr Extended InvFact18 = 0xb413c31dcbecbbdep-116L;
inline constexpr Extended InvFact19 = 0x97a4da340a0ab926p-120L;

struct TSinCos {
    Extended sin, cos;
};

// Sine and cosine of beta, |M - sigma| <= OwnError * u * |sigma| each, when the bearing is
// one the fast route takes; false otherwise (and then sc is not set).
//
// Reduction: k = the integer nearest fl(beta * 2/pi); |beta - k pi/2| <= pi/4 + 2^-50, so
// |s| <= 0.7854 below. For k = 0 the reduction is beta itself. Otherwise |beta| > 1/2, so
// beta is a multiple of 2^-64; k * HalfPi1 is exact (|k| < 2^12, 52 bits) and a multiple
// of 2^-51; their difference y is a multiple of 2^-64 below 1 in magnitude, hence exact.
// k * HalfPi2 is exact; s + e = y - k * HalfPi2 exactly (Knuth's two-sum); rl = fl(e -
// k * HalfPi3). Then beta - k pi/2 = s + rl + r0 with |r0| < 2^-128 (|e| <= 2^-65, |k *
// HalfPi3| < 2^-94, one rounding each, and |k| 2^-171 from the split of pi/2), and
// |rl| <= u|s| (1 + 2^-28); |s| >= 2^-24 makes |r0| < 2^-40 u |s|.
//
// Polynomials, z = fl(s^2) = s^2 (1 + e1), |e1| <= u, z <= 0.617:
//   sin(s + rl) = s + [s z Ps(z) + rl cos s] + t_s,   Ps = -1/3! + z/5! - ... - z^8/19!,
//   cos(s + rl) = 1 + [z Pc(z) - rl s] + t_c,        Pc = -1/2! + z/4! - ... - z^8/18!,
// Taylor remainders |s|^21/21! <= 0.003 u |s| and s^20/20! <= 0.061 u; the cross terms
// dropped (rl^2, rl (s - sin s)) are below 0.07 u |s|.
// Horner in extended: every inner term is at most 1/20 of the coefficient it is added to
// times z, so the rounding errors of the inner steps shrink by a factor 0.031 each; with
// the coefficient's own rounding, Ps is within 2.13 u relative and Pc within 1.29 u
// relative (Pc's leading -1/2 is exact). Cosine: z Pc (|.| <= 0.309) within 3.3 u relative
// (1.02 u), the term rl s (<= 0.617 u) and the sum with it (0.31 u), the remainder and the
// cross term (0.13 u), then the final rounding of 1 + W (u |C|): with |cos s| >= 0.7071 in
// all 3.06 u |cos s|. Sine: s z Ps (|.| <= 0.103 |s|) within 5.13 u relative (0.53 u |s|),
// its sum with rl C (0.103 u |s|), the remainder (0.003 u |s|), then the final rounding of
// s + [..] (u |S|): with |sin s| >= 0.9 |s| in all 1.72 u |sin s|. The quadrant's sign
// changes and swaps are exact.
inline bool FastSinCos(Extended beta, TSinCos &sc) {
    if (!std::isless(std::fabs(beta), MaxBearing))
        return false;
    const Extended shifted = beta * TwoOverPi + RoundToInteger;
    const Extended kf = shifted - RoundToInteger;
    const Extended y = beta - kf * HalfPi1;
    const Extended p2 = kf * HalfPi2;
    const Extended s = y - p2;
    const Extended b2 = s - y;
    const Extended e = (y - (s - b2)) + (-p2 - b2);
    const Extended rl = e - kf * HalfPi3;
    if (!(std::fabs(s) >= MinReduced))
        return false;
    const Extended z = s * s;
    Extended pc = InvFact18;
    pc = -InvFact16 + z * pc;
    pc = InvFact14 + z * pc;
    pc = -InvFact12 + z * pc;
    pc = InvFact10 + z * pc;
    pc = -InvFact8 + z * pc;
    pc = InvFact6 + z * pc;
    pc = -InvFact4 + z * pc;
    pc = InvFact2 + z * pc;
    Extended ps = -InvFact19;
    ps = InvFact17 + z * ps;
    ps = -InvFact15 + z * ps;
    ps = InvFact13 + z * ps;
    ps = -InvFact11 + z * ps;
    ps = InvFact9 + z * ps;
    ps = -InvFact7 + z * ps;
    ps = InvFact5 + z * ps;
    ps = -InvFact3 + z * ps;
    // pc above is -Pc: 1/2 - z/4! + ..., so the cosine is 1 - [z pc + rl s].
    const Extended c = 1 - (z * pc + rl * s);
    const Extended sn = s + ((s * z) * ps + rl * c);
    // The quadrant k mod 4, read from the mantissa of 1.5 * 2^63 + k (whose last bit is
    // worth 1): converting kf to an integer would switch the x87 rounding mode, which
    // costs more than the whole polynomial. The selection is by index, without branches
    // (the quadrants of a contour's points follow no pattern a predictor could learn).
    std::uint64_t mantissa = 0;
    std::memcpy(&mantissa, &shifted, sizeof mantissa);
    const unsigned q = static_cast<unsigned>(mantissa) & 3;
    const Extended v[2] = {sn, c};
    static constexpr Extended sinSign[4] = {1, 1, -1, -1};
    static constexpr Extended cosSign[4] = {1, -1, -1, 1};
    sc.sin = v[q & 1] * sinSign[q];
    sc.cos = v[(q & 1) ^ 1] * cosSign[q];
    return true;
}

// Equal bits: an interval of products around zero (a radius of a few units in the last
// place of the smallest double) can round to -0 at one end and +0 at the other.
inline bool SameDouble(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// double(fl(radius * v)) when the screening proves it equal to double(fl(radius * L));
// false when the product lies too near a rounding boundary of the doubles.
inline bool ScreenedProduct(double radius, Extended v, double &out) {
    const Extended p = radius * v;
    const Extended delta = std::fabs(p) * ScreenWidth;
    const double lo = static_cast<double>(p - delta);
    const double hi = static_cast<double>(p + delta);
    out = lo;
    return SameDouble(lo, hi);
}

double LibrarySinProduct(double radius, Extended betaRad);
double LibraryCosProduct(double radius, Extended betaRad);

} // namespace displacement

// The displacement, equal bit for bit to LibraryDisplacement for every argument.
inline TDisplacement PlacedDisplacement(double radius, Extended betaRad) {
    using namespace displacement;
    TSinCos sc;
    if (!std::isless(std::fabs(radius), MaxRadius) || !FastSinCos(betaRad, sc))
        return LibraryDisplacement(radius, betaRad);
    TDisplacement d;
    if (!ScreenedProduct(radius, sc.sin, d.dx))
        d.dx = LibrarySinProduct(radius, betaRad);
    if (!ScreenedProduct(radius, sc.cos, d.dy))
        d.dy = LibraryCosProduct(radius, betaRad);
    return d;
}

namespace displacement {
// The products that a whole contour's screening (ContourRotation.h) left unsure, by
// PlacedDisplacement's route.
TDisplacement RetryDisplacement(double radius, Extended betaRad, TDisplacement d, bool redoX,
                                bool redoY);
} // namespace displacement

} // namespace navorel
