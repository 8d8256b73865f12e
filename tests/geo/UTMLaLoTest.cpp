#include "geo/UTMLaLo.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

namespace navorel {
namespace {

struct UtmResult {
    Extended Northing = 0;
    Extended Easting = 0;
    std::uint8_t Zone = 0;
    char Letter = 0;
};

UtmResult Convert(std::uint8_t ellipsoid, Extended latitude, Extended longitude) {
    UtmResult r;
    LatLonToUTM(ellipsoid, latitude, longitude, r.Northing, r.Easting, r.Zone, r.Letter);
    return r;
}

// The reference projection with the UTM scale and false origins, on an ellipsoid row's own
// radii.
struct ReferenceUtm {
    explicit ReferenceUtm(int row)
        : Projection(static_cast<double>(EllipsoidTable[row].EquatorialRadius),
                     static_cast<double>(
                         (EllipsoidTable[row].EquatorialRadius - EllipsoidTable[row].PolarRadius) /
                         EllipsoidTable[row].EquatorialRadius),
                     0.9996) {}

    void Forward(double centralMeridianDeg, double latDeg, double lonDeg, double &northing,
                 double &easting) const {
        double gamma, k;
        Projection.Forward(centralMeridianDeg, latDeg, lonDeg, easting, northing, gamma, k);
        easting += 500000;
        if (latDeg < 0) {
            northing += 10000000;
        }
    }

    GeographicLib::TransverseMercator Projection;
};

TEST(EllipsoidTable, HoldsEveryRowAsListed) {
    struct Row {
        const char *Name;
        long double A, B;
    };
    const Row expected[EllipsoidCount] = {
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
    for (int i = 0; i < EllipsoidCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(EllipsoidTable[i].Name), expected[i].Name);
        EXPECT_EQ(EllipsoidTable[i].EquatorialRadius, expected[i].A);
        EXPECT_EQ(EllipsoidTable[i].PolarRadius, expected[i].B);
    }
    EXPECT_EQ(WGS84, 22);
}

TEST(LatLonToUTM, WorkedPositions) {
    struct Case {
        const char *Name;
        Extended Lat, Lon;
        Extended Northing, Easting;
        int Zone;
        char Letter;
    };
    const Case cases[] = {
        {"on the equator and the central meridian", 0, 3, 0, 500000, 31, 'M'},
        {"west of the central meridian of zone 33", 55.5L, 13.8L, 6151087.45L, 424197.26L, 33, 'U'},
        {"one degree east of 9 E", 55.5L, 10, 6150887.54L, 563169.46L, 32, 'U'},
        {"one degree east of 15 E, as far as from 9 E", 55.5L, 16, 6150887.54L, 563169.46L, 33,
         'U'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const UtmResult r = Convert(WGS84, c.Lat, c.Lon);
        EXPECT_NEAR(static_cast<double>(r.Northing), static_cast<double>(c.Northing), 0.005);
        EXPECT_NEAR(static_cast<double>(r.Easting), static_cast<double>(c.Easting), 0.005);
        EXPECT_EQ(r.Zone, c.Zone);
        EXPECT_EQ(r.Letter, c.Letter);
    }
    // A = 0 on the central meridian, and the equator gets no false northing.
    const UtmResult origin = Convert(WGS84, 0, 3);
    EXPECT_EQ(origin.Easting, 500000);
    EXPECT_EQ(origin.Northing, 0);
}

TEST(LatLonToUTM, FalseNorthingSouthOfTheEquator) {
    ReferenceUtm reference(WGS84);
    double northing, easting;
    reference.Forward(3, -0.5, 4, northing, easting);
    const UtmResult r = Convert(WGS84, -0.5L, 4);
    EXPECT_GT(r.Northing, 9900000);
    EXPECT_NEAR(static_cast<double>(r.Northing), northing, 0.001);
    EXPECT_EQ(r.Letter, 'M');
}

// Each longitude is projected about the central meridian its rule names; the easting at
// 50 N identifies that meridian beyond doubt (neighbouring zones differ by hundreds of
// kilometres). The zone number follows its own rule, so at -6 the two disagree.
TEST(LatLonToUTM, CentralMeridianAndZoneOfEachLongitude) {
    struct Case {
        Extended Lon;
        double CentralMeridian;
        int Zone;
    };
    const Case cases[] = {
        {-10, -9, 29},
        {-7, -9, 29},
        {-6, -9, 30},
        {-4, -3, 30},
        {-1, -3, 30},
        {0, -3, 31},
        {2, 3, 31},
        {4, 3, 31},
        {6, 9, 32},
        {10, 9, 32},
        {13.8L, 15, 33},
        {16, 15, 33},
        // Further out, both sides of the antimeridian and the edges there.
        {-180, -183, 1},
        {-179, -177, 1},
        {-174, -177, 2},
        {-12, -15, 29},
        {12, 15, 33},
        {177, 177, 60},
        {179.5L, 177, 60},
    };
    ReferenceUtm reference(WGS84);
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Lon));
        double northing, easting;
        reference.Forward(c.CentralMeridian, 50, static_cast<double>(c.Lon), northing, easting);
        const UtmResult r = Convert(WGS84, 50, c.Lon);
        EXPECT_NEAR(static_cast<double>(r.Easting), easting, 0.001);
        EXPECT_NEAR(static_cast<double>(r.Northing), northing, 0.001);
        EXPECT_EQ(r.Zone, c.Zone);
    }
}

