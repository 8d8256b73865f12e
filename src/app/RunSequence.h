#pragma once
// One press of START: the whole run, from capturing the working directory to showing the
// plotter, driven through the window operations of a RunHost.

#include "state/RunError.h"
#include "state/RunHost.h"

#include <cstdint>
#include <string>

namespace navorel {

// The error that ends a completed run whose result files could not all be written: the
// plotter has been shown, and the message names the first file that failed.
class ResultsWriteError : public RunError {
  public:
    using RunError::RunError;
};

// Runs one whole run, from capturing the working directory to showing the plotter. A run-ending
// error (an input refused before anything is written, a north orientation that is not an integer, a
// floating-point fault) is thrown as RunError; everything written before it stays. Result files
// that could not be written are reported at the end as ResultsWriteError, after the plotter was
// shown.
void StartClick(RunHost &host);

// The input checks of a START without the run: the options, the configuration, the ship
// file and the trials chosen and checked, the warnings shown; then the study's summary
// (StudySummaryText). Writes no file. A refusal is thrown as RunError.
std::string CheckStudy(RunHost &host);

// The result folder of the study in the current directory brought to a whole run without
// running one: with the folder locked, the publication of a run interrupted after its files
// were complete is finished, or the staging folder of one interrupted before is removed.
// What was done is in RunWarnings(); nothing else is written. A folder locked by another
// run is refused as a run is (RunError).
void RecoverResultsFolder();

// The north orientation text read as a whole integer (optional sign and digits within the
// 32-bit range); its low 16 bits as a signed value, so 70000 gives 4464. Throws RunError
// "'<text>' is not a valid integer value" for any other text.
std::int16_t NorthOrientationFromText(const std::string &text);

} // namespace navorel
