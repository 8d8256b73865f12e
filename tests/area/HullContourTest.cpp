/*
 * Checks how a hull outline is prepared: points become a signed radius and angle, and edges are
 * filled with points 2 m apart. A test first hands its points to SetHull, because
 * DenseContourPointCount and DensifyContour work on the outline held in the shared State.
 * DensifyContour leaves its result in State.DenseContour, counted from 1, and its length in
 * State.DenseCount.
 */
#include "area/HullContour.h"

#include "AreaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace navorel {
namespace {

using areatest::SetHull;

// The angle stays within 90 degrees, so a point astern is told by its negative radius: (-3, 4)
// gives atan(4/-3) = -53.13 degrees and radius -5, and -5 cos(-53.13) = -3, -5 sin(-53.13) = 4
// lead back to it.
TEST(ContourToPolar, SignedRadiusAndAngleWithinAQuarterTurnEitherSide) {
    // atan(4/3) in degrees, from 53.130102354155978703 (hand value of the arc tangent).
    constexpr double a = 53.13010235415598;
    struct Case {
        const char *name;
        double x, y, radius, angleDeg;
    } cases[] = {
        {"ahead and to port", 3, 4, 5, a},
        {"abaft and to port: radius negative", -3, 4, -5, -a},
        {"abaft and to starboard", -3, -4, -5, a},
        {"abeam to port", 0, 5, 5, 90},
        {"abeam to starboard: x = 0 counts as ahead", 0, -5, 5, -90},
        {"right astern", -7, 0, -7, 0},
        {"origin", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Starting at 99 makes an output left unwritten fail even for the origin, where both must
        // become 0.
        double radius = 99, angle = 99;
        ContourToPolar(c.x, c.y, radius, angle);
        EXPECT_EQ(radius, c.radius) << c.name;
        EXPECT_NEAR(angle, c.angleDeg, 1e-13) << c.name;
        // The placement rebuilds the point from the pair.
        EXPECT_NEAR(radius * std::cos(angle * M_PI / 180), c.x, 1e-12) << c.name;
        EXPECT_NEAR(radius * std::sin(angle * M_PI / 180), c.y, 1e-12) << c.name;
    }
}

TEST(DensifyContour, WorkedTriangleGivesItsFileLineForLine) {
    areatest::ResultsFolder folder;
    SetHull({{0, 0}, {5, 0}, {5, 3}, {0, 0}});
    DensifyContour();
    // The start is 1 point, the 5 m edge adds 2 and its end, the 3 m edge 1 and its end, the
    // sloping 5.83 m edge 2, and the closing point makes 9.
    ASSERT_EQ(State.DenseCount, 9);
    WriteDenseContourFile();
    EXPECT_EQ(areatest::ReadResult("wod_zag.txt"), "x[m] y[m]\r\n"
                                                   "0.000 0.000 \r\n"
                                                   "2.000 0.000 \r\n"
                                                   "4.000 0.000 \r\n"
                                                   "5.000 0.000 \r\n"
                                                   "5.000 2.000 \r\n"
                                                   "5.000 3.000 \r\n"
                                                   "3.285 1.971 \r\n"
                                                   "1.570 0.942 \r\n"
                                                   "0.000 0.000 \r\n");
    // Every dense point carries its polar pair: (5, 3) is sqrt(34) m at atan(3/5).
    EXPECT_EQ(State.DenseContour[6].radius, std::sqrt(34.0));
    EXPECT_NEAR(State.DenseContour[6].angle, 30.963756532073521, 1e-13);
}

// Filled points lie at multiples of 2 m strictly short of the edge's length. The last hull point
// only bounds its edge; the first point is stored in its place.
TEST(DensifyContour, FillsEveryEdgeBelowItsLengthAndClosesOntoTheFirstPoint) {
    struct Case {
        const char *name;
        std::vector<TPoint> hull;
        std::vector<TPoint> dense;
    } cases[] = {
        {"an edge of exactly 2 m gets no point", {{0, 0}, {2, 0}}, {{0, 0}, {0, 0}}},
        {"an edge of exactly 4 m gets one", {{0, 0}, {0, 4}}, {{0, 0}, {0, 2}, {0, 0}}},
        {"an edge of 4.1 m gets two", {{0, 0}, {-4.1, 0}}, {{0, 0}, {-2, 0}, {-4, 0}, {0, 0}}},
        {"a repeated point is an edge of length 0",
         {{0, 0}, {0, 0}, {3, 0}},
         {{0, 0}, {0, 0}, {2, 0}, {0, 0}}},
        {"an open contour loses its last point and jumps back unfilled",
         {{0, 0}, {5, 0}, {5, 3}},
         {{0, 0}, {2, 0}, {4, 0}, {5, 0}, {5, 2}, {0, 0}}},
        {"a diagonal edge moves 2 m along itself",
         {{1, 1}, {4, 5}},
         {{1, 1}, {2.2, 2.6}, {3.4, 4.2}, {1, 1}}},
    };
    for (const Case &c : cases) {
        SetHull(c.hull);
        EXPECT_EQ(DenseContourPointCount(), static_cast<long long>(c.dense.size())) << c.name;
        DensifyContour();
        // A wrong count stops the test, since the loop below would compare slots this contour did
        // not fill.
        ASSERT_EQ(State.DenseCount, c.dense.size()) << c.name;
        for (std::size_t i = 0; i < c.dense.size(); ++i) {
            EXPECT_NEAR(State.DenseContour[i + 1].x, c.dense[i].x, 1e-12) << c.name << " " << i;
            EXPECT_NEAR(State.DenseContour[i + 1].y, c.dense[i].y, 1e-12) << c.name << " " << i;
        }
    }
}

TEST(DensifyContour, ContourTooLongForTheTableIsCountedAndCutAtItsEnd) {
    // A 1000 m edge needs 499 filled points besides its two ends.
    SetHull({{0, 0}, {1000, 0}, {0, 0}});
    EXPECT_GT(DenseContourPointCount(), static_cast<long long>(MaxDensePoints));
    DensifyContour();
    EXPECT_EQ(State.DenseCount, MaxDensePoints);
    // Plain truncation would leave a nonzero x here, as only the first and the 1001st point of the
    // full contour have x = 0. The last slot is therefore given to the closing point.
    EXPECT_EQ(State.DenseContour[MaxDensePoints].x, 0);

    // The largest contour that fits: one 996 m edge out and back (1 + 497 + 1 + 0 + 1).
    SetHull({{0, 0}, {996, 0}, {996, 0}});
    EXPECT_EQ(DenseContourPointCount(), 500);

    // An edge of infinite length is counted without end, and filled only to the table's end.
    SetHull({{0, 0}, {INFINITY, 0}});
    EXPECT_GT(DenseContourPointCount(), static_cast<long long>(MaxDensePoints));
}

} // namespace
} // namespace navorel
