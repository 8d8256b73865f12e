#pragma once
// Placing a whole contour at one record as a rotation, in double-double arithmetic, four
// points at a time where the processor has AVX2 and FMA.
//
// Every displacement equals LibraryDisplacement's, double(radius * sinl(beta)) and
// double(radius * cosl(beta)), bit for bit: the value computed here is the true product
// radius * sin(beta) within a proven bound, and a displacement is taken only when every
// value within that bound and the library's own error rounds to the same double; the
// others go to the point-by-point route of Displacement.h, whose screening in turn ends in
// the library itself. The argument is written out below and beside each step.
//
// Notation: u = 2^-64 (the unit roundoff of the extended format), v = 2^-53 (that of
// double); fl() rounds to nearest double; H the record's heading and N its north
// orientation (degrees), a and r a contour point's angle (degrees) and radius (metres), D
// the extended radians per degree; the bearing the library is given is the extended
// beta = fl64(fl64(fl64(H - a) + N) * D).
//
// Decomposition. Per record a turn h, per point a turn A, both doubles on the grid of
// 2^-41 rad, with h near (H + N) pi/180 and A near -a pi/180, and
//   beta = h + A + c,   r sin beta = r sin(h + A) cos c + r cos(h + A) sin c,
//   r sin(h + A) = sin h (r cos A) + cos h (r sin A) = X,
//   r cos(h + A) = cos h (r cos A) - sin h (r sin A) = Y,
// so r sin beta = X + c Y - (1 - cos c) X + (sin c - c) Y, and r cos beta likewise with
// X and Y exchanged and c negated. sin h and cos h (once per record) and r cos A, r sin A
// (once per contour) are double-double values (DoubleDoubleSinCos); the products with them
// are formed by error-free transformations: the product's rounding error by a fused
// multiply-add or by Dekker's splitting (the same exact error), sums by Knuth's two-sum.
// The four-point route fuses the small products with their sums, the one-point route
// rounds each; the bounds below hold for both, so both give the library's doubles.
//
// Sizes. The record is taken when |fl64(fl64(H + N) D)| < 900, the point when |a| < 360
// and 2^-500 <= |r| < 2^500. Then |beta| < 907; three roundings of at most u times
// |H - a| <= 84700, |H - a + N| <= 51930 (degrees) and |beta| (radians), and the error u D
// of D, leave beta within 4200 u < 2^-52 of (H - a + N) pi/180. h = G(fl(fl64(fl64(H + N)
// D))) is within 2700 u + 2^-44 + 2^-42 of (H + N) pi/180, with G the rounding to the
// grid; A = G(fl(-fl64(a D))) within 2^-50 + 2^-42 of -a pi/180. So |c| < 2^-40.8.
// w = h + A is a multiple of 2^-41 below 2^11 in magnitude: 52 bits, exact. c is taken as
// fl(fl64(beta - w)): for |beta| >= 2^-22 the difference is a multiple of 2^-85 below
// 2^-40.8, 45 bits, exact in both formats; for a smaller bearing the two roundings cost
// less than 2^-93.8. So c is within 2^-93.8 of its value.
//
// Error of X. sin h, cos h within 2^-98 each, r cos A, r sin A within 2^-97.9 |r| each
// (DoubleDoubleSinCos, and the product with r within 2^-104 |r|): the exact products of
// the double-double values are within 2^-95.9 |r| of X (|sin h| |cos A| + |cos h| |sin A|
// <= 1 by Cauchy-Schwarz). Of the products of the parts, hi * hi is exact (p + e, two
// terms), hi * lo and lo * hi are rounded, lo * lo (below 2^-105 |r|) is dropped; the sum of
// the two high products is exact (Xh + Xe), and the small terms, each below 2^-52 |r|, sum
// to Xl with rounding errors below 2^-99.6 |r| (whether a product and its sum are rounded
// once, fused, or twice). So |Xh + Xl - X| <= 2^-95.5 |r|, and
// |Xl| <= 2^-50 |r|; the same for Y.
//
// The displacement. lx = Xl + c Yh (rounded once or twice), |lx| < 2^-39.9 |r|, with
// rounding errors below 2^-92 |r|; c Yl (below 2^-90 |r|), (1 - cos c) X (below c^2/2 |r|
// < 2^-81.6 |r|) and (sin c - c) Y are dropped, and c's error costs 2^-93.7 |r|. In all
//   |Xh + lx - r sin beta| <= 2^-80.9 |r| = E,
// and the same for Yh + ly with ly = Yl - c Xh and r cos beta.
//
// Screening. The library's product P = fl64(r L), L = sinl(beta), is within 8 u |sin beta|
// of the sine (the assumption of Displacement.h: 4 ulps) and one extended rounding of r L:
// |P - r sin beta| <= (9 u + 8 u^2) |r sin beta|, and |r sin beta| <= |Xh| + 2^-39.8 |r|.
// So P lies within B = (9 u + 8 u^2) |Xh| + (2^-80.9 + 2^-100) |r| of Xh + lx. The width
// delta = |Xh| K + W (rounded once or twice), K = 9.5 u and W = 2^-78 |r| (exact: a power
// of two), is at least 9.49 u |Xh| + 0.99 W, more than B and the rounding of fl(lx -+
// delta) (below 2^-92.8 |r|). The ends x1 = fl(Xh + fl(lx - delta)) and x2 = fl(Xh +
// fl(lx + delta)) are the doubles of two real numbers on either side of P; rounding to
// nearest (ties to even) is monotone, so when x1 and x2 are the same double, P rounds to
// it: double(P) = x1. A product on or next to a midpoint between two doubles cannot pass,
// since its two ends round apart. Zeros: delta >= 2^-78 |r| >= 2^-578 keeps the ends from
// both rounding to zero, so equal ends are a nonzero double of the product's sign; the
// ends are compared bit for bit.
//
// A point outside the sizes above is marked unsure (W is infinite for it; an infinite
// width gives ends -inf and +inf without raising a flag), a record outside them is placed
// point by point. For the points taken no step raises more than inexact: every operand is
// finite and far from overflow, and no exact error term underflows (the factors are zero
// or above 2^-600).

