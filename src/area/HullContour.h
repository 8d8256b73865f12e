#pragma once
// Hull contour preparation: the polar form of the contour points and the dense contour,
// filled every 2 m along each edge and closed onto its first point.

namespace navorel {

// Signed radius (sign of x, metres) and angle (degrees in [-90, 90]) of a ship-frame point,
// computed in extended precision and stored as doubles.
void ContourToPolar(double x, double y, double &radius, double &angle);

// Fills DenseContour and DenseCount from HullContour 1..HullCount (at least two points),
// with the polar pair of every dense point. Points beyond the table's capacity are not
// written.
void DensifyContour();

// Points that DensifyContour makes of HullContour 1..HullCount, the closing point included,
// counted without writing anything: for the input checks. Exact up to one more than the
// table's capacity; a contour that needs more gives some larger value.
long long DenseContourPointCount();

// Writes the dense contour to "wod_zag.txt" in Results.
void WriteDenseContourFile();

} // namespace navorel
