#pragma once
// What a run does beyond its result files of old, called from the run sequence: each step
// does nothing unless its option asks for it, so with the options at their defaults the
// run writes exactly the files it writes without them.

#include <cstdint>
#include <string>

namespace navorel {

// At the start of the run, after the boundary file: forgets the edge distances and the
// convergence range of the previous run and creates the station statistics file when asked.
void StartRunExtras();

// After the boundary rows of an axis: keeps its edge distances (with the collision
// option, those of the stations that the edge sampling reached) for the station file and
// the report, and appends its rows to the station statistics file when asked.
void FinishAxisExtras(std::uint8_t axis);

// The clearances to the chart features need the geometry library, which lies above the
// core: a front end that offers them registers the computation, which computes them from
// the run state, writes its files into Results and returns false with a message when it
// cannot.
using ClearanceComputation = bool (*)(std::string &error);
void SetClearanceComputation(ClearanceComputation computation);

// Before anything is written: refuses a run that asks for clearances when no computation
// is registered.
void CheckRunExtras();

// After the last axis: the clearances when asked for. A failure ends the run.
void FinishRunExtras();

// A status text at the end of the run: the range of the meridian convergence met when
// headings were turned to grid; empty otherwise.
std::string RunExtrasStatus();

} // namespace navorel
