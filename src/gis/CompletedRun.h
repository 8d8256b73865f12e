#pragma once
// What an export needs to know of the last completed run beyond the run state. It is taken
// as the run ends, since the main window's option switches may change before the export
// (the track file names depend on the heading option), and forgotten when the next run
// starts, since a run that ends early leaves the run state half renewed.

#include "gis/UtmZone.h"

#include <string>
#include <vector>

namespace navorel {

struct CompletedRunRecord {
    bool Completed = false;
    long long ConvertedPositions = 0; // geographic positions converted in the run
    Extended MinLatitude = 0, MaxLatitude = 0, MinLongitude = 0, MaxLongitude = 0;
    std::vector<std::string> TrackFiles; // passage 1 first
};

// Takes the record of the run that has just completed.
void RememberCompletedRun();
// Drops it, at the start of a run.
void ForgetCompletedRun();
const CompletedRunRecord &CompletedRun();

// The UTM zone of the completed run's grid. Geographic positions name it themselves; a
// given zone (Known() when the user named one) must then agree. A run of grid positions
// takes the given zone, and without one there is none: no zone is ever guessed. Returns
// false with the reason in error.
bool ResolveRunZone(const UtmZone &given, UtmZone &zone, std::string &error);

} // namespace navorel
