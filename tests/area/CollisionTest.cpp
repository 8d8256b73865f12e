#include "area/Collision.h"

#include "AreaTestSupport.h"
#include "area/Stations.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace navorel {
namespace {

using areatest::Lines;
using areatest::ReadResult;
using areatest::SetAxis;

void SetEdge(const std::vector<TPoint> &points) {
    State.EdgeCount = static_cast<std::uint16_t>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        State.EdgePoints[i + 1] = points[i];
}

class SampleFairwayEdgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Values an earlier axis left; stations the sampling does not reach keep them.
        for (std::size_t j = 1; j <= 200; ++j)
            State.EdgeDistance[j] = 7;
        SetAxis(1, 0, 0, 1000, 0, 10, M_PI / 2);
    }
    areatest::ResultsFolder folder;
};

TEST_F(SampleFairwayEdgeTest, EdgeAlongTheAxisGivesOneSamplePerStation) {
    SetEdge({{0, 50}, {1000, 50}});
    EXPECT_EQ(DenseEdgePointCount(1), 100);
    SampleFairwayEdge(1);
    const auto lines = Lines(ReadResult("l_s.txt"));
    ASSERT_EQ(lines.size(), 100u);
    for (std::size_t j = 1; j <= 100; ++j) {
        char position[16];
        std::snprintf(position, sizeof position, "%zu.00", 10 * j);
        EXPECT_EQ(lines[j - 1], position);
        EXPECT_EQ(State.EdgeDistance[j], 50) << j;
    }
    EXPECT_EQ(State.EdgeDistance[101], 7);
}

TEST_F(SampleFairwayEdgeTest, ReversedEdgeSamplesOnlyTheFirstBandOnItsWayBack) {
    // The walk goes 990, 980, ... 0: only the point at 10 falls into the first band, and
    // the band limit then never comes back.
    SetEdge({{1000, 50}, {0, 50}});
    SampleFairwayEdge(1);
    EXPECT_EQ(ReadResult("l_s.txt"), "10.00\r\n");
    EXPECT_EQ(State.EdgeDistance[1], 50);
    EXPECT_EQ(State.EdgeDistance[2], 7);
}

TEST_F(SampleFairwayEdgeTest, WalkCarriesOnAcrossVerticesFromItsLastPoint) {
    // Along a line 30 m off the axis the second segment starts from the walk point, not
    // from the vertex: with the first segment of 25 m the steps at t = 5, 15 end at 20 m
    // and the second segment (35 m) takes t = 5, 15, 25; with a first segment of 15 m its
    // one step ends at 10 m and the second (45 m) takes four steps. Walking on from the
    // vertex would give 35, 45, 55 and 25, 35, 45, 55.
    struct Case {
        const char *name;
        double vertexX;
    } cases[] = {{"two walked points on the first segment", 25},
                 {"one walked point on the first segment", 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t j = 1; j <= 6; ++j)
            State.EdgeDistance[j] = 7;
        SetEdge({{0, 30}, {c.vertexX, 30}, {60, 30}});
        EXPECT_EQ(DenseEdgePointCount(1), 5);
        SampleFairwayEdge(1);
        EXPECT_EQ(ReadResult("l_s.txt"), "10.00\r\n20.00\r\n30.00\r\n40.00\r\n50.00\r\n");
        for (std::size_t j = 1; j <= 5; ++j)
            EXPECT_EQ(State.EdgeDistance[j], 30) << j;
        EXPECT_EQ(State.EdgeDistance[6], 7);
    }
}

TEST_F(SampleFairwayEdgeTest, BandMovesOnOnlyWhenAPointIsTaken) {
    // A 3-4-5 edge away from the axis: 10 m steps move 6 m along it and 8 m off it, so
    // the feet lie at 6, 12, 18, 24, 30. The band (20, 30] takes 24 after passing 18 by,
    // and then (30, 40] gets nothing.
    SetEdge({{0, 0}, {30, 40}});
    SampleFairwayEdge(1);
    EXPECT_EQ(ReadResult("l_s.txt"), "6.00\r\n12.00\r\n24.00\r\n");
    EXPECT_NEAR(State.EdgeDistance[1], 8, 1e-12);
    EXPECT_NEAR(State.EdgeDistance[2], 16, 1e-12);
    EXPECT_NEAR(State.EdgeDistance[3], 32, 1e-12);
    EXPECT_EQ(State.EdgeDistance[4], 7);
}

