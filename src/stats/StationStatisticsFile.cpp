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

void Field(std::string &out, Extended value, int decimals) {
    out += ',';
    AppendFixed(out, value, decimals);
}

void EmptyFields(std::string &out, int count) { out.append(static_cast<std::size_t>(count), ','); }

} // namespace

std::string StationStatisticsPath() { return ResultsDir() + StationStatisticsFileName; }

void AppendStationStatisticsRow(std::string &out, const StationSummary &s) {
    AppendInteger(out, s.Axis);
    out += ',';
    AppendInteger(out, s.Station);
    Field(out, s.X, PositionDecimals);
    Field(out, s.Y, PositionDecimals);
    out += ',';
    AppendInteger(out, s.Passages);
    const bool some = s.Passages >= 1;
    const bool spread = s.Passages >= 2;
    if (some)
        Field(out, s.MeanMax, MetreDecimals);
    else
        EmptyFields(out, 1);
    if (spread)
        Field(out, s.SdMax, MetreDecimals);
    else
        EmptyFields(out, 1);
    if (some)
        Field(out, s.MeanMin, MetreDecimals);
    else
        EmptyFields(out, 1);
    if (spread)
        Field(out, s.SdMin, MetreDecimals);
    else
        EmptyFields(out, 1);
    if (some) {
        Field(out, s.MaxOfMax, MetreDecimals);
        Field(out, s.MinOfMin, MetreDecimals);
        Field(out, s.MaxQ90, MetreDecimals);
        Field(out, s.MaxQ95, MetreDecimals);
        Field(out, s.MinQ10, MetreDecimals);
        Field(out, s.MinQ05, MetreDecimals);
    } else {
        EmptyFields(out, 6);
    }
    Field(out, ExtraOptions.Coverage, FactorDecimals);
    Field(out, ExtraOptions.Confidence, FactorDecimals);
    if (spread && s.Factor > 0) {
        Field(out, s.Factor, FactorDecimals);
        Field(out, s.ToleranceUpper, MetreDecimals);
        Field(out, s.ToleranceLower, MetreDecimals);
    } else {
        EmptyFields(out, 3);
    }
    if (s.HasEdge)
        Field(out, s.EdgeDistance, MetreDecimals);
    else
        EmptyFields(out, 1);
    if (s.HasEdgeProbability) {
        Field(out, s.EdgeProbability, ProbabilityDecimals);
        Field(out, s.EdgeProbabilityLow, ProbabilityDecimals);
        Field(out, s.EdgeProbabilityHigh, ProbabilityDecimals);
    } else {
        EmptyFields(out, 3);
    }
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
    constexpr std::size_t RunStations = 64;
    const std::size_t runs = (stations + RunStations - 1) / RunStations;
    std::vector<std::string> parts(runs);
    std::atomic<std::size_t> nextRun{0};
    const int threads =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(PassageThreads()), runs));
    RunOnThreadsHandingBack(threads, [&](int) {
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
