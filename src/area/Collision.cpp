#include "area/Collision.h"

#include "area/Stations.h"
#include "geo/NormalDistribution.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "state/Variables_graph.h"

#include <cmath>

namespace navorel {

namespace {

// The resampled edge of the axis being prepared, rebuilt by every SampleFairwayEdge.
Table<TPoint, MaxDenseEdgePoints> DenseEdge;

Extended SegmentLength(TPoint a, TPoint b) {
    const Extended dx = static_cast<Extended>(b.x) - a.x;
    const Extended dy = static_cast<Extended>(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// One component of a step of length d from the walk point towards the segment's end: `w`,
// `from` and `to` are this coordinate of the walk point and of the segment's ends, the
// `other` values the other coordinate. The sign is the segment's own direction; a segment
// that keeps this coordinate, or a walk point that already has the end's value (an
// infinite slope), gives no step.
Extended StepComponent(double d, double w, double from, double to, double otherW, double otherTo) {
    if (from == to || w == to)
        return 0;
    const Extended sign = from > to ? -1 : 1;
    const Extended m = (static_cast<Extended>(otherTo) - otherW) / (static_cast<Extended>(to) - w);
    return sign * d / std::sqrt(1 + m * m);
}

// Walks the edge in steps of d, each segment taking as many steps as there are values
// d/2, 3d/2, 5d/2, ... below its length, the walk carrying on from its last point across
// every vertex. Returns the number of points stored.
std::size_t ResampleEdge(double d) {
    std::size_t count = 0;
    const std::size_t edgeCount = State.EdgeCount < MaxEdgePoints ? State.EdgeCount : MaxEdgePoints;
    for (std::size_t k = 1; k < edgeCount; ++k) {
        const TPoint from = State.EdgePoints[k];
        const TPoint to = State.EdgePoints[k + 1];
        const Extended length = SegmentLength(from, to);
        TPoint w = count > 0 ? DenseEdge[count] : from;
        for (Extended t = static_cast<Extended>(d) / 2; t < length; t += d) {
            if (count == MaxDenseEdgePoints)
                return count;
            const Extended dx = StepComponent(d, w.x, from.x, to.x, w.y, to.y);
            const Extended dy = StepComponent(d, w.y, from.y, to.y, w.x, to.x);
            w = {static_cast<double>(w.x + dx), static_cast<double>(w.y + dy)};
            DenseEdge[++count] = w;
        }
    }
    return count;
}

bool Between(double v, double a, double b) { return (a <= v && v <= b) || (b <= v && v <= a); }

} // namespace

void StartCollisionFile(std::uint8_t axis) { CreateResultFile(CollisionFileName(axis)); }

long long DenseEdgePointCount(std::uint8_t axis) {
    const double d = State.AxisTable.Discretization[axis];
    constexpr long long enough = static_cast<long long>(MaxDenseEdgePoints) + 1;
    if (!(d > 0))
        return enough;
    const std::size_t edgeCount = State.EdgeCount < MaxEdgePoints ? State.EdgeCount : MaxEdgePoints;
    long long count = 0;
    for (std::size_t k = 1; k < edgeCount && count < enough; ++k) {
        const Extended length = SegmentLength(State.EdgePoints[k], State.EdgePoints[k + 1]);
        for (Extended t = static_cast<Extended>(d) / 2; t < length && count < enough; t += d)
            ++count;
    }
    return count;
}

void SampleFairwayEdge(std::uint8_t axis) {
    StartCollisionFile(axis);
    const auto &axes = State.AxisTable;
    const double d = axes.Discretization[axis];
    const TPoint start = {axes.StartX[axis], axes.StartY[axis]};
    const TPoint stop = {axes.StopX[axis], axes.StopY[axis]};
    const std::size_t count = ResampleEdge(d);

    // Station j takes the first walked point whose foot lies in the band ((j - 1) d, j d]
    // along the axis; the band moves on only when a point is taken.
    std::string positions;
    Extended band = d;
    std::size_t j = 0;
    for (std::size_t i = 1; i <= count && j < MaxStations; ++i) {
        const TPoint point = DenseEdge[i];
        const TPoint foot = FootOfPerpendicular(start, stop, point);
        // The foot lies on the axis when it lies between the ends in x or in y; an axis
        // that keeps one coordinate is tested in the other alone.
        bool onAxis;
        if (start.y == stop.y)
            onAxis = Between(foot.x, start.x, stop.x);
        else if (start.x == stop.x)
            onAxis = Between(foot.y, start.y, stop.y);
        else
            onAxis = Between(foot.x, start.x, stop.x) || Between(foot.y, start.y, stop.y);
        const double along = PointDistance(foot, start);
        if (onAxis && band - d < along && along <= band) {
            ++j;
            State.EdgeDistance[j] = PointDistance(point, foot);
            AppendFixed(positions, along, 2);
            positions += LineEnd;
            band += d;
        }
    }
    CreateResultFile(ResultsDir() + EdgePositionsFileName, positions);
}

void AppendCollisionRow(std::string &out, int k) {
    AppendCollisionRow(out, k, State.StationStatistics);
}

void AppendCollisionRow(std::string &out, int k, const TStationStatistics &st) {
    if (k < 1 || static_cast<std::size_t>(k) > MaxStations)
        return;
    const double edgeDistance = State.EdgeDistance[static_cast<std::size_t>(k)];
    // Two-sided tail beyond the edge; an edge closer than the mean max offset gives 1.
    Extended p = 2 * (1 - NormalProbability(st.MeanMax, st.SdMax, edgeDistance));
    if (p > 1)
        p = 1;
    AppendInteger(out, k);
    out += ' ';
    AppendFixed(out, edgeDistance, 2);
    out += ' ';
    AppendFixed(out, p, 20);
    out += ' ';
    out += LineEnd;
}

void WriteCollisionRow(std::uint8_t axis, int k) {
    if (k < 1 || static_cast<std::size_t>(k) > MaxStations)
        return;
    std::string line;
    AppendCollisionRow(line, k);
    AppendResultFile(CollisionFileName(axis), line);
}

} // namespace navorel
