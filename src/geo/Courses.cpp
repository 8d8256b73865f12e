#include "geo/Courses.h"

#include "geo/Angles.h"
#include "state/Variables_graph.h"

#include <cmath>

namespace navorel {

namespace {

// WGS 84 first eccentricity, to the digits the meridional parts use.
constexpr Extended Eccentricity = 0.08181919034L;
// Radians of arc to minutes of arc, that is nautical miles along a meridian.
constexpr Extended MinutesPerRadian = 3437.7467707849392526L;

// Turns a course measured from the antenna baseline a quarter turn clockwise, into [0, 2pi).
Extended QuarterTurnClockwise(Extended courseRad) {
    courseRad = courseRad + HalfPi;
    if (courseRad >= TwoPi) {
        courseRad = courseRad - TwoPi;
    }
    return courseRad;
}

} // namespace

double AzimuthFromMathAngle(double angleDeg) {
    Extended azimuthDeg = 90 - static_cast<Extended>(angleDeg);
    if (azimuthDeg < 0) {
        azimuthDeg = azimuthDeg + 360;
    }
    return static_cast<double>(azimuthDeg);
}

double AxisBearing(double startX, double startY, double stopX, double stopY) {
    const Extended dx = static_cast<Extended>(stopX) - startX;
    const Extended dy = static_cast<Extended>(stopY) - startY;
    // A zero-length axis points east in the mathematical sense, so its bearing is pi/2.
    const Extended angleDeg = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx) * RadToDeg;
    return static_cast<double>(AzimuthFromMathAngle(static_cast<double>(angleDeg)) * DegToRad);
}

// Mercator meridional part on the ellipsoid, ln(tan(pi/4 + phi/2) * ((1 - s)/(1 + s))^(e/2))
// with s = e sin(phi). s is rounded to single precision, and the headings depend on that
// rounding: its steps lie about a metre of latitude apart, within a step the result rises
// as on a sphere and at each step it falls back by up to 6e-10 rad, so a position may sit
// up to 2.5 mm north or south of its place on the Mercator chart.
double MeridionalParts(double latitudeRad) {
    const float s = static_cast<float>(Eccentricity * std::sin(static_cast<Extended>(latitudeRad)));
    const Extended q = (1 - static_cast<Extended>(s)) / (1 + static_cast<Extended>(s));
    return static_cast<double>(std::log(std::tan(static_cast<Extended>(latitudeRad) / 2 + Pi / 4) *
                                        std::pow(q, Eccentricity / 2)));
}

void RhumbLine(double lat1, double lon1, double lat2, double lon2) {
    const Extended dLat = static_cast<Extended>(lat2) - lat1;
    Extended dLon = static_cast<Extended>(lon2) - lon1;
    // The shorter way round: across the antimeridian when the difference exceeds half a turn.
    if (std::fabs(dLon) > Pi) {
        dLon = dLon > 0 ? dLon - TwoPi : dLon + TwoPi;
    }

    Extended courseRad;
    Extended distanceMin;
    if (dLat == 0) {
        distanceMin = std::fabs(std::cos(static_cast<Extended>(lat2)) * dLon) * MinutesPerRadian;
        courseRad = HalfPi;
    } else if (std::fabs(static_cast<Extended>(lat1)) == HalfPi ||
               std::fabs(static_cast<Extended>(lat2)) == HalfPi) {
        distanceMin = std::fabs(dLat) * MinutesPerRadian;
        courseRad = 0;
    } else {
        const Extended dMeridional =
            static_cast<Extended>(MeridionalParts(lat2)) - MeridionalParts(lat1);
        courseRad = std::atan(std::fabs(dLon / dMeridional));
        distanceMin = std::fabs(dLat / std::cos(courseRad)) * MinutesPerRadian;
    }

    // The course so far lies in [0, pi/2]; the signs of the differences give its quadrant.
    if (dLat >= 0 && dLon < 0) {
        courseRad = TwoPi - courseRad;
    } else if (dLat < 0 && dLon < 0) {
        courseRad = Pi + courseRad;
    } else if (dLat < 0 && dLon >= 0) {
        courseRad = Pi - courseRad;
    }

    State.Course = static_cast<double>(QuarterTurnClockwise(courseRad));
    State.Distance = static_cast<double>(distanceMin);
}

double HeadingFromLatLon(double sLatDeg, double sLatMin, double sLonDeg, double sLonMin,
                         double pLatDeg, double pLatMin, double pLonDeg, double pLonMin) {
    // Minutes are added as they stand: -10 degrees and 30 minutes is -9.5 degrees.
    const auto toRad = [](double deg, double min) {
        return static_cast<double>((static_cast<Extended>(deg) + min / 60.0L) * DegToRad);
    };
    RhumbLine(toRad(sLatDeg, sLatMin), toRad(sLonDeg, sLonMin), toRad(pLatDeg, pLatMin),
              toRad(pLonDeg, pLonMin));
    // The heading is converted from the course as the run state holds it, a double.
    return static_cast<double>(State.Course * RadToDeg);
}

Extended HeadingFromGrid(Extended starboardNorthing, Extended starboardEasting,
                         Extended portNorthing, Extended portEasting) {
    const Extended dN = portNorthing - starboardNorthing;
    const Extended dE = portEasting - starboardEasting;

    Extended courseRad;
    if (dN != 0) {
        courseRad = std::atan(std::fabs(dE / dN));
    } else if (dE == 0) {
        courseRad = 0;
    } else {
        courseRad = dE > 0 ? HalfPi : 3 * Pi / 2;
    }

    if (dN > 0 && dE < 0) {
        courseRad = TwoPi - courseRad;
    } else if (dN < 0 && dE < 0) {
        courseRad = Pi + courseRad;
    } else if (dN < 0 && dE >= 0) {
        courseRad = Pi - courseRad;
    }

    State.Course = static_cast<double>(QuarterTurnClockwise(courseRad));
    return State.Course * RadToDeg;
}

} // namespace navorel