TEST_F(SampleFairwayEdgeTest, WithoutASegmentTheFileIsEmptyAndDistancesStay) {
    std::ofstream(ResultsDir() + "l_s.txt") << "old\r\n";
    std::ofstream(ResultsDir() + "p.c   1.txt") << "old\r\n";
    SetEdge({{0, 50}});
    EXPECT_EQ(DenseEdgePointCount(1), 0);
    SampleFairwayEdge(1);
    EXPECT_EQ(ReadResult("l_s.txt"), "");
    EXPECT_EQ(State.EdgeDistance[1], 7);
    // The axis's probability file starts empty at every axis set-up.
    EXPECT_TRUE(areatest::ResultExists("p.c   1.txt"));
    EXPECT_EQ(ReadResult("p.c   1.txt"), "");
}

TEST_F(SampleFairwayEdgeTest, EdgeTooLongForTheTableIsCounted) {
    // 4999 steps fit; with d = 10 an edge of 49990 m takes exactly that many.
    SetEdge({{0, 50}, {49990, 50}});
    EXPECT_EQ(DenseEdgePointCount(1), 4999);
    SetEdge({{0, 50}, {49990, 50}, {49990, 100}});
    EXPECT_GT(DenseEdgePointCount(1), 4999);
    SampleFairwayEdge(1); // fills the table to its end and no further
    State.AxisTable.Discretization[1] = 0;
    EXPECT_GT(DenseEdgePointCount(1), 4999);
}

// Guards the walk that lands exactly on a segment end's coordinate: its slope there is
// infinite and must give no step, not a division by zero that ends the run. The first
// segment's one step ends at x = 10, the second segment's end.
TEST_F(SampleFairwayEdgeTest, WalkOnASegmentEndsCoordinateStepsAlongTheOther) {
    SetAxis(1, 0, 40, 0, 140, 10, 0);
    SetEdge({{0, 50}, {15, 50}, {10, 80}});
    std::feclearexcept(FE_ALL_EXCEPT);
    SampleFairwayEdge(1);
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
    // Walked points (10, 50), (10, 60), (10, 70), (10, 80): 10 m off the axis each.
    EXPECT_EQ(ReadResult("l_s.txt"), "10.00\r\n20.00\r\n30.00\r\n40.00\r\n");
    for (std::size_t j = 1; j <= 4; ++j)
        EXPECT_EQ(State.EdgeDistance[j], 10) << j;
    EXPECT_EQ(State.EdgeDistance[5], 7);
}

// An edge that needs exactly as many walked points as the table holds keeps the last one:
// of the 4999 points at x = 10, 20, ... 49990 only the last lies beyond the axis start.
TEST_F(SampleFairwayEdgeTest, EdgeOfExactlyTheCapacityKeepsItsLastPoint) {
    SetAxis(1, 49980, 0, 50980, 0, 10, M_PI / 2);
    SetEdge({{0, 50}, {49990, 50}});
    ASSERT_EQ(DenseEdgePointCount(1), 4999);
    SampleFairwayEdge(1);
    EXPECT_EQ(ReadResult("l_s.txt"), "10.00\r\n");
    EXPECT_EQ(State.EdgeDistance[1], 50);
    EXPECT_EQ(State.EdgeDistance[2], 7);
}

// The stations end with the table: an edge of 4500 walked points along a long axis fills
// stations 1..4000 and no more.
TEST_F(SampleFairwayEdgeTest, SamplingEndsAtTheLastStationOfTheTable) {
    SetAxis(1, 0, 0, 45000, 0, 10, M_PI / 2);
    SetEdge({{0, 50}, {45000, 50}});
    SampleFairwayEdge(1);
    const auto lines = Lines(ReadResult("l_s.txt"));
    ASSERT_EQ(lines.size(), MaxStations);
    EXPECT_EQ(lines.back(), "40000.00");
    EXPECT_EQ(State.EdgeDistance[MaxStations], 50);
}

