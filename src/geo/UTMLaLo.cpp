#include "geo/UTMLaLo.h"

#include "geo/Angles.h"

#include <cfenv>
#include <cmath>

namespace navorel {

const TEllipsoid EllipsoidTable[EllipsoidCount] = {
    {"Airy", 6377563, 6356257},
    {"Australian National", 6378160, 6356775},
    {"Bessel 1841", 6377397, 6356079},
    {"Bessel 1841 (Nambia) ", 6377484, 6356166},
    {"Clarke 1866", 6378206, 6356583},
    {"Clarke 1880", 6378249, 6356515},
    {"Everest", 6377276, 6356075},
    {"Fischer 1960(Mercury)", 6378166, 6356784},
    {"Fischer 1968", 6378150, 6356768},
    {"GRS 1967", 6378160, 6356775},
    {"GRS 1980", 6378137, 6356752},
    {"Helmert 1906", 6378200, 6356818},
    {"Hough", 6378270, 6356794},
    {"International", 6378388, 6356912},
    {"Krassovsky", 6378245, 6356863},
    {"Modified Airy", 6377340, 6356034},
    {"Modified Everest", 6377304, 6356103},
    {"Modified Fischer 1960", 6378155, 6356773},
    {"South American 1969", 6378160, 6356775},
    {"WGS 60", 6378165, 6356783},
    {"WGS 66", 6378145, 6356760},
    {"WGS 72", 6378135, 6356751},
    {"WGS 84", 6378137, 6356752.3142L},
};

namespace {

constexpr Extended ScaleOnCentralMeridian = 0.9996L; // k0 of the UTM grid
constexpr Extended FalseEasting = 500000;
constexpr Extended FalseNorthingSouth = 10000000;

// Central meridian (degrees) of the standard 6-degree zone of a longitude. Either side of
// Greenwich the two zones are named directly; further out the zone follows from the number
// of whole 6-degree steps, which counts toward zero, so a western edge meridian (-6, -12,
// ...) goes with the zone to its west and an eastern one (6, 12, ...) with the zone to its
// east.
Extended CentralMeridianDeg(Extended longitudeDeg) {
    if (longitudeDeg > -6 && longitudeDeg <= 0) {
        return -3;
    }
    if (longitudeDeg > 0 && longitudeDeg < 6) {
        return 3;
    }
    const Extended steps = std::trunc(longitudeDeg / 6);
    return steps > 0 ? 6 * steps + 3 : 6 * steps - 3;
}

// Zone number: whole 6-degree steps east of 180 W plus one, kept in 8 bits as the zone
// cell is. A value beyond any integer (or not a number) cannot be truncated: it gives 0
// and raises the invalid-operation flag, as the processor's conversion does.
std::uint8_t ZoneNumber(Extended longitudeDeg) {
    const Extended steps = std::trunc((longitudeDeg + 180) / 6);
    constexpr Extended IntegerLimit = 9223372036854775808.0L; // 2^63
    if (!(steps > -IntegerLimit && steps < IntegerLimit)) {
        std::feraiseexcept(FE_INVALID);
        return 0;
    }
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(steps) + 1);
}

} // namespace

namespace {

// Snyder's series for the ellipsoidal transverse Mercator projection (Map Projections: A
// Working Manual, USGS Professional Paper 1395, 1987), scaled by 0.9996 on the central
// meridian, with false easting 500000 m and, south of the equator, false northing
// 10000000 m. Every intermediate is extended.
void TransverseMercator(std::uint8_t ellipsoid, Extended latitude, Extended longitude,
                        Extended centralMeridianDeg, Extended &northing, Extended &easting) {
    const Extended a = EllipsoidTable[ellipsoid].EquatorialRadius;
    const Extended b = EllipsoidTable[ellipsoid].PolarRadius;
    const Extended e2 = (a * a - b * b) / (a * a);
    const Extended e4 = e2 * e2;
    const Extended e6 = e4 * e2;
    const Extended ep2 = e2 / (1 - e2);

    const Extended phi = latitude * DegToRad;
    const Extended lambda = longitude * DegToRad;
    const Extended lambda0 = centralMeridianDeg * DegToRad;

    const Extended sinPhi = std::sin(phi);
    const Extended cosPhi = std::cos(phi);
    const Extended tanPhi = std::tan(phi);
    const Extended N = a / std::sqrt(1 - e2 * sinPhi * sinPhi);
    const Extended T = tanPhi * tanPhi;
    const Extended C = ep2 * cosPhi * cosPhi;
    const Extended A = cosPhi * (lambda - lambda0);

    const Extended M = a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                            (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
                            (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) -
                            (35 * e6 / 3072) * std::sin(6 * phi));

    easting = ScaleOnCentralMeridian * N *
                  (A + (1 - T + C) * A * A * A / 6 +
                   (5 - 18 * T + T * T + 72 * C - 58 * ep2) * A * A * A * A * A / 120) +
              FalseEasting;
    northing =
        ScaleOnCentralMeridian *
        (M + N * tanPhi *
                 (A * A / 2 + (5 - T + 9 * C + 4 * C * C) * A * A * A * A / 24 +
                  (61 - 58 * T + T * T + 600 * C - 330 * ep2) * A * A * A * A * A * A / 720));
    if (latitude < 0) {
        northing = northing + FalseNorthingSouth;
    }
}

} // namespace

void LatLonToUTM(std::uint8_t ellipsoid, Extended latitude, Extended longitude, Extended &northing,
                 Extended &easting, std::uint8_t &zone, char &letter) {
    zone = ZoneNumber(longitude);
    letter = UTMBandLetter(latitude);
    TransverseMercator(ellipsoid, latitude, longitude, CentralMeridianDeg(longitude), northing,
                       easting);
}

void LatLonToUTMZone(std::uint8_t ellipsoid, Extended latitude, Extended longitude,
                     std::uint8_t zone, Extended &northing, Extended &easting) {
    TransverseMercator(ellipsoid, latitude, longitude, ZoneCentralMeridianDeg(zone), northing,
                       easting);
}

Extended ZoneCentralMeridianDeg(std::uint8_t zone) { return 6 * Extended(zone) - 183; }

std::uint8_t UTMZoneOf(Extended longitude) { return ZoneNumber(longitude); }

char UTMBandLetter(Extended latitude) {
    // Lower bound (excluded) of each band from north to south; the upper bound is included.
    struct Band {
        Extended LowerDeg;
        char Letter;
    };
    static constexpr Band Bands[] = {
        {72, 'X'},  {64, 'W'},  {56, 'V'},  {48, 'U'},  {40, 'T'},  {32, 'S'},  {24, 'R'},
        {16, 'Q'},  {8, 'P'},   {0, 'N'},   {-8, 'M'},  {-16, 'L'}, {-24, 'K'}, {-32, 'J'},
        {-40, 'H'}, {-48, 'G'}, {-56, 'F'}, {-64, 'E'}, {-72, 'D'}, {-80, 'C'},
    };
    if (!(latitude <= 84)) { // north of band X, or not a number
        return 'Z';
    }
    for (const Band &band : Bands) {
        if (latitude > band.LowerDeg) {
            return band.Letter;
        }
    }
    return 'Z';
}

} // namespace navorel
