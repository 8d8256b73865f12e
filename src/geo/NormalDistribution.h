#pragma once
// The normal distribution, by the rational approximation 26.2.17 of Abramowitz and
// Stegun (absolute error below 7.5e-8), and the sign function.

#include "state/Numeric.h"

namespace navorel {

Extended Sign(Extended x);
Extended NormalDensity(Extended x);
// x >= 0; otherwise throws RunError("Value must be Non-Negative").
Extended NormalCdf(Extended x);
Extended NormalProbability(Extended mean, Extended sd, Extended x);

} // namespace navorel
