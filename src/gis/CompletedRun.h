#pragma once
// The UTM zone of the completed run (state/RunRecords.h) for its export.

#include "gis/UtmZone.h"
#include "state/RunRecords.h"

#include <string>

namespace navorel {

// The UTM zone of the completed run's grid. Geographic positions name it themselves; a
// given zone (Known() when the user named one) must then agree. A run of grid positions
// takes the given zone, and without one there is none: no zone is ever guessed. Returns
// false with the reason in error.
bool ResolveRunZone(const UtmZone &given, UtmZone &zone, std::string &error);

} // namespace navorel
