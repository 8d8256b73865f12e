#include "stats/RunExtras.h"

#include "area/GridHeadings.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"
#include "stats/StationStatisticsFile.h"
#include "stats/StationSummary.h"

namespace navorel {

void StartRunExtras() {
    ForgetEdgeDistances();
    StartStationStatisticsFile();
}

void FinishAxisExtras(std::uint8_t axis) {
    if (State.RunOptions.CollisionProbability)
        KeepEdgeDistances(axis, SampledEdgeStations());
    AppendStationStatistics(axis);
}

std::string RunExtrasStatus() {
    return ExtraOptions.GridHeadings ? ConvergenceRangeText() : std::string();
}

} // namespace navorel