#include "area/Displacement.h"
#include "state/Numeric.h"
#include "state/Variables_graph.h"

#include <cstddef>
#include <cstdint>

namespace navorel {

namespace rotation {

// A value hi + lo (the exact sum), |lo| <= v |hi|.
struct TDoubleDouble {
    double hi, lo;
};

struct TDoubleDoubleSinCos {
    TDoubleDouble sin, cos;
};

// Sine and cosine of a double |x| < 1024, each within 2^-98 (absolute); see
// ContourRotation.cpp for the argument.
TDoubleDoubleSinCos DoubleDoubleSinCos(double x);

// The nearest multiple of 2^-41 to x, |x| < 1024: fl(x + 3072) has its last bit worth
// 2^-41 (it lies in [2048, 4096)), and the subtraction is exact.
inline double OnGrid(double x) {
    constexpr double shift = 3072;
    return (x + shift) - shift;
}

inline constexpr Extended MaxRecordTurn = 900;
inline constexpr double MaxPointAngle = 360;
inline constexpr double MinRadius = 0x1p-500;
inline constexpr double MaxRadius = 0x1p500;
// delta = |Xh| K + W, K = 9.5 u, W = WidthPerMetre |r|.
inline constexpr double ProductWidth = 19 * 0x1p-65;
inline constexpr double WidthPerMetre = 0x1p-78;

// The per-point part of a contour, kept per thread and made again for a point whose angle
// or radius changed (compared bit for bit). Arrays of one kind each, for loads of four.
struct TRotatedContour {
    static constexpr std::size_t Capacity = (MaxDensePoints + 3) / 4 * 4;
    alignas(32) double turn[Capacity];  // A (rad)
    alignas(32) double cosHi[Capacity]; // r cos A
    alignas(32) double cosLo[Capacity];
    alignas(32) double sinHi[Capacity]; // r sin A
    alignas(32) double sinLo[Capacity];
    alignas(32) double width[Capacity]; // W; infinite for a point not taken
    alignas(32) double angle[Capacity]; // a for the bearing; 0 for a point not taken
    double keyAngle[Capacity], keyRadius[Capacity];
    bool taken[Capacity];
    TContourPoint points[Capacity]; // the points of the last call
    std::size_t filled;             // entries 0 .. filled - 1 are made
};

// The record's part.
struct TRecordRotation {
    double turn; // h (rad)
    TDoubleDoubleSinCos sc;
    bool ok;
};

// Brings entries 0 .. n - 1 up to date with the contour points.
void UpdateRotatedContour(TRotatedContour &contour, const TContourPoint *points, std::size_t n);

TRecordRotation RecordRotation(Extended heading, std::int16_t northOrientation);

// The candidate displacements of points 0 .. n - 1 from the residues c of their bearings,
// and per group of four points a mask of the unsure ones: bit j for dx of point 4g + j,
// bit 4 + j for its dy. The vector route takes the groups of four and leaves the last
// n mod 4 points to the caller.
void RotateContourScalar(const TRotatedContour &contour, const TRecordRotation &record,
                         const double *c, std::size_t n, double *dx, double *dy,
                         std::uint8_t *unsure);
void RotateContourAvx2(const TRotatedContour &contour, const TRecordRotation &record,
                       const double *c, std::size_t n, double *dx, double *dy,
                       std::uint8_t *unsure);
// Whether this processor has AVX2 and FMA (RotateContourAvx2 needs both).
bool HasAvx2Fma();

} // namespace rotation

// The displacements dx[i], dy[i] of points 0 .. n - 1 (n <= MaxDensePoints) of a contour at
// a record of the heading, each equal bit for bit to LibraryDisplacement's; by the vector
// route when asked for and the processor has it.
void RotatedDisplacements(const TContourPoint *points, std::size_t n, Extended heading,
                          std::int16_t northOrientation, double *dx, double *dy, bool vector);

// Points 0 .. n - 1 (n <= MaxDensePoints) of a contour placed at the record's position and
// heading, each equal bit for bit to PlacePoint's (in Passages.h).
void PlaceRotatedContour(const TContourPoint *points, std::size_t n, const TTrackRecord &record,
                         std::int16_t northOrientation, TPoint *placed);

} // namespace navorel
