// The kernels of a whole run on the worst-case study (10 axes of 3999 stations, 20
// passages of 4000 records, a hull of 257 points with 493 dense points): placing the dense
// contour, the station update, writing the passage contour files' numbers, and the whole
// computation of a run (placement and station updates of every passage for every axis) on
// a given number of threads, without reading or writing a file; and the clearances of every
// passage to twenty chart features (the study's five and fifteen more buoys, beacons and
// lines along its fairway edges), next to the computation.
//
//   navorel_bench_run [--threads N] [benchmark options]
// runs the computation on 1 and on N threads (default: every processor).

#include "PerfStudy.h"

#include "area/ContourRotation.h"
#include "area/Displacement.h"
#include "area/HullContour.h"
#include "area/PassageSweep.h"
#include "area/Passages.h"
#include "area/Stations.h"
#include "geo/Angles.h"
#include "geo/Courses.h"
#include "gis/Clearances.h"
#include "io/AreaConfiguration.h"
#include "io/NumberWriter.h"
#include "io/ShipContour.h"
#include "io/TrialFiles.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace navorel;

std::vector<std::vector<TTrackRecord>> Records;

// Writes the study into a temporary folder, reads it into the run state as a run does, and
// keeps every trial's records in memory.
void LoadWorstCase() {
    perfstudy::WrittenStudy written;
    std::string previous;
    const std::string folder = perfstudy::EnterTemporaryStudy(perfstudy::WorstCaseShape(),
                                                              "navorel-bench", written, previous);

    State.RunOptions = {true, true, false, true, 0};
    ReadAreaConfiguration(904, 602);
    State.ShipFile = folder + "/" + written.shipFile;
    ReadShipContour();
    TAxisTable &a = State.AxisTable;
    for (std::uint8_t k = 1; k <= State.AxisCount; ++k) {
        a.Bearing[k] = AxisBearing(a.StartX[k], a.StartY[k], a.StopX[k], a.StopY[k]);
        SetUpStations(k);
        SetOutputStationCount(k);
    }
    for (std::size_t i = 1; i <= State.HullCount; ++i) {
        TContourPoint &p = State.HullContour[i];
        ContourToPolar(p.x, p.y, p.radius, p.angle);
    }
    DensifyContour();
    State.TrialCount = static_cast<std::uint8_t>(written.trialFiles.size());
    for (std::size_t p = 1; p <= State.TrialCount; ++p) {
        State.TrialList[p] = folder + "/" + written.trialFiles[p - 1];
        OpenTrial(State.TrialList[p]);
        std::vector<TTrackRecord> records;
        while (records.size() < MaxRecords && !EndOfTrial() && ReadTrackRecord())
            records.push_back(State.CurrentTrack);
        CloseTrial();
        Records.push_back(std::move(records));
    }
    if (::chdir(previous.c_str()) != 0)
        std::abort();
    std::filesystem::remove_all(folder);
}

