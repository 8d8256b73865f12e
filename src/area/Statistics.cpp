#include "area/Statistics.h"

#include "area/Collision.h"
#include "geo/Angles.h"
#include "geo/Courses.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "state/Variables_graph.h"

#include "io/ResultFileNames.h"
#include "state/Threads.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

namespace navorel {

namespace {

// The running sums are single-precision reals: every partial sum is rounded to single.
float AddSingle(float sum, Extended term) { return static_cast<float>(sum + term); }

// Sample standard deviation from the single-precision sums, sqrt((n Sxx - Sx^2) /
// (n (n - 1))); the cancellation of the sums can leave a small negative remainder, which
// counts as zero.
Extended SampleDeviation(std::int32_t n, float sum, float sumOfSquares) {
    if (n == 1)
        return 0;
    const float nTimesSquares = static_cast<float>(n * static_cast<Extended>(sumOfSquares));
    const float squaredSum = static_cast<float>(static_cast<Extended>(sum) * sum);
    float remainder = static_cast<float>(static_cast<Extended>(nTimesSquares) - squaredSum);
    if (remainder < 0)
        remainder = 0;
    return std::sqrt(remainder / (static_cast<Extended>(n) * (n - 1)));
}

} // namespace

void StartBoundaryFile() {
    CreateResultFile(BoundaryFilePath(), std::string(BoundaryFileHeader) + LineEnd);
    if (State.RunOptions.CollisionProbability)
        CreateResultFile(ResultsDir() + CollisionListFileName);
}

void ComputeStationStatistics(int k, std::uint8_t axis) {
    ComputeStationStatistics(k, axis, State.StationStatistics);
}

void ComputeStationStatistics(int k, std::uint8_t axis, TStationStatistics &st) {
    Extended maxOfMax = -1e8L;
    Extended minOfMin = 1e8L;
    float sumMax = 0, sumMin = 0, sumMaxSquares = 0, sumMinSquares = 0;
    std::int32_t n = 0;
    const std::size_t passages = State.TrialCount < MaxPassages ? State.TrialCount : MaxPassages;
    const bool station = k >= 1 && static_cast<std::size_t>(k) <= MaxStations;
    for (std::size_t j = 1; station && j <= passages; ++j) {
        const TExtentPair &extent = State.PassageExtents[static_cast<std::size_t>(k)][j][axis];
        const float x = static_cast<float>(extent.max);
        const float y = static_cast<float>(extent.min);
        // A stored max of exactly zero marks a passage that did not reach the station.
        if (x == 0)
            continue;
        ++n;
        if (x >= maxOfMax)
            maxOfMax = x;
        if (y <= minOfMin)
            minOfMin = y;
        // A square of a single is exact in extended precision.
        sumMax = AddSingle(sumMax, x);
        sumMin = AddSingle(sumMin, y);
        sumMaxSquares = AddSingle(sumMaxSquares, static_cast<Extended>(x) * x);
        sumMinSquares = AddSingle(sumMinSquares, static_cast<Extended>(y) * y);
    }
    st.PassageCount = n;
    if (n == 0) {
        st.MaxOfMax = st.MinOfMin = st.MeanMax = st.MeanMin = 0;
        st.SdMax = st.SdMin = st.UpperBound = st.LowerBound = 0;
        return;
    }
    st.MaxOfMax = maxOfMax;
    st.MinOfMin = minOfMin;
    st.MeanMax = static_cast<Extended>(sumMax) / n;
    st.MeanMin = static_cast<Extended>(sumMin) / n;
    st.SdMax = SampleDeviation(n, sumMax, sumMaxSquares);
    st.SdMin = SampleDeviation(n, sumMin, sumMinSquares);
    st.UpperBound = st.MeanMax + 2 * st.SdMax;
    st.LowerBound = st.MeanMin - 2 * st.SdMin;
}

namespace {

// What StationPoint takes from the axis, the same for every station of it.
struct StationFrame {
    double x1, y1, d;
    Extended c, s;
    bool fromEast; // the start lies east of the stop, or level with it
};

StationFrame StationFrameOf(double startX, double startY, double stopX, double d, double bearing) {
    // cos(beta - 3 pi / 2) = -sin(beta) and sin(beta - 3 pi / 2) = cos(beta): the point is
    // k d along the axis from its start, then v along the normal towards the side on which
    // offsets count as positive.
    const double shifted = static_cast<double>(bearing - ThreeHalvesPi);
    return {startX,
            startY,
            d,
            std::cos(static_cast<Extended>(shifted)),
            std::sin(static_cast<Extended>(shifted)),
            startX >= stopX};
}

StationFrame StationFrameOf(std::uint8_t axis) {
    const auto &axes = State.AxisTable;
    return StationFrameOf(axes.StartX[axis], axes.StartY[axis], axes.StopX[axis],
                          axes.Discretization[axis], axes.Bearing[axis]);
}

void StationPointIn(const StationFrame &f, int k, double v, double &x, double &y) {
    const Extended c = f.c, s = f.s;
    const double x1 = f.x1, y1 = f.y1, d = f.d;
    if (f.fromEast) {
        x = static_cast<double>(x1 - (c * k * d - s * v));
        y = static_cast<double>(y1 + (s * k * d + c * v));
    } else {
        x = static_cast<double>(x1 - (c * k * d + s * v));
        y = static_cast<double>(y1 + (s * k * d - c * v));
    }
}

void AppendPointIn(std::string &row, const StationFrame &frame, int k, Extended v) {
    double x = 0;
    double y = 0;
    StationPointIn(frame, k, static_cast<double>(v), x, y);
    if (!row.empty())
        row += ' ';
    AppendFixed(row, x, 2);
    row += ' ';
    AppendFixed(row, y, 2);
}

} // namespace

void StationPoint(int k, std::uint8_t axis, double v, double &x, double &y) {
    StationPointIn(StationFrameOf(axis), k, v, x, y);
}

void StationPointOfAxis(double startX, double startY, double stopX, double stopY, double d, int k,
                        double v, double &x, double &y) {
    StationPointIn(
        StationFrameOf(startX, startY, stopX, d, AxisBearing(startX, startY, stopX, stopY)), k, v,
        x, y);
}

bool PositiveOffsetsRight(double startX, double stopX) {
    // With the axis vector (sin b, cos b), StationPoint moves a positive offset along
    // (cos b, -sin b), its right-hand normal, when the start lies east of the stop or level
    // with it, and along the opposite normal when the stop lies east of the start. So the
    // side follows from the eastings of the ends alone, for an exactly north-south axis too.
    return startX >= stopX;
}

bool PositiveOffsetsRight(std::uint8_t axis) {
    return PositiveOffsetsRight(State.AxisTable.StartX[axis], State.AxisTable.StopX[axis]);
}

namespace {

// The rows of stations first .. last of an axis: the boundary file's and, with the collision
// probability on, the collision file's. The floating-point exception flags that the rows
// raise are those of the calling thread.
struct StationRows {
    std::string rows, collision;
    TStationStatistics last{};
};

void AppendStationRows(StationRows &out, std::uint8_t axis, int first, int last) {
    const Extended bearing = State.AxisTable.Bearing[axis];
    // Pairs start with the boundary towards the right-hand side of the axis, seen from its
    // start: the min offsets when the stop lies east of the start, else the max offsets.
    // Chosen by the bearing, an exactly north-south axis takes the min offsets first, its
    // left-hand side (see PositiveOffsetsRight).
    const bool minFirst = bearing >= 0 && bearing < Pi;
    const StationFrame frame = StationFrameOf(axis);
    TStationStatistics &st = out.last;
    std::string row;
    for (int k = first; k <= last; ++k) {
        ComputeStationStatistics(k, axis, st);
        row.clear();
        AppendPointIn(row, frame, k, minFirst ? st.MinOfMin : st.MaxOfMax);
        AppendPointIn(row, frame, k, minFirst ? st.MaxOfMax : st.MinOfMin);
        AppendPointIn(row, frame, k, minFirst ? st.MeanMin : st.MeanMax);
        AppendPointIn(row, frame, k, minFirst ? st.MeanMax : st.MeanMin);
        AppendPointIn(row, frame, k, minFirst ? st.LowerBound : st.UpperBound);
        AppendPointIn(row, frame, k, minFirst ? st.UpperBound : st.LowerBound);
        out.rows += row;
        out.rows += LineEnd;
        if (State.RunOptions.CollisionProbability)
            AppendCollisionRow(out.collision, k, st);
    }
}

} // namespace

void utworz_zbiory(std::uint8_t axis) {
    const int stations = State.OutputStationCount[axis];
    if (stations < 1)
        return;
    // The stations are independent of one another: runs of them are computed on several
    // threads, each with its own statistics and exception flags, and their rows go out in
    // station order. A fault anywhere in the axis is raised here after all its rows are
    // written, as when the stations are taken one after the other.
    constexpr int StationsPerRun = 256;
    const int runs = std::clamp((stations + StationsPerRun - 1) / StationsPerRun, 1,
                                std::max(1, PassageThreads()));
    std::vector<StationRows> parts(static_cast<std::size_t>(runs));
    const auto work = [&](int r) {
        const int first = 1 + static_cast<int>(static_cast<long long>(stations) * r / runs);
        const int last = static_cast<int>(static_cast<long long>(stations) * (r + 1) / runs);
        AppendStationRows(parts[static_cast<std::size_t>(r)], axis, first, last);
    };
    RunOnThreadsHandingBack(runs, work);
    State.StationStatistics = parts.back().last;

    // The rows go out in pieces of a bounded size, each file opened once per piece.
    constexpr std::size_t FlushBytes = 1 << 20;
    std::string rows, collision;
    for (const StationRows &part : parts) {
        rows += part.rows;
        collision += part.collision;
        if (rows.size() >= FlushBytes) {
            AppendResultFile(BoundaryFilePath(), rows);
            rows.clear();
        }
        if (collision.size() >= FlushBytes) {
            AppendResultFile(CollisionFileName(axis), collision);
            collision.clear();
        }
    }
    if (!rows.empty())
        AppendResultFile(BoundaryFilePath(), rows);
    if (!collision.empty())
        AppendResultFile(CollisionFileName(axis), collision);
}

} // namespace navorel
