#pragma once
// True headings turned into grid headings as the trials are read. A true heading (a gyro
// compass, or the rhumb-line course between two geographic antennas) is measured from true
// north; the contour is placed in the grid, whose north differs from it by the meridian
// convergence (geo/GridConvergence.h). The grid heading is the true heading minus it.

#include <string>

namespace navorel {

// With ExtraOptions.GridHeadings and geographic trial positions: turns the heading of
// State.CurrentTrack (as read, a true heading) into the grid heading at the record's
// position, and widens ConvergenceRange. A heading within [0, 360) stays within it.
// Changes nothing otherwise. Raises no floating-point flag that was not raised before.
void ApplyGridConvergence();

// The status text of the range of convergence met, e.g. "Headings turned from true to
// grid north by 2.412 to 2.447 deg (4000 records)."; with no record turned, a text that
// says so.
std::string ConvergenceRangeText();

} // namespace navorel
