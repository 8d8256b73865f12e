#pragma once
// Hull contour preparation: the polar form of the contour points and the dense contour,
// filled every 2 m along each edge and closed onto its first point.

namespace navorel {

// Signed radius (sign of x, metres) and angle (degrees in [-90, 90]) of a ship-frame point.
void ContourToPolar(double x, double y, double &radius, double &angle);

// Fills DenseContour and DenseCount from HullContour 1..HullCount (at least two points).
void DensifyContour();

// Writes the dense contour to "wod_zag.txt" in Results.
void WriteDenseContourFile();

} // namespace navorel
