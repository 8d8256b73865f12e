// The station update of a batch of points, which settles most points by an estimate in
// double precision, against the exact update point by point: the same extents bit for bit
// and the same fault flags, also for points placed where an estimate is least sure (feet
// on station boundaries and axis ends, points on the axis line, repeated points, values
// out of range).

#include "AreaTestSupport.h"
#include "area/Stations.h"
#include "geo/Courses.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace navorel {
namespace {

constexpr int FaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

struct AxisCase {
    const char *name;
    double x1, y1, x2, y2, d;
};

// Points around the axis in its own frame: along from the start, across to its left.
std::vector<TPoint> PointsAround(const AxisCase &c, int randomPoints = 20000) {
    const double vx = c.x2 - c.x1, vy = c.y2 - c.y1;
    const double length = std::sqrt(vx * vx + vy * vy);
    const double ux = vx / length, uy = vy / length;
    const auto at = [&](double along, double across) {
        return TPoint{c.x1 + along * ux - across * uy, c.y1 + along * uy + across * ux};
    };
    std::vector<TPoint> points;
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> along(-0.1 * length, 1.1 * length);
    std::uniform_real_distribution<double> across(-0.05 * length, 0.05 * length);
    for (int i = 0; i < randomPoints; ++i)
        points.push_back(at(along(random), across(random)));
    // Feet on station boundaries, at and beyond both ends, points on the line, a point
    // repeated.
    const int stations = static_cast<int>(length / c.d);
    for (int k = 0; k <= stations + 1; k += std::max(1, stations / 50))
        for (double a : {-3.0, 0.0, 1e-9, 2.5})
            points.push_back(at(k * c.d, a));
    for (double a : {-1.0, 0.0, 1.0}) {
        points.push_back(at(0, a));
        points.push_back(at(length, a));
    }
    points.push_back({c.x1, c.y1});
    points.push_back({c.x2, c.y2});
    const TPoint repeated = points[points.size() / 2];
    points.push_back(repeated);
    points.push_back(repeated);
    return points;
}

// Far out of range and not numbers: the estimate gives way to the exact computation.
std::vector<TPoint> PointsOutOfRange(const AxisCase &c) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {{1e150, -1e150}, {c.x1 + 1e120, c.y1}, {inf, c.y1},
            {c.x1, -inf},    {nan, c.y1},          {c.x2, nan}};
}

// The batch is given in pieces of these sizes in turn, the first into empty extents; the
// last size is repeated for the rest.
const std::vector<std::size_t> MixedPieces = {1, 7, 493, 5000, 1u << 30};

