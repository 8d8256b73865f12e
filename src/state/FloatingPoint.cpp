/*
 * Clears the floating-point flags and turns a fault raised since then into a RunError.
 */
#include "state/FloatingPoint.h"

#include "state/RunError.h"

#include <cfenv>

namespace navorel {

void ClearFloatingPointFaults() { std::feclearexcept(FE_ALL_EXCEPT); }

void CheckFloatingPointFaults() {
    const int raised = std::fetestexcept(RunFaultFlags);
    if (raised == 0)
        return;
    // Cleared before the throw, so that the next check does not report the same fault again.
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised & FE_DIVBYZERO)
        throw RunError("Floating point division by zero");
    if (raised & FE_INVALID)
        throw RunError("Invalid floating point operation");
    throw RunError("Floating point overflow");
}

} // namespace navorel
