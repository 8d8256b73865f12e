#include "gis/CompletedRun.h"

#include "io/ConvertedPositions.h"
#include "io/TrialFiles.h"

#include <algorithm>

namespace navorel {

namespace {
CompletedRunRecord Record;
} // namespace

void RememberCompletedRun() {
    Record = CompletedRunRecord{};
    Record.Completed = true;
    const TConvertedPositions &c = ConvertedPositions;
    Record.ConvertedPositions = c.Count;
    Record.MinLatitude = c.MinLatitude;
    Record.MaxLatitude = c.MaxLatitude;
    Record.MinLongitude = c.MinLongitude;
    Record.MaxLongitude = c.MaxLongitude;
    const std::size_t trials = std::min<std::size_t>(State.TrialCount, MaxTrialNames);
    for (std::size_t p = 1; p <= trials; ++p)
        Record.TrackFiles.push_back(TrackFileName(State.TrialList[p]));
}

void ForgetCompletedRun() { Record = CompletedRunRecord{}; }

const CompletedRunRecord &CompletedRun() { return Record; }

bool ResolveRunZone(const UtmZone &given, UtmZone &zone, std::string &error) {
    if (!Record.Completed) {
        error = "there is no completed run to export";
        return false;
    }
    if (Record.ConvertedPositions == 0) {
        if (!given.Known()) {
            error = "the trial positions are grid coordinates of an unnamed UTM zone: give "
                    "the zone (such as 33N or 33S)";
            return false;
        }
        zone = given;
        return true;
    }
    UtmZone trials;
    if (!UtmZoneOfExtent(Record.MinLatitude, Record.MaxLatitude, Record.MinLongitude,
                         Record.MaxLongitude, trials, error))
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
