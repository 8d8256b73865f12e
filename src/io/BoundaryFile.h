#pragma once
// Reading the boundary file back for the plotter: the two outermost boundary points of
// every row of "pasy.txt".

namespace navorel {

// Fills BoundaryLine1, BoundaryLine2 and BoundaryRowCount from BoundaryFilePath():
// after the header line, the first four numbers of every row (x1 y1 x2 y2). A missing
// file leaves both lists empty.
void ReadBoundaryFile();

} // namespace navorel
