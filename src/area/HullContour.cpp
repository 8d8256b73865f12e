#include "area/HullContour.h"

#include "geo/Angles.h"
#include "io/NumberWriter.h"
#include "io/ResultFileNames.h"
#include "io/ResultFiles.h"
#include "state/Variables_graph.h"

#include <cmath>
#include <string>

namespace navorel {

namespace {

// Spacing of the points filled in along every edge of the contour, metres.
constexpr Extended DenseSpacing = 2;

Extended EdgeLength(const TContourPoint &p, const TContourPoint &q) {
    const Extended dx = static_cast<Extended>(q.x) - p.x;
    const Extended dy = static_cast<Extended>(q.y) - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

// One coordinate of the point 2 m on from the last point towards the edge's end: `from`
// and `to` are this coordinate of the two, `otherFrom` and `otherTo` the other one. A
// coordinate that the edge does not change stays as it is.
double StepTowards(double from, double to, double otherFrom, double otherTo) {
    if (to == from)
        return from;
    const Extended s = to > from ? 1 : -1;
    const Extended m =
        (static_cast<Extended>(otherTo) - otherFrom) / (static_cast<Extended>(to) - from);
    return static_cast<double>(from + DenseSpacing * s / std::sqrt(m * m + 1));
}

} // namespace

void ContourToPolar(double x, double y, double &radius, double &angle) {
    // The radius carries the sign of x so that points abaft the origin keep an angle within
    // [-90, 90] and one placement formula serves both ends of the ship.
    const Extended s = x >= 0 ? 1 : -1;
    radius = static_cast<double>(
        s * std::sqrt(static_cast<Extended>(x) * x + static_cast<Extended>(y) * y));
    if (y == 0)
        angle = 0;
    else if (x == 0)
        angle = y > 0 ? 90 : -90;
    else
        angle = static_cast<double>(std::atan(static_cast<Extended>(y) / x) * RadToDeg);
}

void DensifyContour() {
    auto &dense = State.DenseContour;
    const std::size_t hullCount = State.HullCount < MaxHullPoints ? State.HullCount : MaxHullPoints;
    if (hullCount == 0) {
        State.DenseCount = 0;
        return;
    }
    // The last entry of the table is kept for the point that closes the outline.
    constexpr std::size_t lastFill = MaxDensePoints - 1;
    std::size_t k = 0;
    for (std::size_t i = 1; i < hullCount && k < lastFill; ++i) {
        const TContourPoint &p = State.HullContour[i];
        const TContourPoint &q = State.HullContour[i + 1];
        ++k;
        dense[k].x = p.x;
        dense[k].y = p.y;
        const Extended length = EdgeLength(p, q);
        // Every point lies exactly 2 m on from the one before; each coordinate moves on its
        // own from the last point written.
        for (Extended d = DenseSpacing; length > d && k < lastFill; d += DenseSpacing) {
            const TContourPoint a = dense[k];
            ++k;
            dense[k].x = StepTowards(a.x, q.x, a.y, q.y);
            dense[k].y = StepTowards(a.y, q.y, a.x, q.x);
        }
    }
    if (k == 0) {
        // A single hull point: the contour is that point alone.
        dense[1].x = State.HullContour[1].x;
        dense[1].y = State.HullContour[1].y;
        k = 1;
    } else {
        // The first point closes the outline in place of the last hull point.
        ++k;
        dense[k].x = dense[1].x;
        dense[k].y = dense[1].y;
    }
    State.DenseCount = static_cast<std::uint16_t>(k);
    for (std::size_t i = 1; i <= k; ++i)
        ContourToPolar(dense[i].x, dense[i].y, dense[i].radius, dense[i].angle);
}

long long DenseContourPointCount() {
    const std::size_t hullCount = State.HullCount < MaxHullPoints ? State.HullCount : MaxHullPoints;
    if (hullCount < 2)
        return static_cast<long long>(hullCount);
    // Counting stops once the capacity is passed, so a huge edge cannot keep it busy.
    constexpr long long enough = static_cast<long long>(MaxDensePoints) + 1;
    long long count = 1; // the closing point
    for (std::size_t i = 1; i < hullCount && count <= enough; ++i) {
        ++count;
        const Extended length = EdgeLength(State.HullContour[i], State.HullContour[i + 1]);
        for (Extended d = DenseSpacing; length > d && count <= enough; d += DenseSpacing)
            ++count;
    }
    return count;
}

void WriteDenseContourFile() {
    std::string text = "x[m] y[m]";
    text += LineEnd;
    for (std::size_t i = 1; i <= State.DenseCount; ++i) {
        AppendFixed(text, State.DenseContour[i].x, 3);
        text += ' ';
        AppendFixed(text, State.DenseContour[i].y, 3);
        text += ' ';
        text += LineEnd;
    }
    CreateResultFile(ResultsDir() + DenseContourFileName, text);
}

} // namespace navorel
