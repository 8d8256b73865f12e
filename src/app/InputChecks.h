#pragma once
// The checks of a run's inputs against the capacities of the run state, made after the
// trial files are chosen and before the first result file is written. A refused run
// writes nothing; its message names the file (or the axis), what was found and the limit.

#include "state/RunHost.h"

namespace navorel {

// Throws RunError for the first input that exceeds a capacity or cannot be used: the
// configuration's counts, the ship contour, the number of trials, every trial's records
// and port file, a trial whose track file would be the trial itself, and every axis.
// trials is the dialog's choice (or, when it was cancelled, the current trial list is
// checked again).
void CheckRunInputs(const FileChoice &trials);

} // namespace navorel