// Axes along the grid lines test the foot of an edge point in the one coordinate that
// varies; a foot before the start is not taken.
TEST_F(SampleFairwayEdgeTest, AxesAlongTheGridLinesSampleAsSlightlyTurnedOnes) {
    struct Case {
        const char *name;
        double bearingDeg;
    } cases[] = {{"north", 0},   {"north rotated", 357}, {"east", 90},  {"east rotated", 93},
                 {"south", 180}, {"south rotated", 183}, {"west", 270}, {"west rotated", 267}};
    for (const Case &c : cases) {
        const double b = c.bearingDeg * M_PI / 180;
        double ux = std::sin(b), uy = std::cos(b);
        if (std::fmod(c.bearingDeg, 90) == 0) {
            ux = std::round(ux);
            uy = std::round(uy);
        }
        // Axis of 400 m with 100 m stations; the edge runs parallel 50 m to its left,
        // from 250 m before the start to 100 m beyond the stop. Its walk points lie at
        // -150, -50, 50, ..., 450 m along the axis.
        SetAxis(1, 1000, 2000, 1000 + 400 * ux, 2000 + 400 * uy, 100, b);
        SetEdge({{1000 - 250 * ux - 50 * uy, 2000 - 250 * uy + 50 * ux},
                 {1000 + 500 * ux - 50 * uy, 2000 + 500 * uy + 50 * ux}});
        SampleFairwayEdge(1);
        EXPECT_EQ(ReadResult("l_s.txt"), "50.00\r\n150.00\r\n250.00\r\n350.00\r\n") << c.name;
        for (std::size_t j = 1; j <= 4; ++j)
            EXPECT_NEAR(State.EdgeDistance[j], 50, 1e-9) << c.name << " station " << j;
    }
}

// The foot of an edge point on an oblique axis counts when it lies between the ends in x
// or in y. This point lies 0.25 m off the axis start on the perpendicular through it;
// its foot, rounded, has the start's northing but lies 4 units of the last place west of
// the start, and 2.3e-10 m along the axis: it is taken for the first station.
TEST_F(SampleFairwayEdgeTest, FootJustBeforeTheStartInXButOnTheAxisInYIsTaken) {
    SetAxis(1, 500055, 6000833, 500215, 6000736, 10);
    const TPoint point = {0x1.e855c84b72effp+18, 0x1.6e4304dae98a4p+22};
    const TPoint foot = FootOfPerpendicular({500055, 6000833}, {500215, 6000736}, point);
    ASSERT_LT(foot.x, 500055);
    ASSERT_EQ(foot.y, 6000833);
    // A north-going edge of 15 m whose one walked point, 10 m from its start, is the point.
    SetEdge({{point.x, point.y - 10}, {point.x, point.y + 5}});
    SampleFairwayEdge(1);
    EXPECT_EQ(ReadResult("l_s.txt"), "0.00\r\n");
    EXPECT_NEAR(State.EdgeDistance[1], 0.25, 1e-9);
    EXPECT_EQ(State.EdgeDistance[2], 7);
}

TEST(WriteCollisionRow, TwoSidedTailBeyondTheEdgeWithTwentyDecimals) {
    areatest::ResultsFolder folder;
    StartCollisionFile(3);
    struct Case {
        double meanMax, sdMax, edge;
    } cases[] = {{30, 10, 50}, {30, 10, 20}, {30, 0, 50}, {0, 0, 12.5}};
    int k = 1;
    for (const Case &c : cases) {
        State.StationStatistics.MeanMax = c.meanMax;
        State.StationStatistics.SdMax = c.sdMax;
        State.EdgeDistance[static_cast<std::size_t>(k)] = c.edge;
        WriteCollisionRow(3, k);
        ++k;
    }
    const auto lines = Lines(ReadResult("p.c   3.txt"));
    ASSERT_EQ(lines.size(), 4u);
    // 2 (1 - Phi(2)) = 0.0455003 exactly; the polynomial approximation of Phi gives
    // 0.0455001 (within its 7.5e-8 on each tail).
    ASSERT_EQ(lines[0].substr(0, 9), "1 50.00 0");
    EXPECT_NEAR(std::stod(lines[0].substr(8)), 0.0455001, 2e-7);
    EXPECT_EQ(lines[0].size(), 8u + 22u + 1u) << lines[0];
    EXPECT_EQ(lines[0].back(), ' ');
    // An edge closer than the mean max offset: certain.
    EXPECT_EQ(lines[1], "2 20.00 1.00000000000000000000 ");
    // No spread: never.
    EXPECT_EQ(lines[2], "3 50.00 0.00000000000000000000 ");
    EXPECT_EQ(lines[3], "4 12.50 0.00000000000000000000 ");

    // The last station of the table has its row; none lies beyond it.
    State.EdgeDistance[MaxStations] = 50;
    const std::string last = std::to_string(MaxStations);
    WriteCollisionRow(3, static_cast<int>(MaxStations));
    WriteCollisionRow(3, static_cast<int>(MaxStations) + 1);
    WriteCollisionRow(3, 0);
    const auto all = Lines(ReadResult("p.c   3.txt"));
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[4], last + " 50.00 0.00000000000000000000 ");
}

} // namespace
} // namespace navorel
