/*
 * Standardises a value to z and evaluates the upper half of the curve as 1 minus density times a
 * fifth-degree polynomial; negative z is mirrored first.
 */
#include "geo/NormalDistribution.h"

#include "geo/Angles.h"
#include "state/RunError.h"

#include <cmath>

namespace navorel {

namespace {

// Abramowitz and Stegun, Handbook of Mathematical Functions, 26.2.17.
constexpr Extended P = 0.2316419L;
constexpr Extended B[5] = {0.319381530L, -0.356563782L, 1.781477937L, -1.821255978L, 1.330274429L};

} // namespace

// Zero gives 1, and a NaN gives -1.
Extended Sign(Extended x) { return x >= 0 ? 1 : -1; }

Extended NormalDensity(Extended x) { return std::exp(-(x * x) / 2) / std::sqrt(2 * Pi); }

Extended NormalCdf(Extended x) {
    // Negated so that a NaN throws too.
    if (!(x >= 0)) {
        throw RunError("Value must be Non-Negative");
    }
    const Extended t = 1 / (1 + P * x);
    const Extended t2 = t * t;
    const Extended t3 = t2 * t;
    const Extended t4 = t3 * t;
    const Extended t5 = t4 * t;
    const Extended poly = B[0] * t + B[1] * t2 + B[2] * t3 + B[3] * t4 + B[4] * t5;
    // At x = 0, t is 1 and poly about 1.2533, giving about 0.5.
    return 1 - NormalDensity(x) * poly;
}

Extended NormalProbability(Extended mean, Extended sd, Extended x) {
    // A zero, negative or NaN sd gives 1 whatever x is.
    if (!(sd > 0)) {
        return 1;
    }
    const Extended z = (x - mean) / sd;
    if (z >= 0) {
        return NormalCdf(z);
    }
    // The lower tail by symmetry, since the approximation holds for non-negative arguments.
    return 1 - NormalCdf((mean - x) / sd);
}

} // namespace navorel
