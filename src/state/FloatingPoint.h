#pragma once
// Floating-point faults of a computation step. The arithmetic runs with the exceptions
// masked; the run clears the flags before a step and checks them after it, and a division
// by zero, an invalid operation or an overflow ends the run with its message.

#include <cfenv>

namespace navorel {

// The exception flags that end a run.
inline constexpr int RunFaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

void ClearFloatingPointFaults();

// Throws RunError with "Floating point division by zero", "Invalid floating point
// operation" or "Floating point overflow" when the flag is raised (tested in that order).
void CheckFloatingPointFaults();

} // namespace navorel
