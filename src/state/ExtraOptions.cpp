/*
 * Holds the shared extra options; the proportion test also turns down 0, 1 and NaN.
 */
#include "state/ExtraOptions.h"

namespace navorel {

ExtraOptionSettings ExtraOptions;

bool UsableProportion(double p) { return p > 0 && p < 1; }

bool WritesStationStatistics() { return ExtraOptions.StationStatistics || ExtraOptions.Clearances; }

} // namespace navorel
