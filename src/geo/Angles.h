#pragma once
// The angle constants of the computation, in extended precision: each is the extended
// value nearest the exact one (pi to 64 bits; the quotients rounded once).

#include "state/Numeric.h"

namespace navorel {

inline constexpr Extended Pi = 3.14159265358979323846264338327950288L;
inline constexpr Extended HalfPi = Pi / 2;
inline constexpr Extended ThreeHalvesPi = 3 * Pi / 2;
inline constexpr Extended TwoPi = 2 * Pi;
inline constexpr Extended DegToRad = Pi / 180; // radians per degree
inline constexpr Extended RadToDeg = 180 / Pi; // degrees per radian

} // namespace navorel
