/*
 * Writes the station statistics as comma-separated rows, one result file for the whole run. The
 * start step creates the file with its header; each axis then has its stations summarised on
 * several threads, and the texts are joined in station order and appended in one go. The row
 * writer must keep step with the header, column by column, including the optional width columns.
 */
#include "stats/StationStatisticsFile.h"

#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "state/ExtraOptions.h"
#include "state/Threads.h"
#include "stats/FairwayWidths.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace navorel {

namespace {

constexpr int MetreDecimals = 3;
constexpr int PositionDecimals = 2;
constexpr int FactorDecimals = 4;
constexpr int ProbabilityDecimals = 6;

} // namespace

std::string StationStatisticsPath() { return ResultsDir() + StationStatisticsFileName; }

void AppendStationStatisticsRow(std::string &out, const StationSummary &s) {
    AppendInteger(out, s.Axis);
    out += ',';
    AppendInteger(out, s.Station);
    AppendFixedField(out, s.X, PositionDecimals);
    AppendFixedField(out, s.Y, PositionDecimals);
    out += ',';
    AppendInteger(out, s.Passages);
    // One passage is enough for means, extremes and quantiles, but a standard deviation, and with
    // it the tolerance bounds, needs two. Each branch below writes as many empty fields as it
    // would have written values, so later columns stay under their headings.
    const bool some = s.Passages >= 1;
    const bool spread = s.Passages >= 2;
    if (some)
        AppendFixedField(out, s.MeanMax, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
    if (spread)
        AppendFixedField(out, s.SdMax, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
    if (some)
        AppendFixedField(out, s.MeanMin, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
    if (spread)
        AppendFixedField(out, s.SdMin, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
    if (some) {
        AppendFixedField(out, s.MaxOfMax, MetreDecimals);
        AppendFixedField(out, s.MinOfMin, MetreDecimals);
        AppendFixedField(out, s.MaxQ90, MetreDecimals);
        AppendFixedField(out, s.MaxQ95, MetreDecimals);
        AppendFixedField(out, s.MinQ10, MetreDecimals);
        AppendFixedField(out, s.MinQ05, MetreDecimals);
    } else {
        AppendEmptyFields(out, 6);
    }
    // Coverage and confidence are settings of the run, so they are filled in even for a station
    // without passages.
    AppendFixedField(out, ExtraOptions.Coverage, FactorDecimals);
    AppendFixedField(out, ExtraOptions.Confidence, FactorDecimals);
    // ToleranceFactorFor gives 0 when there is no factor; a bound computed with it would just
    // repeat the mean, so all three fields stay empty.
    if (spread && s.Factor > 0) {
        AppendFixedField(out, s.Factor, FactorDecimals);
        AppendFixedField(out, s.ToleranceUpper, MetreDecimals);
        AppendFixedField(out, s.ToleranceLower, MetreDecimals);
    } else {
        AppendEmptyFields(out, 3);
    }
    if (s.HasEdge)
        AppendFixedField(out, s.EdgeDistance, MetreDecimals);
    else
        AppendEmptyFields(out, 1);
    if (s.HasEdgeProbability) {
        AppendFixedField(out, s.EdgeProbability, ProbabilityDecimals);
        AppendFixedField(out, s.EdgeProbabilityLow, ProbabilityDecimals);
        AppendFixedField(out, s.EdgeProbabilityHigh, ProbabilityDecimals);
    } else {
        AppendEmptyFields(out, 3);
    }
    // The same option adds the width headings in StartStationStatisticsFile; both must test it
    // alike or rows and header differ in length.
    if (ExtraOptions.Clearances)
        AppendStationWidthFields(out, StationWidths(s), ShipBeam());
    out += LineEnd;
}

void StartStationStatisticsFile() {
    if (!WritesStationStatistics())
        return;
    std::string header = StationStatisticsHeader;
    if (ExtraOptions.Clearances)
        header += StationWidthsHeader;
    CreateResultFile(StationStatisticsPath(), header + LineEnd);
}

void AppendStationStatistics(std::uint8_t axis) {
    if (!WritesStationStatistics() || axis < 1 || axis > MaxAxes)
        return;
    std::size_t stations = State.OutputStationCount[axis];
    if (stations > MaxStations)
        stations = MaxStations;
    // The stations are independent: runs of them on several threads, joined in station
    // order. The tolerance factors are computed first, on this thread, so that the threads
    // only read them.
    for (int n = 2; n <= static_cast<int>(MaxPassages); ++n)
        ToleranceFactorFor(n);
    // Stations are handed out 64 at a time: 130 stations make 3 runs, covering 1 to 64, 65 to 128
    // and 129 to 130.
    constexpr std::size_t RunStations = 64;
    const std::size_t runs = (stations + RunStations - 1) / RunStations;
    // Each run has a string of its own, so the threads append without a lock and the order in
    // which they finish does not matter.
    std::vector<std::string> parts(runs);
    std::atomic<std::size_t> nextRun{0};
    const int threads =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(PassageThreads()), runs));
    RunOnThreadsHandingBack(threads, [&](int) {
        // The atomic increment gives each run number to one thread only; a thread stops once the
        // number it draws is past the last run.
        for (std::size_t run; (run = nextRun++) < runs;)
            for (std::size_t k = run * RunStations + 1;
                 k <= std::min(stations, (run + 1) * RunStations); ++k)
                AppendStationStatisticsRow(parts[run],
                                           SummariseKeptStation(axis, static_cast<int>(k)));
    });
    std::string rows;
    for (const std::string &part : parts)
        rows += part;
    if (!rows.empty())
        AppendResultFile(StationStatisticsPath(), rows);
}

} // namespace navorel
