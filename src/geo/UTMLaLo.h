#pragma once
// Geographic to UTM grid conversion on a table of reference ellipsoids, by Snyder's series
// for the transverse Mercator projection. Within 3 degrees of the central meridian from
// 80 S to 84 N it agrees with an exact projection to 1 mm in northing (the meridian arc's
// series ends at e^6; the error is largest near 70 degrees) and 0.1 mm in easting.

#include "state/Numeric.h"

#include <cstdint>

namespace navorel {

struct TEllipsoid {
    const char *Name;
    Extended EquatorialRadius; // a, metres
    Extended PolarRadius;      // b, metres
};

inline constexpr int EllipsoidCount = 23;
inline constexpr std::uint8_t WGS84 = 22;

// Indexed from 0.
extern const TEllipsoid EllipsoidTable[EllipsoidCount];

// Latitude (positive north) and longitude (positive east) in decimal degrees to UTM
// northing and easting in metres, zone number and band letter.
void LatLonToUTM(std::uint8_t ellipsoid, Extended latitude, Extended longitude, Extended &northing,
                 Extended &easting, std::uint8_t &zone, char &letter);

char UTMBandLetter(Extended latitude);

// The zone number that LatLonToUTM gives a longitude, and the central meridian (degrees) of
// a zone from 1 to 60.
std::uint8_t UTMZoneOf(Extended longitude);
Extended ZoneCentralMeridianDeg(std::uint8_t zone);

// The same projection in a given zone, for positions that lie beyond its edge (a track
// that crosses the zone boundary stays in the grid of the zone it is measured in). The
// stated accuracy holds within 3 degrees of the zone's central meridian and falls off
// beyond it (about 0.1 m at 4.5 degrees).
void LatLonToUTMZone(std::uint8_t ellipsoid, Extended latitude, Extended longitude,
                     std::uint8_t zone, Extended &northing, Extended &easting);

} // namespace navorel
