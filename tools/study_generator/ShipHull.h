// The example ship: a container ship of 200 m length and 30 m beam, its waterline
// contour in the ship frame (x ahead, y to port, metres) of its reference point, the
// starboard antenna of the position sensors on the bridge.

#pragma once

#include "Geometry.h"

#include <vector>

namespace navorel::study {

inline constexpr double ShipLengthM = 200.0;
inline constexpr double ShipBeamM = 30.0;

// The reference point (starboard antenna) relative to midship on the centre line,
// and the port antenna relative to the starboard antenna.
inline constexpr Point StarboardAntennaFromMidship{-60.0, -10.0};
inline constexpr Point PortAntennaFromStarboard{0.0, 20.0};

// The closed waterline outline (last point equals the first), starting at the stem and
// running aft along the port side, across the transom and forward along the starboard
// side, in the frame of the starboard antenna.
std::vector<Point> WaterlineContour();

// Points of the outline filled every 2 m along each edge and closed onto its first
// point, as the hull's dense contour is built from it.
int DenseContourCount(const std::vector<Point> &contour);

} // namespace navorel::study