void PlaceContour(benchmark::State &state) {
    TPoint placed[MaxDensePoints];
    std::size_t p = 0, j = 0;
    for (auto _ : state) {
        PlaceContourInto(State.DenseContour, State.DenseCount, Records[p][j],
                         State.RunOptions.NorthOrientation, placed);
        benchmark::DoNotOptimize(placed[0]);
        if (++j == Records[p].size()) {
            j = 0;
            p = (p + 1) % Records.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * State.DenseCount);
}

// The same by the rotation's one-point route, that of processors without AVX2 and FMA
// (the displacements only).
void PlaceContourScalar(benchmark::State &state) {
    double dx[MaxDensePoints], dy[MaxDensePoints];
    std::size_t p = 0, j = 0;
    for (auto _ : state) {
        RotatedDisplacements(State.DenseContour.begin(), State.DenseCount, Records[p][j].Heading,
                             State.RunOptions.NorthOrientation, dx, dy, false);
        benchmark::DoNotOptimize(dx[0]);
        if (++j == Records[p].size()) {
            j = 0;
            p = (p + 1) % Records.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * State.DenseCount);
}

// The same placement by the C library's sine and cosine alone, each displacement rounded
// from the extended product: the reference that the placement's faster route equals.
void PlaceContourLibrary(benchmark::State &state) {
    TPoint placed[MaxDensePoints];
    std::size_t p = 0, j = 0;
    const TContourPoint *point = State.DenseContour.begin();
    for (auto _ : state) {
        const TTrackRecord &record = Records[p][j];
        for (std::size_t i = 0; i < State.DenseCount; ++i) {
            const Extended betaDeg =
                record.Heading - point[i].angle + State.RunOptions.NorthOrientation;
            const TDisplacement d = LibraryDisplacement(point[i].radius, betaDeg * DegToRad);
            placed[i] = {static_cast<double>(record.Easting + d.dx),
                         static_cast<double>(record.Northing + d.dy)};
        }
        benchmark::DoNotOptimize(placed[0]);
        if (++j == Records[p].size()) {
            j = 0;
            p = (p + 1) % Records.size();
        }
    }
    state.SetItemsProcessed(state.iterations() * State.DenseCount);
}

// The dense contours of the first passage's records, placed once.
std::vector<TPoint> PlacedPassage() {
    std::vector<TPoint> placed(Records[0].size() * State.DenseCount);
    for (std::size_t j = 0; j < Records[0].size(); ++j)
        PlaceContourInto(State.DenseContour, State.DenseCount, Records[0][j],
                         State.RunOptions.NorthOrientation, &placed[j * State.DenseCount]);
    return placed;
}

// The dense contours of 100 records for all ten axes, piece after piece of a passage, into
// the extents of the passage, as a thread of the run does it.
void UpdateStationExtentsScreened(benchmark::State &state) {
    constexpr std::size_t piece = 100;
    const std::vector<TPoint> placed = PlacedPassage();
    std::vector<StationAxis> axes;
    std::vector<std::vector<double>> maxOffset, minOffset;
    for (std::uint8_t k = 1; k <= State.AxisCount; ++k) {
        axes.push_back(StationAxisOf(k));
        maxOffset.emplace_back(MaxStations, NoMaxOffset);
        minOffset.emplace_back(MaxStations, NoMinOffset);
    }
    std::size_t j = 0;
    for (auto _ : state) {
        for (std::size_t a = 0; a < axes.size(); ++a) {
            std::size_t first = MaxStations, last = 0;
            WidenStationExtents(axes[a], &placed[j * State.DenseCount], piece * State.DenseCount,
                                maxOffset[a].data(), minOffset[a].data(), first, last);
        }
        j += piece;
        if (j + piece > Records[0].size()) {
            j = 0;
            for (std::size_t a = 0; a < axes.size(); ++a) {
                std::fill(maxOffset[a].begin(), maxOffset[a].end(), NoMaxOffset);
                std::fill(minOffset[a].begin(), minOffset[a].end(), NoMinOffset);
            }
        }
    }
    benchmark::DoNotOptimize(maxOffset[0][100]);
    state.SetItemsProcessed(state.iterations() * piece * State.DenseCount * State.AxisCount);
}

// The same point by point through the station table, every point computed exactly.
void UpdateStationExtentsExact(benchmark::State &state) {
    const std::vector<TPoint> placed = PlacedPassage();
    std::size_t j = 0;
    for (auto _ : state) {
        const TPoint *points = &placed[j * State.DenseCount];
        for (std::uint8_t k = 1; k <= State.AxisCount; ++k)
            for (std::size_t i = 0; i < State.DenseCount; ++i)
                UpdateStationExtents(k, points[i].x, points[i].y);
        if (++j == Records[0].size()) {
            j = 0;
            for (std::uint8_t k = 1; k <= State.AxisCount; ++k)
                SetUpStations(k);
        }
    }
    state.SetItemsProcessed(state.iterations() * State.DenseCount * State.AxisCount);
}

// The two lines of a passage contour file for one record: 257 eastings, 257 northings.
void WritePassageContourLines(benchmark::State &state) {
    const std::vector<TPoint> placed = PlacedPassage();
    std::string text;
    std::size_t j = 0;
    for (auto _ : state) {
        text.clear();
        const TPoint *points = &placed[j * State.DenseCount];
        for (std::size_t i = 0; i < State.HullCount; ++i) {
            AppendFixed(text, points[i % State.DenseCount].x, 3);
            text += ' ';
        }
        for (std::size_t i = 0; i < State.HullCount; ++i) {
            AppendFixed(text, points[i % State.DenseCount].y, 3);
            text += ' ';
        }
        benchmark::DoNotOptimize(text.data());
        j = (j + 1) % Records[0].size();
    }
    state.SetItemsProcessed(state.iterations() * 2 * State.HullCount);
}

// The same lines by the shorter route of the passage processing, into a line buffer as
// the passage processing writes them.
void WritePassageContourLinesQuick(benchmark::State &state) {
    const std::vector<TPoint> placed = PlacedPassage();
    std::vector<char> line(2 * State.HullCount * 24 + MaxFixedChars);
    std::size_t j = 0;
    for (auto _ : state) {
        const TPoint *points = &placed[j * State.DenseCount];
        std::size_t n = 0;
        for (int coordinate = 0; coordinate < 2; ++coordinate) {
            for (std::size_t i = 0; i < State.HullCount; ++i) {
                if (i > 0)
                    line[n++] = ' ';
                const TPoint &point = points[std::min<std::size_t>(i, State.DenseCount - 1)];
                n += WriteThreeDecimals(&line[n], coordinate == 0 ? point.x : point.y);
            }
            line[n++] = '\r';
            line[n++] = '\n';
        }
        benchmark::DoNotOptimize(line.data());
        benchmark::ClobberMemory();
        j = (j + 1) % Records[0].size();
    }
    state.SetItemsProcessed(state.iterations() * 2 * State.HullCount);
}

// Placement and station updates of all passages for all axes (or the first alone).
void Computation(benchmark::State &state, int threads, std::uint8_t axes) {
    SetPassageThreads(threads);
    for (auto _ : state)
        ComputePassages(Records, 1, axes);
    SetPassageThreads(0);
    state.counters["threads"] = threads;
    state.counters["axes"] = axes;
}

// Fifteen more chart features where passages come close: ten buoys and beacons on the
// fairway edges' points and five short lines from them, so that the study has twenty.
void AddChartFeatures() {
    std::size_t points = 0;
    for (std::size_t f = 1; f <= State.FeatureCount; ++f)
        points += State.FeatureTable[f].PointCount;
    const std::size_t edges = State.EdgeCount;
    for (int i = 0; i < 15; ++i) {
        const TPoint at = State.EdgePoints[1 + (static_cast<std::size_t>(i) + 1) * edges / 16];
        TFeature &feature = State.FeatureTable[++State.FeatureCount];
        feature.FileName = "bench_feature_" + std::to_string(i + 1);
        if (i < 10) {
            feature.TypeCode = i % 2 == 0 ? 3 : 4;
            feature.PointCount = 1;
            State.FeaturePoints[++points] = at;
        } else {
            feature.TypeCode = 5;
            feature.PointCount = 3;
            State.FeaturePoints[++points] = at;
            State.FeaturePoints[++points] = {at.x + 50, at.y};
            State.FeaturePoints[++points] = {at.x + 100, at.y + 20};
        }
    }
}

// The clearances of the passages whose placed hulls the computation has left in the
// position history.
void Clearances(benchmark::State &state) {
    ClearanceResults results;
    std::string error;
    for (auto _ : state) {
        if (!ComputeClearances(results, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(results.Rows.data());
    }
    state.counters["features"] = static_cast<double>(State.FeatureCount);
    state.counters["rows"] = static_cast<double>(results.Rows.size());
}

// The position history and the record counts of every passage, as the first axis of a run
// leaves them, then their clearances.
void ClearancesOfTheComputation(benchmark::State &state) {
    ComputePassages(Records, 1, 1);
    for (std::size_t p = 1; p <= Records.size(); ++p)
        State.RecordCount[p] = static_cast<std::uint16_t>(Records[p - 1].size());
    Clearances(state);
}

} // namespace

int main(int argc, char **argv) {
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    if (threads < 1)
        threads = 1;
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    LoadWorstCase();

    benchmark::RegisterBenchmark("PlaceContour", PlaceContour);
    benchmark::RegisterBenchmark("PlaceContour/scalar", PlaceContourScalar);
    benchmark::RegisterBenchmark("PlaceContour/libraryTrigonometry", PlaceContourLibrary);
    benchmark::RegisterBenchmark("UpdateStationExtents/screened", UpdateStationExtentsScreened);
    benchmark::RegisterBenchmark("UpdateStationExtents/exact", UpdateStationExtentsExact);
    benchmark::RegisterBenchmark("NumberWriting/passageContourLines", WritePassageContourLines);
    benchmark::RegisterBenchmark("NumberWriting/passageContourLines/threeDecimals",
                                 WritePassageContourLinesQuick);
    const std::uint8_t axes = State.AxisCount;
    for (int n : {1, threads}) {
        benchmark::RegisterBenchmark(("Computation/axes:10/threads:" + std::to_string(n)).c_str(),
                                     [=](benchmark::State &s) { Computation(s, n, axes); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(n == 1 ? 1 : 3);
        if (threads == 1)
            break;
    }
    benchmark::RegisterBenchmark(("Computation/axes:1/threads:" + std::to_string(threads)).c_str(),
                                 [=](benchmark::State &s) { Computation(s, threads, 1); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    AddChartFeatures();
    benchmark::RegisterBenchmark("Clearances/features:20", ClearancesOfTheComputation)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
