#include "stats/StationStatisticsFile.h"

#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "state/ExtraOptions.h"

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
    out += LineEnd;
}

void StartStationStatisticsFile() {
    if (!ExtraOptions.StationStatistics)
        return;
    CreateResultFile(StationStatisticsPath(), std::string(StationStatisticsHeader) + LineEnd);
}

void AppendStationStatistics(std::uint8_t axis) {
    if (!ExtraOptions.StationStatistics || axis < 1 || axis > MaxAxes)
        return;
    std::size_t stations = State.OutputStationCount[axis];
    if (stations > MaxStations)
        stations = MaxStations;
    std::string rows;
    for (std::size_t k = 1; k <= stations; ++k)
        AppendStationStatisticsRow(rows, SummariseKeptStation(axis, static_cast<int>(k)));
    if (!rows.empty())
        AppendResultFile(StationStatisticsPath(), rows);
}

} // namespace navorel