void ExpectSameExtents(const AxisCase &c, const std::vector<TPoint> &points,
                       const std::vector<std::size_t> &pieces = MixedPieces) {
    SCOPED_TRACE(c.name);
    TAxisTable &axes = State.AxisTable;
    areatest::SetAxis(1, c.x1, c.y1, c.x2, c.y2, c.d);
    axes.Bearing[1] = AxisBearing(c.x1, c.y1, c.x2, c.y2);
    SetUpStations(1);

    std::feclearexcept(FE_ALL_EXCEPT);
    for (const TPoint &q : points)
        UpdateStationExtents(1, q.x, q.y);
    const int exactFlags = std::fetestexcept(FaultFlags);

    const StationAxis axis = StationAxisOf(1);
    std::vector<double> maxOffset(axis.rows, NoMaxOffset), minOffset(axis.rows, NoMinOffset);
    std::size_t first = std::numeric_limits<std::size_t>::max(), last = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    for (std::size_t done = 0, p = 0; done < points.size();
         p = std::min(p + 1, pieces.size() - 1)) {
        const std::size_t n = std::min(pieces[p], points.size() - done);
        WidenStationExtents(axis, points.data() + done, n, maxOffset.data(), minOffset.data(),
                            first, last);
        done += n;
    }
    EXPECT_EQ(std::fetestexcept(FaultFlags), exactFlags);

    int differences = 0, reached = 0;
    for (std::size_t k = 1; k <= axis.rows; ++k) {
        const TStationRow &row = State.StationTable[k];
        const bool same = std::memcmp(&row.MaxOffset[1], &maxOffset[k - 1], sizeof(double)) == 0 &&
                          std::memcmp(&row.MinOffset[1], &minOffset[k - 1], sizeof(double)) == 0;
        differences += same ? 0 : 1;
        if (row.MaxOffset[1] != NoMaxOffset) {
            ++reached;
            EXPECT_TRUE(k >= first && k <= last) << "station " << k << " not reported";
        }
        EXPECT_TRUE(same) << "station " << k << ": " << row.MaxOffset[1] << " / "
                          << maxOffset[k - 1] << ", " << row.MinOffset[1] << " / "
                          << minOffset[k - 1];
        if (differences > 5)
            break;
    }
    EXPECT_GT(reached, 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

const AxisCase Axes[] = {
    {"oblique axis in UTM metres, 2 m stations", 500004.8, 5999996.4, 504803.6, 6006395.6, 2},
    {"south-westward axis", 410000, 6100000, 409000, 6099000.5, 10},
    {"axis across the origin", -300, -200, 400, 500, 7},
    {"short axis with 0.1 m stations", 1000, 2000, 1003, 2004, 0.1},
    {"north-south axis", 5000, 1000, 5000, 1400, 100},
    {"east-west axis", 1000, 2000, 1400, 2000, 100},
    // Ends a few units in the last place apart in x: the foot's y differs from the point's
    // own y by far less than a unit in the last place, so the side rule sees every point
    // on the same side.
    {"nearly north-south axis", 500000, 6000000, 500000.000000001, 6001000, 10},
    {"nearly east-west axis", 500000, 6000000, 501000, 6000000.000000001, 10},
};

// Both routes of the screening: four points at a time (where the processor has AVX2) and
// two at a time.
class WidenStationExtentsRoutes : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { AllowWideScreening(GetParam()); }
    void TearDown() override { AllowWideScreening(true); }
};

TEST_P(WidenStationExtentsRoutes, SameExtentsAsThePointByPointUpdate) {
    for (const AxisCase &c : Axes)
        ExpectSameExtents(c, PointsAround(c));
}

TEST_P(WidenStationExtentsRoutes, SameExtentsAndFlagsForPointsOutOfRange) {
    for (const AxisCase &c : Axes) {
        std::vector<TPoint> points = PointsAround(c);
        const std::vector<TPoint> far = PointsOutOfRange(c);
        points.insert(points.begin() + 50, far.begin(), far.end());
        ExpectSameExtents(c, points);
    }
}

// Extents met before the batch: a point that lies inside them changes nothing, one that
// ties with them changes nothing, one beyond them by the least step widens them.
TEST_P(WidenStationExtentsRoutes, ExtentsMetBeforeDecideWhichPointsCount) {
    const AxisCase &c = Axes[0];
    std::vector<TPoint> points = PointsAround(c);
    ExpectSameExtents(c, points);
    // The same points again, then each again moved by a few units in the last place: the
    // extents of the second batch start from those of the first.
    std::vector<TPoint> again = points;
    for (const TPoint &q : points)
        again.push_back({std::nextafter(q.x, 1e300), std::nextafter(q.y, -1e300)});
    for (const TPoint &q : points)
        again.push_back({std::nextafter(q.x, -1e300), std::nextafter(q.y, 1e300)});
    ExpectSameExtents(c, again);
}

// The points that the blocks of four (or two) leave over are screened one by one: the
// points on station boundaries, axis ends and the line alone, in pieces of one to seven,
// so that each of them is among the one to three left over at some time.
TEST_P(WidenStationExtentsRoutes, PointsLeftOverByTheBlocksAreScreenedAlike) {
    for (const AxisCase &c : Axes)
        for (std::size_t shift = 0; shift < 4; ++shift) {
            std::vector<TPoint> points = PointsAround(c, 0);
            points.insert(points.begin(), shift, TPoint{c.x1, c.y1});
            ExpectSameExtents(c, points, {1, 2, 3, 5, 6, 7, 1, 3});
        }
}

// The screening of a later batch lets pass only points whose estimate comes near the
// extents met before: one whose exact offset lies a few units in the last place beyond
// them while its estimate does not reach them still widens them. Such points are found
// among the neighbours, a few units in the last place apart, of a point 2.5 m off the axis
// at the middle of a station, on either side; a point 3 m off on the other side holds the
// station's other extent, so that only the extent in question lets the point pass.
TEST_P(WidenStationExtentsRoutes, APointJustBeyondTheExtentsMetBeforeWidensThem) {
    const AxisCase &c = Axes[0];
    areatest::SetAxis(1, c.x1, c.y1, c.x2, c.y2, c.d);
    State.AxisTable.Bearing[1] = AxisBearing(c.x1, c.y1, c.x2, c.y2);
    SetUpStations(1);
    const StationAxis axis = StationAxisOf(1);
    // The screening's estimate: the cross product with the axis direction over its length.
    const auto estimate = [&](TPoint q) {
        const double cross = (q.x - axis.x1) * axis.vy - (q.y - axis.y1) * axis.vx;
        return std::copysign(std::fabs(cross) * axis.inverseLength, axis.vx > 0 ? -cross : cross);
    };
    const double length = std::hypot(c.x2 - c.x1, c.y2 - c.y1);
    const double ux = (c.x2 - c.x1) / length, uy = (c.y2 - c.y1) / length;
    const auto at = [&](double along, double across) {
        return TPoint{c.x1 + along * ux - across * uy, c.y1 + along * uy + across * ux};
    };
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side > 0 ? "beyond the max" : "beyond the min");
        bool found = false;
        for (double along = 201; along < 7000 && !found; along += 2) {
            const TPoint first = at(along, 2.5 * side), other = at(along, -3 * side);
            std::size_t k = 0, kOther = 0;
            double firstOffset = 0, otherOffset = 0;
            ASSERT_TRUE(StationOfPoint(axis, first.x, first.y, k, firstOffset));
            ASSERT_TRUE(StationOfPoint(axis, other.x, other.y, kOther, otherOffset));
            ASSERT_EQ(k, kOther);
            for (int i = -8; i <= 8 && !found; ++i)
                for (int j = -8; j <= 8 && !found; ++j) {
                    TPoint q = first;
                    for (int n = 0; n < std::abs(i); ++n)
                        q.x = std::nextafter(q.x, i > 0 ? 1e300 : -1e300);
                    for (int n = 0; n < std::abs(j); ++n)
                        q.y = std::nextafter(q.y, j > 0 ? 1e300 : -1e300);
                    std::size_t kq = 0;
                    double offset = 0;
                    if (!StationOfPoint(axis, q.x, q.y, kq, offset) || kq != k)
                        continue;
                    found = side * (offset - firstOffset) > 0 &&
                            side * (estimate(q) - firstOffset) <= 0;
                    if (!found)
                        continue;
                    std::vector<double> maxOffset(axis.rows, NoMaxOffset);
                    std::vector<double> minOffset(axis.rows, NoMinOffset);
                    std::size_t low = std::numeric_limits<std::size_t>::max(), high = 0;
                    const TPoint before[] = {first, other};
                    WidenStationExtents(axis, before, 2, maxOffset.data(), minOffset.data(), low,
                                        high);
                    WidenStationExtents(axis, &q, 1, maxOffset.data(), minOffset.data(), low, high);
                    EXPECT_EQ(maxOffset[k - 1], side > 0 ? offset : otherOffset);
                    EXPECT_EQ(minOffset[k - 1], side > 0 ? otherOffset : offset);
                }
        }
        EXPECT_TRUE(found);
    }
}

INSTANTIATE_TEST_SUITE_P(, WidenStationExtentsRoutes, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Wide" : "Narrow"; });

} // namespace
} // namespace navorel