TEST(UTMBandLetter, BandsIncludeTheirUpperBound) {
    struct Case {
        Extended Lat;
        char Letter;
    };
    const Case cases[] = {
        {84, 'X'},
        {84.0001L, 'Z'},
        {72.0001L, 'X'},
        {72, 'W'},
        {0, 'M'},
        {1e-9L, 'N'},
        {-8, 'L'},
        {-7.9999L, 'M'},
        {-79.9999L, 'C'},
        {-80, 'Z'},
        {-90, 'Z'},
        {90, 'Z'},
        {std::numeric_limits<Extended>::quiet_NaN(), 'Z'},
        {std::numeric_limits<Extended>::infinity(), 'Z'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Lat));
        EXPECT_EQ(UTMBandLetter(c.Lat), c.Letter);
    }
    // Every 8-degree band from 80 S to 72 N, at its upper bound and just above its lower one.
    const std::string letters = "CDEFGHJKLMNPQRSTUVW";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const Extended lower = -80 + 8 * static_cast<Extended>(i);
        SCOPED_TRACE(letters[i]);
        EXPECT_EQ(UTMBandLetter(lower + 8), letters[i]);
        EXPECT_EQ(UTMBandLetter(lower + 1e-6L), letters[i]);
    }
}

// Agreement of the series with the reference projection within 3 degrees of the central
// meridian from 80 S to 84 N, on three zones either side of Greenwich. The reference is
// accurate to nanometres there, so the differences are the series' own error. Measured
// on this grid: northing 0.96 mm at most (the meridian arc's series ends at e^6; the error
// grows from nothing at the equator to its largest near 70 degrees), easting 0.10 mm at
// most (largest on the equator at the zone edges).
TEST(LatLonToUTM, AgreesWithReferenceProjectionWithinAZone) {
    ReferenceUtm reference(WGS84);
    double maxNorthingError = 0;
    double maxEastingError = 0;
    int positions = 0;
    for (const double centralMeridian : {-105.0, 3.0, 141.0}) {
        for (int latStep = 0; latStep <= 656; ++latStep) {
            const double lat = -80 + 0.25 * latStep;
            for (int lonStep = -6; lonStep <= 6; ++lonStep) {
                // Off the zone edges, which the edge tests cover.
                const double lon = centralMeridian + 0.4998 * lonStep;
                double northing, easting;
                reference.Forward(centralMeridian, lat, lon, northing, easting);
                const UtmResult r = Convert(WGS84, lat, lon);
                maxNorthingError = std::max(maxNorthingError,
                                            std::fabs(static_cast<double>(r.Northing) - northing));
                maxEastingError =
                    std::max(maxEastingError, std::fabs(static_cast<double>(r.Easting) - easting));
                ++positions;
            }
        }
    }
    EXPECT_EQ(positions, 3 * 657 * 13);
    EXPECT_LT(maxNorthingError, 0.0010);
    EXPECT_LT(maxEastingError, 0.00011);
}

