#include "area/Stations.h"

#include "io/NumberWriter.h"
#include "io/ResultFiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace navorel {

namespace {

// Pi in extended precision: a bearing equal to the double nearest pi (an axis pointing due
// south) lies below it.
constexpr Extended PiExtended = 3.1415926535897932385L;

// Offsets of a station that no point has reached; exact in double and in single precision.
constexpr double NoMaxOffset = -1e8;
constexpr double NoMinOffset = 1e8;

// Trunc(L / d) for an axis. L is the length in extended precision rounded to single: the
// station count follows the length as a single-precision real holds it, so 999.99999 m
// counts as 1000 m. The quotient is extended and cut toward zero. A quotient beyond the
// range of the counters (or a zero discretization, which is not divided by) gives a value
// far above every capacity.
long long WholeStationSpans(std::uint8_t axis) {
    const auto &axes = State.AxisTable;
    const Extended dx = static_cast<Extended>(axes.StopX[axis]) - axes.StartX[axis];
    const Extended dy = static_cast<Extended>(axes.StopY[axis]) - axes.StartY[axis];
    const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    const double d = axes.Discretization[axis];
    constexpr long long far = 1LL << 40;
    if (d == 0)
        return far;
    const Extended spans = std::trunc(static_cast<Extended>(length) / d);
    if (!(spans < far))
        return far;
    if (!(spans > -far))
        return -far;
    return static_cast<long long>(spans);
}

bool Between(double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); }

// Rows of the axis's column that SetUpStations fills, within the table.
std::size_t FilledRows(std::uint8_t axis) {
    const std::int32_t n = State.StationCount[axis];
    if (n < 1)
        return 0;
    return static_cast<std::size_t>(n) < MaxStations ? static_cast<std::size_t>(n) : MaxStations;
}

} // namespace

long long AxisStationCount(std::uint8_t axis) { return WholeStationSpans(axis) + 1; }

std::string PassageContourFileName(int passage) {
    return ResultsDir() + "passage" + FormatInteger(passage, 3) + ".txt";
}

std::string StationExtentFileName(int axis, int station) {
    return ResultsDir() + "pasy" + FormatInteger(axis, 4) + "." + FormatInteger(station, 4);
}

void SetUpStations(std::uint8_t axis) {
    const long long n = AxisStationCount(axis);
    constexpr long long lowest = std::numeric_limits<std::int32_t>::min();
    constexpr long long highest = std::numeric_limits<std::int32_t>::max();
    State.StationCount[axis] = static_cast<std::int32_t>(std::clamp(n, lowest, highest));
    const std::size_t rows = FilledRows(axis);
    for (std::size_t r = 1; r <= rows; ++r) {
        TStationRow &row = State.StationTable[r];
        row.StationNumber[axis] = static_cast<double>(r);
        row.MaxOffset[axis] = NoMaxOffset;
        row.MinOffset[axis] = NoMinOffset;
    }
}

void PrepareAxisFiles(std::uint8_t axis) {
    for (int i = 1; i <= State.TrialCount; ++i)
        CreateResultFile(PassageContourFileName(i));
    // Within the rows that SetUpStations fills: a spacing that is not positive, or an
    // axis with more stations than the table holds, is refused before a run starts.
    constexpr long long mostReported = static_cast<long long>(MaxStations) - 1;
    State.OutputStationCount[axis] =
        static_cast<std::uint16_t>(std::clamp(WholeStationSpans(axis), 0LL, mostReported));
    if (State.RunOptions.SaveExtraFiles) {
        // The last station collects extents but is never stored: its file stays empty.
        const int files = State.OutputStationCount[axis] + 1;
        for (int j = 1; j <= files; ++j)
            CreateResultFile(StationExtentFileName(axis, j));
    }
}

TPoint PointDifference(TPoint a, TPoint b) {
    return {static_cast<double>(static_cast<Extended>(b.x) - a.x),
            static_cast<double>(static_cast<Extended>(b.y) - a.y)};
}

