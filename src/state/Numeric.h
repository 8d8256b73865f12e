#pragma once
// The number types of the computation, for headers that need no more of the run state.

#include <limits>

namespace navorel {

// Extended precision: the 80-bit x87 format, 64 mantissa bits.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "Extended must be the 80-bit format");

} // namespace navorel
