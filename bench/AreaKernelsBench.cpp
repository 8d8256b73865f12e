// The two kernels of a run's inner loop: placing the dense contour at a track record and
// widening the station extents with each placed point. A run of 10 axes, 20 passages of
// 4000 records and a 500-point dense contour makes 400 million calls of each.

#include "area/HullContour.h"
#include "area/Passages.h"
#include "area/Stations.h"
#include "state/Variables_graph.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace navorel;

// A ship of 150 m by 24 m (496 dense points) and an oblique axis of 4 km with 1 m
// stations, the ship sailing along it.
void SetUpStudy() {
    State.HullCount = 5;
    const double hull[][2] = {{75, 12}, {-75, 12}, {-75, -12}, {75, -12}, {75, 12}};
    for (std::size_t i = 1; i <= 5; ++i)
        State.HullContour[i] = {hull[i - 1][0], hull[i - 1][1], 0, 0};
    DensifyContour();
    TAxisTable &a = State.AxisTable;
    a.StartX[1] = 400000;
    a.StartY[1] = 6000000;
    a.StopX[1] = 400000 + 2000 * std::sqrt(2.0);
    a.StopY[1] = 6000000 + 2000 * std::sqrt(2.0);
    a.Discretization[1] = 1;
    a.Bearing[1] = M_PI / 4;
    SetUpStations(1);
}

TTrackRecord RecordAt(int step) {
    const double along = 100 + 0.9 * (step % 4000);
    return {static_cast<double>(step), 45.25, 400000 + along * std::sqrt(0.5) + 3,
            6000000 + along * std::sqrt(0.5) - 3};
}

void PlaceDenseContour(benchmark::State &state) {
    SetUpStudy();
    int step = 0;
    for (auto _ : state) {
        PlaceContour(State.DenseContour, State.DenseCount, RecordAt(step++), 7);
        benchmark::DoNotOptimize(State.PlacedContour[1]);
    }
    state.SetItemsProcessed(state.iterations() * State.DenseCount);
}

void UpdateExtentsOfPlacedPoints(benchmark::State &state) {
    SetUpStudy();
    // Placed contours of 64 records, replayed.
    constexpr int records = 64;
    static TPoint placed[records][MaxDensePoints];
    for (int r = 0; r < records; ++r) {
        PlaceContour(State.DenseContour, State.DenseCount, RecordAt(r * 61), 7);
        for (std::size_t k = 1; k <= State.DenseCount; ++k)
            placed[r][k - 1] = State.PlacedContour[k];
    }
    int r = 0;
    for (auto _ : state) {
        const TPoint *points = placed[r];
        for (std::size_t k = 0; k < State.DenseCount; ++k)
            UpdateStationExtents(1, points[k].x, points[k].y);
        r = (r + 1) % records;
    }
    benchmark::DoNotOptimize(State.StationTable[100].MaxOffset[1]);
    state.SetItemsProcessed(state.iterations() * State.DenseCount);
}

} // namespace

BENCHMARK(PlaceDenseContour);
BENCHMARK(UpdateExtentsOfPlacedPoints);

BENCHMARK_MAIN();
