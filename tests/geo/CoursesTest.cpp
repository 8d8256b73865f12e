#include "geo/Courses.h"
#include "state/Variables_graph.h"

#include <GeographicLib/Rhumb.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace navorel {
namespace {

constexpr double Pi = std::numbers::pi;
constexpr double DegToRad = Pi / 180;

TEST(AxisBearing, CompassDirectionsAndZeroLength) {
    struct Case {
        const char *Name;
        double StopX, StopY;
        double Bearing;
    };
    const Case cases[] = {
        {"north", 0, 100, 0},          {"east", 100, 0, Pi / 2},      {"south", 0, -100, Pi},
        {"west", -100, 0, 3 * Pi / 2}, {"zero length", 0, 0, Pi / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_DOUBLE_EQ(AxisBearing(0, 0, c.StopX, c.StopY), c.Bearing);
    }
    // Due north is exactly 0, never a hair below 2 pi.
    EXPECT_EQ(AxisBearing(5, 7, 5, 107), 0.0);
}

TEST(AxisBearing, ObliqueAxesMatchTheAzimuth) {
    struct Case {
        double StartX, StartY, StopX, StopY;
    };
    const Case cases[] = {
        {0, 0, 3, 4},    {0, 0, 3, -4},    {0, 0, -3, -4},
        {0, 0, -3, 4},   {0, 0, -1, 1e-9}, {500123.5, 6151087.25, 501000, 6150000},
        {10, 10, 9, 11},
    };
    for (const Case &c : cases) {
        // Azimuth clockwise from north of (dx, dy), into [0, 2 pi).
        double expected = std::atan2(c.StopX - c.StartX, c.StopY - c.StartY);
        if (expected < 0) {
            expected += 2 * Pi;
        }
        const double bearing = AxisBearing(c.StartX, c.StartY, c.StopX, c.StopY);
        EXPECT_NEAR(bearing, expected, 1e-14) << c.StopX << " " << c.StopY;
        EXPECT_GE(bearing, 0);
        EXPECT_LT(bearing, 2 * Pi);
    }
}

TEST(AzimuthFromMathAngle, TurnsCounterClockwiseFromEastIntoClockwiseFromNorth) {
    const struct {
        double Angle, Azimuth;
    } cases[] = {{0, 90}, {90, 0}, {180, 270}, {-180, 270}, {-90, 180}, {91, 359}, {45, 45}};
    for (const auto &c : cases) {
        EXPECT_EQ(AzimuthFromMathAngle(c.Angle), c.Azimuth) << c.Angle;
    }
}

// The heading is converted from the course as the run state holds it, a double: a quarter
// turn rounded to a double is a little less than pi/2, so "north" gives a hair under 90.
TEST(HeadingFromGrid, PortAntennaInEachDirection) {
    struct Case {
        const char *Name;
        Extended PortNorthing, PortEasting; // starboard antenna at (1000, 2000)
        Extended Heading;
        Extended Tolerance;
    };
    const Case cases[] = {
        {"port 10 m west", 1000, 1990, 0, 0},
        {"port 10 m north", 1010, 2000, 89.99999999999999649L, 1e-17L},
        {"port 10 m east", 1000, 2010, 180, 1e-13L},
        {"port 10 m south", 990, 2000, 270, 1e-13L},
        {"both at the same point", 1000, 2000, 89.99999999999999649L, 1e-17L},
        {"port north-west", 1010, 1990, 45, 1e-13L},
        {"port south-east", 990, 2010, 225, 1e-13L},
        {"port 3 m south, 4 m west", 997, 1996, 270 + std::atan2(4.0L, 3.0L) * 180 / Pi, 1e-13L},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const Extended heading = HeadingFromGrid(1000, 2000, c.PortNorthing, c.PortEasting);
        EXPECT_NEAR(static_cast<double>(heading - c.Heading), 0, static_cast<double>(c.Tolerance));
        EXPECT_NEAR(State.Course, static_cast<double>(c.Heading) * DegToRad, 1e-15);
    }
}

TEST(HeadingFromLatLon, EqualLatitudesAndCoincidentAntennas) {
    struct Case {
        const char *Name;
        double PLonDeg, PLonMin; // starboard antenna at 54 30' N, 10 15' E
        double Heading;
    };
    const Case cases[] = {
        {"port to the west", 10, 14.99, 0},
        {"port to the east", 10, 15.01, 180},
        {"both at the same position", 10, 15, 180},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HeadingFromLatLon(54, 30, 10, 15, 54, 30, c.PLonDeg, c.PLonMin), c.Heading);
    }
    // Same position: the distance is 0.
    HeadingFromLatLon(54, 30, 10, 15, 54, 30, 10, 15);
    EXPECT_EQ(State.Distance, 0);
}

// With both antennas on one meridian the longitude difference is zero, which counts as
// east: a port antenna due south gives 270, due north a hair under 90 (the quarter turn
// as a double), as on the grid.
TEST(HeadingFromLatLon, AntennasOnOneMeridian) {
    struct Case {
        const char *Name;
        double PLatMin; // starboard antenna at 54 10.000' N, 10 00.000' E
        double Heading;
    };
    const Case cases[] = {
        {"port due south", 9.990, 270},
        {"port due north", 10.010, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_NEAR(HeadingFromLatLon(54, 10, 10, 0, 54, c.PLatMin, 10, 0), c.Heading, 1e-13);
    }
}

// Minutes are added whatever the sign of the degrees: -10 degrees 30 minutes is -9.5
// degrees, the same latitude as -9 degrees -30 minutes, so these antennas lie on one
// parallel.
TEST(HeadingFromLatLon, MinutesAddToNegativeDegrees) {
    EXPECT_EQ(HeadingFromLatLon(-10, 30, 5, 0, -9, -30, 5, 1), 180);
    EXPECT_EQ(HeadingFromLatLon(-10, 30, 5, 1, -9, -30, 5, 0), 0);
}

// Guards the minutes divided by 60 in extended precision: 54 0.333' and 55 -59.667' are
// one latitude in radians as a double when the quotients are extended (exact rational
// arithmetic of each rounding), two latitudes a unit in the last place apart when they
// are doubles. On one parallel a port antenna to the east gives exactly 180.
TEST(HeadingFromLatLon, MinutesAreDividedInExtendedPrecision) {
    EXPECT_EQ(HeadingFromLatLon(54, 0.333, 10, 15, 55, -59.667, 10, 15.01), 180);
    EXPECT_EQ(HeadingFromLatLon(54, 0.509, 10, 15, 55, -59.491, 10, 14.99), 0);
}

// From 179.9 E to 179.9 W the port antenna lies 0.2 degrees east, not 359.8 degrees west.
TEST(RhumbLine, CrossesTheAntimeridianTheShortWay) {
    const double lat = 60 * DegToRad;
    RhumbLine(lat, 179.9 * DegToRad, lat, -179.9 * DegToRad);
    EXPECT_NEAR(State.Course, Pi, 1e-15);
    EXPECT_NEAR(State.Distance, 0.2 * 60 * 0.5, 1e-9); // minutes of longitude times cos 60
    RhumbLine(lat, -179.9 * DegToRad, lat, 179.9 * DegToRad);
    EXPECT_EQ(State.Course, 0);
    // Along a meridian the distance is the difference of latitude in minutes.
    RhumbLine(10 * DegToRad, 3 * DegToRad, 11 * DegToRad, 3 * DegToRad);
    EXPECT_NEAR(State.Distance, 60, 1e-9);
    EXPECT_NEAR(State.Course, Pi / 2, 1e-15);
}

// Computed to 40 digits with e sin(phi) rounded to 24 bits; without that rounding the
// values differ by 3e-12 to 1.2e-10.
TEST(MeridionalParts, PassesESinPhiThroughSinglePrecision) {
    const struct {
        double Lat, Parts;
    } cases[] = {
        {0.8726646259971648, 1.0055482649251946},    // 50 N
        {0.8691739674931761, 1.0001441287125734},    // 49.8 N
        {-0.5803219762881145, -0.6122646664238789},  // 33.25 S
        {0.017453292519943295, 0.01733734556856493}, // 1 N
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(MeridionalParts(c.Lat), c.Parts) << c.Lat;
    }
}

// Our course against the reference rhumb line on the table's WGS 84 radii, its azimuth
// turned a quarter turn clockwise. Returns the largest angular difference (radians) times
// the baseline length: the sideways displacement of the far end that the error amounts to.
double MaxDisplacementError(bool useDegreesAndMinutes, double lengthM, double lonStart,
                            double latFrom, double latTo, double latStep) {
    static const GeographicLib::Rhumb reference(6378137, (6378137 - 6356752.3142) / 6378137, false);
    double worst = 0;
    for (double lat1 = latFrom; lat1 <= latTo; lat1 += latStep) {
        for (double azimuth = 0.25; azimuth < 360; azimuth += 3.1) {
            double lat2, lon2, s12, azi12;
            reference.Direct(lat1, lonStart, azimuth, lengthM, lat2, lon2);
            reference.Inverse(lat1, lonStart, lat2, lon2, s12, azi12);
            double heading;
            if (useDegreesAndMinutes) {
                const auto degrees = [](double v) { return std::trunc(v); };
                const auto minutes = [](double v) { return (v - std::trunc(v)) * 60; };
                heading = HeadingFromLatLon(degrees(lat1), minutes(lat1), degrees(lonStart),
                                            minutes(lonStart), degrees(lat2), minutes(lat2),
                                            degrees(lon2), minutes(lon2));
            } else {
                RhumbLine(lat1 * DegToRad, lonStart * DegToRad, lat2 * DegToRad, lon2 * DegToRad);
                heading = State.Course / DegToRad;
            }
            const double differenceDeg = std::fabs(std::remainder(heading - (azi12 + 90), 360.0));
            worst = std::max(worst, differenceDeg * DegToRad * lengthM);
        }
    }
    return worst;
}

// Single precision in the meridional parts quantises e sin(phi) in steps about a metre of
// latitude apart: between the steps the meridional part rises as on a sphere and at each
// step it falls back, a sawtooth about the ellipsoid's value whose teeth are at most 2.5 mm
// high (near 49.8 degrees, where e sin(phi) reaches 1/16 and the single format's step
// doubles). The two ends of a baseline differ by at most one tooth, so the course error is
// at most about 2.5 mm divided by the baseline: negligible over kilometres, a few
// hundredths of a degree between two antennas on a ship. Measured, as the largest error
// times the baseline over these grids: 2.19 mm for lines of 1 km to 1000 km in both
// hemispheres, across the equator and the antimeridian (1.2e-4 degrees at 1 km, 1.2e-7
// degrees at 1000 km); 2.39 mm for baselines of 2 m to 30 m (0.063 degrees at 2 m, 0.013 at
// 10 m, 0.0046 at 30 m).
TEST(RhumbLine, CourseAgreesWithReferenceOverLongLines) {
    for (const double lengthM : {1e3, 3e4, 1e5, 1e6}) {
        SCOPED_TRACE(lengthM);
        EXPECT_LT(MaxDisplacementError(false, lengthM, 179.5, -75, 75, 2.5), 0.0023);
        EXPECT_LT(MaxDisplacementError(false, lengthM, -179.7, -75, 75, 2.5), 0.0023);
    }
}

TEST(HeadingFromLatLon, AgreesWithReferenceBetweenShipAntennas) {
    for (const double lengthM : {2.0, 5.0, 10.0, 30.0}) {
        SCOPED_TRACE(lengthM);
        EXPECT_LT(MaxDisplacementError(true, lengthM, 10.123, -80, 80, 0.37), 0.00245);
        EXPECT_LT(MaxDisplacementError(true, lengthM, -4.567, -80, 80, 1.13), 0.00245);
    }
}

} // namespace
} // namespace navorel
