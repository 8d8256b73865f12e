#pragma once
// Courses and bearings: axis bearings, headings from two antennas, rhumb lines.
// Azimuths are clockwise from north. The rhumb-line course rests on meridional parts that
// pass e sin(phi) through single precision: its error is at most about 2.5 mm divided by the
// baseline (0.013 degrees between antennas 10 m apart, 1e-4 degrees over 1 km).

#include "state/Numeric.h"

namespace navorel {

// Azimuth of the direction start -> stop, radians in [0, 2*pi).
double AxisBearing(double startX, double startY, double stopX, double stopY);

// Angle in degrees counter-clockwise from east to an azimuth in degrees.
double AzimuthFromMathAngle(double angleDeg);

// Mercator meridional part of a latitude (radians) on WGS 84.
double MeridionalParts(double latitudeRad);

// Rhumb line from position 1 to position 2 (radians); leaves the course turned a quarter
// turn clockwise (radians) in State.Course and the distance (minutes of arc) in
// State.Distance.
void RhumbLine(double lat1, double lon1, double lat2, double lon2);

// Heading in degrees [0, 360) of a ship with its starboard antenna at the first position
// and its port antenna at the second, from degrees and minutes.
double HeadingFromLatLon(double sLatDeg, double sLatMin, double sLonDeg, double sLonMin,
                         double pLatDeg, double pLatMin, double pLonDeg, double pLonMin);

// The same from grid positions (metres).
Extended HeadingFromGrid(Extended starboardNorthing, Extended starboardEasting,
                         Extended portNorthing, Extended portEasting);

} // namespace navorel
