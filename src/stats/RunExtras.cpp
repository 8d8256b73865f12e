/*
 * Runs the optional steps before, between and after a run's axes, and turns a clearance failure
 * into a RunError that ends the run. The edge distances are cleared at the start, then kept for an
 * axis before its statistics rows are appended, because those rows read them back.
 */
#include "stats/RunExtras.h"

#include "area/GridHeadings.h"
#include "state/ExtraOptions.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"
#include "stats/StationStatisticsFile.h"
#include "stats/StationSummary.h"

namespace navorel {

namespace {

ClearanceComputation Clearances = nullptr;

} // namespace

void SetClearanceComputation(ClearanceComputation computation) { Clearances = computation; }

void CheckRunExtras() {
    if (ExtraOptions.Clearances && Clearances == nullptr)
        throw RunError("Clearances cannot be computed: this program has no geometry library");
}

void FinishRunExtras() {
    // A missing computation passes silently here; CheckRunExtras is the step that reports it.
    if (!ExtraOptions.Clearances || Clearances == nullptr)
        return;
    std::string error;
    if (!Clearances(error))
        throw RunError("Clearances could not be computed: " + error);
}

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