// Each row's eccentricity comes from its own two radii. Measured: at most 1.02 mm over
// all 23 rows (the same truncation of the meridian arc, a little larger on the flatter
// ellipsoids).
TEST(LatLonToUTM, EveryEllipsoidAgreesWithReference) {
    for (int row = 0; row < EllipsoidCount; ++row) {
        SCOPED_TRACE(EllipsoidTable[row].Name);
        ReferenceUtm reference(row);
        double maxError = 0;
        for (int latStep = 0; latStep <= 41; ++latStep) {
            const double lat = -80 + 4 * latStep;
            for (const double offset : {-2.9, -1.3, 0.0, 0.7, 2.9}) {
                double northing, easting;
                reference.Forward(21, lat, 21 + offset, northing, easting);
                const UtmResult r = Convert(static_cast<std::uint8_t>(row), lat, 21 + offset);
                maxError = std::max(maxError, std::hypot(static_cast<double>(r.Northing) - northing,
                                                         static_cast<double>(r.Easting) - easting));
            }
        }
        EXPECT_LT(maxError, 0.0011);
    }
}

// A longitude beyond any integer, or not a number, has no zone: the conversion must not
// truncate it blindly (undefined behaviour) but give zone 0 and flag the invalid operation
// for the run's floating-point check.
TEST(LatLonToUTM, UnrepresentableZoneIsFlaggedNotTruncated) {
    for (const Extended lon : {std::numeric_limits<Extended>::quiet_NaN(), 1e300L, -1e300L}) {
        SCOPED_TRACE(static_cast<double>(lon));
        std::feclearexcept(FE_ALL_EXCEPT);
        const UtmResult r = Convert(WGS84, 50, lon);
        EXPECT_EQ(r.Zone, 0);
        EXPECT_TRUE(std::fetestexcept(FE_INVALID));
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    // The zone counter is 8 bits wide and wraps as the cell does: 1e6 degrees east is
    // step 166696 past 180 W, zone 166697 mod 256.
    EXPECT_EQ(Convert(WGS84, 50, 1e6L).Zone, 166697 % 256);
}

// A track that runs beyond its zone's edge stays in that zone's grid: the conversion in a
// given zone matches the reference with that zone's central meridian, within the stated
// accuracy up to 3 degrees from it and 0.1 m at 4.5 degrees.
TEST(LatLonToUTMZone, ProjectsIntoTheGivenZone) {
    const ReferenceUtm reference(WGS84);
    struct Case {
        double Lat, Lon;
        std::uint8_t Zone;
        double Tolerance;
    } cases[] = {{54.2, 10.7, 32, 0.001},
                 {54.2, 12.4, 32, 0.1},
                 {-33.9, 18.6, 33, 0.001},
                 {-33.9, 13.6, 33, 0.1}};
    for (const Case &c : cases) {
        Extended north, east;
        LatLonToUTMZone(WGS84, c.Lat, c.Lon, c.Zone, north, east);
        double refNorth, refEast;
        reference.Forward(6.0 * c.Zone - 183, c.Lat, c.Lon, refNorth, refEast);
        EXPECT_NEAR(static_cast<double>(north), refNorth, c.Tolerance) << c.Lat << " " << c.Lon;
        EXPECT_NEAR(static_cast<double>(east), refEast, c.Tolerance) << c.Lat << " " << c.Lon;
    }
    // In the zone a longitude falls in, it is the plain conversion.
    const UtmResult plain = Convert(WGS84, 54.2, 10.7);
    Extended north, east;
    LatLonToUTMZone(WGS84, 54.2, 10.7, UTMZoneOf(10.7), north, east);
    EXPECT_EQ(plain.Zone, 32);
    EXPECT_EQ(north, plain.Northing);
    EXPECT_EQ(east, plain.Easting);
}

} // namespace
} // namespace navorel