double PointDistance(TPoint p, TPoint q) {
    const Extended dx = static_cast<Extended>(p.x) - q.x;
    const Extended dy = static_cast<Extended>(p.y) - q.y;
    return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

TPoint FootOfPerpendicular(TPoint a, TPoint b, TPoint q) {
    // The projection a + t*v with t = ((q - a) . v) / |v|^2, written without t; each
    // numerator is rounded to a double before the division.
    const TPoint v = PointDifference(a, b);
    const Extended vxx = static_cast<Extended>(v.x) * v.x;
    const Extended vyy = static_cast<Extended>(v.y) * v.y;
    const double g = static_cast<double>(vxx + vyy);
    const double numX =
        static_cast<double>(vxx * q.x + vyy * a.x + (static_cast<Extended>(q.y) - a.y) * v.x * v.y);
    const double numY =
        static_cast<double>(vyy * q.y + vxx * a.y + (static_cast<Extended>(q.x) - a.x) * v.x * v.y);
    return {static_cast<double>(numX / static_cast<Extended>(g)),
            static_cast<double>(numY / static_cast<Extended>(g))};
}

void UpdateStationExtents(std::uint8_t axis, double x, double y) {
    const auto &axes = State.AxisTable;
    const double x1 = axes.StartX[axis];
    const double y1 = axes.StartY[axis];
    const double x2 = axes.StopX[axis];
    const double y2 = axes.StopY[axis];
    State.AxisLines[axis] = {{x1, y1}, {x2, y2}};
    const TPoint f = FootOfPerpendicular({x1, y1}, {x2, y2}, {x, y});

    // A point counts when its foot lies between the ends of the axis. The test is made in
    // y; an east-west axis has no extent in y, so there it is made in x.
    if (!(y1 == y2 ? Between(f.x, x1, x2) : Between(f.y, y1, y2)))
        return;

    const Extended alongX = static_cast<Extended>(f.x) - x1;
    const Extended alongY = static_cast<Extended>(f.y) - y1;
    const double dist = static_cast<double>(std::sqrt(alongX * alongX + alongY * alongY));
    const double r = static_cast<double>(dist / static_cast<Extended>(axes.Discretization[axis]));
    // Station k collects the feet in ((k - 1) d, k d]. The rounding is to the nearest
    // integer in the default mode, an exact half going to the even neighbour, so a whole r
    // that is odd moves to the next station. (rint rather than nearbyint: it may raise
    // the inexact flag, which no check looks at, and costs a tenth as much.)
    const Extended k = std::rint(static_cast<Extended>(r) + 0.5L);

    // Offsets are positive on the side with the larger northing. A north-south axis has
    // no extent in x and the foot has the point's own y, so there the side is the one to
    // which positive boundary offsets are drawn: east of a northward axis, west of a
    // southward one.
    const Extended acrossX = static_cast<Extended>(x) - f.x;
    const Extended acrossY = static_cast<Extended>(y) - f.y;
    bool positive;
    if (x1 == x2)
        positive = acrossX * std::cos(static_cast<Extended>(axes.Bearing[axis])) >= 0;
    else
        positive = y >= f.y;
    const Extended distance = std::sqrt(acrossX * acrossX + acrossY * acrossY);
    const double offset = static_cast<double>(positive ? distance : -distance);

    // Row r of the table holds station r, so the station's row is found by its number.
    if (!(k >= 1 && k <= static_cast<Extended>(FilledRows(axis))))
        return;
    TStationRow &row = State.StationTable[static_cast<std::size_t>(k)];
    if (offset > row.MaxOffset[axis])
        row.MaxOffset[axis] = offset;
    if (offset < row.MinOffset[axis])
        row.MinOffset[axis] = offset;
}

void StorePassageExtents(std::uint8_t passage, std::uint8_t axis) {
    std::size_t stations = State.OutputStationCount[axis];
    if (stations > MaxStations)
        stations = MaxStations;
    // Right-hand extent first, as seen from the start looking towards the stop: that is
    // the min offset when the stop lies east of the start, else the max offset.
    const bool minFirst = static_cast<Extended>(State.AxisTable.Bearing[axis]) >= 0 &&
                          static_cast<Extended>(State.AxisTable.Bearing[axis]) < PiExtended;
    std::string line;
    for (std::size_t k = 1; k <= stations; ++k) {
        const TStationRow &row = State.StationTable[k];
        // The stored extents carry single precision, in which both sentinels are exact.
        const float mxSingle = static_cast<float>(row.MaxOffset[axis]);
        const float mnSingle = static_cast<float>(row.MinOffset[axis]);
        const double mx = mxSingle == static_cast<float>(NoMaxOffset) ? 0.0 : mxSingle;
        const double mn = mnSingle == static_cast<float>(NoMinOffset) ? 0.0 : mnSingle;
        State.PassageExtents[k][passage][axis] = {mx, mn};
        if (State.RunOptions.SaveExtraFiles) {
            line.clear();
            AppendFixed(line, minFirst ? mn : mx, 2);
            line += ' ';
            AppendFixed(line, minFirst ? mx : mn, 2);
            line += LineEnd;
            AppendResultFile(StationExtentFileName(axis, static_cast<int>(k)), line);
        }
    }
}

} // namespace navorel
