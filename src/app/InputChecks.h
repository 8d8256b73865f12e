#pragma once
// The checks of a run's inputs against the capacities of the run state, made after the
// trial files are chosen and before the first result file is written. A refused run
// writes nothing; its message names the file (or the axis), what was found and the limit.

#include "state/RunHost.h"

#include <string>

namespace navorel {

// Throws RunError for the first input that exceeds a capacity or cannot be used: the
// configuration's counts, the ship contour, the number of trials, every trial's records
// and port file, a trial whose track file would be the trial itself, and every axis.
// trials is the dialog's choice (or, when it was cancelled, the current trial list is
// checked again).
// Besides the refusals, what is likely wrong but can be meant is added to the run's
// warnings (RunWarnings): a trial that reaches no station, data lines shorter than a
// record, latitudes outside the UTM range, a missing chart feature file, time steps that go
// backwards or repeat. With StrictChecks set every warning refuses the run.
void CheckRunInputs(const FileChoice &trials);

// Whether every warning refuses the run.
extern bool StrictChecks;

// Why the ship file at path cannot be used ("" when it is a regular file that can be
// read): for the window, which checks it when it is chosen.
std::string ShipFileProblem(const std::string &path);

// A short summary of the study after the checks of CheckRunInputs: the axes with their
// stations and lengths, the trials with their records, time span and extent, the extent
// of all positions against the axes, the hull's length and beam.
std::string StudySummaryText();

} // namespace navorel
