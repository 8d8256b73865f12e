#pragma once
// Meridian convergence of the UTM grid.
//
// A true heading (a gyro compass, or the rhumb-line course between two geographic
// antennas) is measured from true north; the contour is placed in the grid, whose north
// differs from true north by the meridian convergence gamma: the bearing of grid north
// clockwise from true north, positive east of the central meridian in the northern
// hemisphere (about 2.43 degrees at 54 N, 3 degrees east of it). The grid heading is the
// true heading minus gamma.
//
// Method: Krueger's series for the transverse Mercator projection in the third flattening
// n to order n^6 (Karney, "Transverse Mercator with an accuracy of a few nanometers",
// J. Geodesy 85, 2011, eqs. 7-13 and 35), on the WGS 84 ellipsoid of the grid conversion.
// Within the zone the convergence agrees with an exact projection to better than 1e-9
// degrees. The scale on the central meridian does not enter.

#include "state/Numeric.h"

namespace navorel {

// The convergence in degrees at a latitude and longitude (degrees) for a transverse
// Mercator grid with the given central meridian (degrees).
Extended MeridianConvergenceDeg(Extended latitudeDeg, Extended longitudeDeg,
                                Extended centralMeridianDeg);

// The central meridian of the zone in which the grid conversion places a longitude: the
// standard 6-degree zones, a boundary meridian going with the zone away from Greenwich
// (so 0 goes with -3, 6 with 9, -6 with -9).
Extended GridCentralMeridianDeg(Extended longitudeDeg);

// The convergence of the grid that the trial positions are converted into.
Extended GridConvergenceDeg(Extended latitudeDeg, Extended longitudeDeg);

} // namespace navorel
