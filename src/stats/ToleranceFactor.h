#pragma once
// The two-sided tolerance factor of a normal sample, and the two distributions it rests
// on.
//
// For a sample of n values with mean m and standard deviation s (divisor n - 1), the
// interval m - k s .. m + k s contains at least the proportion P (the coverage) of a
// normal population with probability g (the confidence) when k is the factor of
// TwoSidedToleranceFactor(n, P, g). Method: the exact integral of Odeh (1978), in the
// form of Eberhardt, Mee and Reeve (1989),
//
//     g(k) = sqrt(2/pi) * integral over u >= 0 of exp(-u^2/2) Q(v r(u)^2 / k^2; v) du,
//
// with v = n - 1 degrees of freedom, Q(x; v) the upper tail of the chi-square
// distribution, and r(u) the half-width that solves Phi(u/sqrt(n) + r) - Phi(u/sqrt(n) - r)
// = P. The integral is taken by 16-point Gauss-Legendre quadrature on each unit interval of
// u in [0, 12] (the weight beyond is below 1e-31), r(u) by safeguarded Newton steps, and k
// by bisection of the increasing g(k) down to a relative width of 1e-15. The factor is
// good to about 1e-14 relative for 2 <= n <= 100000. The approximation of Howe (1969),
// k = sqrt(v (1 + 1/n) z^2 / chi2(v, 1 - g)), is not used: for n = 10, P = 0.90 it gives
// 2.838 where the exact factor is 2.856.
//
// Everything is computed in extended precision; arguments outside their domain give 0.

#include "state/Numeric.h"

namespace navorel {

// Phi(x), the standard normal distribution function, from the complementary error
// function of the C library (full extended precision, also far in the tails).
Extended StandardNormalCdf(Extended x);

// Q(x; v) = P(chi-square with v degrees of freedom > x), the regularised upper incomplete
// gamma function Q(v/2, x/2): its power series below x/2 < v/2 + 1, else its continued
// fraction (modified Lentz), as in Numerical Recipes 6.2. v > 0; x <= 0 gives 1.
Extended ChiSquareUpperTail(Extended x, Extended v);

// The confidence g(k) with which mean +- k sd of a sample of n contains the coverage P.
Extended ToleranceConfidence(int n, Extended coverage, Extended k);

// The factor k for n >= 2 and coverage and confidence strictly between 0 and 1; 0 for any
// other arguments.
Extended TwoSidedToleranceFactor(int n, Extended coverage, Extended confidence);

} // namespace navorel
