/*
 * Settles which UTM zone an export uses, from the record of the completed run and the zone the
 * user may have given. The zone argument is set only when the answer is true.
 */
#include "gis/CompletedRun.h"

namespace navorel {

bool ResolveRunZone(const UtmZone &given, UtmZone &zone, std::string &error) {
    if (!CompletedRun().Completed) {
        error = "there is no completed run to export";
        return false;
    }
    if (CompletedRun().ConvertedPositions == 0) {
        if (!given.Known()) {
            error = "the trial positions are grid coordinates of an unnamed UTM zone: give "
                    "the zone (such as 33N or 33S)";
            return false;
        }
        zone = given;
        return true;
    }
    // Once even one position was converted from geographic, the extent of the trials decides.
    UtmZone trials;
    if (!UtmZoneOfExtent(CompletedRun().MinLatitude, CompletedRun().MaxLatitude,
                         CompletedRun().MinLongitude, CompletedRun().MaxLongitude, trials, error))
        return false;
    if (given.Known() && !(given == trials)) {
        error = "the trial positions lie in UTM zone " + UtmZoneText(trials) + ", not " +
                UtmZoneText(given);
        return false;
    }
    zone = trials;
    return true;
}

} // namespace navorel
