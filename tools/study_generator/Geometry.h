// Plane geometry in the UTM grid: points and vectors in metres, x = easting, y = northing,
// directions as azimuths clockwise from grid north.

#pragma once

#include <cmath>

namespace navorel::study {

struct Point {
    double x = 0;
    double y = 0;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(double s, Point a) { return {s * a.x, s * a.y}; }
inline double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double Length(Point a) { return std::hypot(a.x, a.y); }
inline Point Unit(Point a) { return (1.0 / Length(a)) * a; }

// The unit vector a quarter turn to the left of u: to port of a ship sailing along u.
inline Point LeftNormal(Point u) { return {-u.y, u.x}; }

// Unit vector of an azimuth in radians.
inline Point Direction(double azimuthRad) { return {std::sin(azimuthRad), std::cos(azimuthRad)}; }

// Azimuth of a vector, radians in (-pi, pi].
inline double Azimuth(Point v) { return std::atan2(v.x, v.y); }

} // namespace navorel::study
