#pragma once
// The ship's parameter file: two header lines, then the waterline contour, one point
// (x ahead, y to port, metres) per line, ended by a line that does not begin with two
// numbers or by the end of the file.

namespace navorel {

// Reads State.ShipFile into HullContour (x, y) and sets HullCount; stores at most the
// table's 360 points.
void ReadShipContour();

// Points that the last ReadShipContour found, counting those beyond the table's capacity
// (so a file of 400 points gives 400 while HullCount holds 360).
long long LastShipContourPointCount();

} // namespace navorel
