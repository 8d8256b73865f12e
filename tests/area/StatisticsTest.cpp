#include "area/Statistics.h"

#include "AreaTestSupport.h"
#include "area/Collision.h"
#include "area/Stations.h"
#include "state/Threads.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace navorel {
namespace {

using areatest::SetAxis;

// Stores the (max, min) extents of passages 1.. at station k of axis 1.
void SetExtents(int k, const std::vector<std::pair<double, double>> &extents) {
    State.TrialCount = static_cast<std::uint8_t>(extents.size());
    for (std::size_t j = 0; j < extents.size(); ++j)
        State.PassageExtents[static_cast<std::size_t>(k)][j + 1][1] = {extents[j].first,
                                                                       extents[j].second};
}

TEST(ComputeStationStatistics, OutermostMeanAndSampleDeviationOfTheCountedPassages) {
    const double root50 = std::sqrt(50.0);
    struct Case {
        const char *name;
        std::vector<std::pair<double, double>> extents;
        int count;
        double maxOfMax, minOfMin, meanMax, meanMin, sdMax, sdMin;
    } cases[] = {
        {"two passages", {{10, -4}, {20, -8}}, 2, 20, -8, 15, -6, root50, std::sqrt(8.0)},
        {"one passage: no deviation", {{12.5, 3}}, 1, 12.5, 3, 12.5, 3, 0, 0},
        {"a max of exactly zero leaves the passage out",
         {{0, -30}, {10, -4}, {20, -8}},
         2,
         20,
         -8,
         15,
         -6,
         root50,
         std::sqrt(8.0)},
        {"no passage reached the station", {{0, 0}, {0, -5}}, 0, 0, 0, 0, 0, 0, 0},
        {"no passages at all", {}, 0, 0, 0, 0, 0, 0, 0},
        // Single-precision sums: 2^24 + 1 is 2^24, and so is 2^48 + 1 for the squares,
        // which leaves n Sxx - Sx^2 = 2^48.
        {"sums in single precision",
         {{16777216, 1}, {1, 1}},
         2,
         16777216,
         1,
         8388608,
         1,
         16777216 / std::sqrt(2.0),
         0},
        // Five equal offsets of 10.1 (in single precision): the rounded sums leave
        // 2550.250244140625 - 2550.25 = 2^-12, so the deviation is sqrt(2^-12 / 20).
        {"cancellation that stays positive", std::vector<std::pair<double, double>>(5, {10.1f, 1}),
         5, 10.1f, 1, 50.5 / 5, 1, std::sqrt(0.000244140625 / 20), 0},
        // n Sxx = 28007577 and Sx^2 = 22193521 both lie between two singles and both
        // round down by 1: the difference stays exact only when both are rounded.
        {"products rounded to single",
         {{1001, 1}, {1003, 1}, {2707, 1}},
         3,
         2707,
         1,
         4711.0 / 3,
         1,
         std::sqrt(5814056.0 / 6),
         0},
        // Five equal offsets of 0.7: 12.249999046325684 - 12.25 is negative and counts
        // as zero.
        {"cancellation below zero is clamped", std::vector<std::pair<double, double>>(5, {0.7f, 1}),
         5, 0.7f, 1, 3.5 / 5, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SetExtents(7, c.extents);
        ComputeStationStatistics(7, 1);
        const TStationStatistics &s = State.StationStatistics;
        EXPECT_EQ(s.PassageCount, c.count) << c.name;
        EXPECT_EQ(s.MaxOfMax, c.maxOfMax) << c.name;
        EXPECT_EQ(s.MinOfMin, c.minOfMin) << c.name;
        EXPECT_NEAR(static_cast<double>(s.MeanMax), c.meanMax, 1e-15 * std::abs(c.meanMax))
            << c.name;
        EXPECT_NEAR(static_cast<double>(s.MeanMin), c.meanMin, 1e-15 * std::abs(c.meanMin))
            << c.name;
        EXPECT_NEAR(static_cast<double>(s.SdMax), c.sdMax, 1e-15 * c.sdMax) << c.name;
        EXPECT_NEAR(static_cast<double>(s.SdMin), c.sdMin, 1e-15 * c.sdMin) << c.name;
        EXPECT_NEAR(static_cast<double>(s.UpperBound), c.meanMax + 2 * c.sdMax,
                    1e-14 * (1 + std::abs(c.meanMax)))
            << c.name;
        EXPECT_NEAR(static_cast<double>(s.LowerBound), c.meanMin - 2 * c.sdMin,
                    1e-14 * (1 + std::abs(c.meanMin)))
            << c.name;
    }
    // 10 and 20: the upper bound 15 + 2 sqrt(50).
    SetExtents(7, {{10, -4}, {20, -8}});
    ComputeStationStatistics(7, 1);
    EXPECT_NEAR(static_cast<double>(State.StationStatistics.UpperBound), 29.142135623730950, 1e-13);
    State.TrialCount = 0;
}

TEST(StationPoint, StationAlongTheAxisThenTheOffsetTowardsThePositiveSide) {
    // d = 10, station 3, offset +5; h = 1/sqrt(2).
    const double h = std::sqrt(0.5);
    struct Case {
        const char *name;
        double x1, y1, x2, y2, bearingRad;
        double x, y;
    } cases[] = {
        {"towards north-east", 0, 0, 100, 100, M_PI / 4, 25 * h, 35 * h},
        {"towards south-east", 0, 0, 100, -100, 3 * M_PI / 4, 35 * h, -25 * h},
        {"towards east", 0, 0, 100, 0, M_PI / 2, 30, 5},
        {"towards south-west", 100, 100, 0, 0, 5 * M_PI / 4, 100 - 35 * h, 100 - 25 * h},
        {"towards north: positive east", 50, 0, 50, 100, 0, 55, 30},
        {"towards south: positive west", 50, 0, 50, -100, M_PI, 45, -30},
    };
    for (const Case &c : cases) {
        SetAxis(1, c.x1, c.y1, c.x2, c.y2, 10, c.bearingRad);
        double x = 0, y = 0;
        StationPoint(3, 1, 5, x, y);
        EXPECT_NEAR(x, c.x, 1e-12) << c.name;
        EXPECT_NEAR(y, c.y, 1e-12) << c.name;
    }
}

TEST(BoundaryFile, HeaderThenOneRowPerReportedStationOfEveryAxis) {
    areatest::ResultsFolder folder;
    State.RunOptions.CollisionProbability = false;
    State.TrialCount = 0;
    std::ofstream(ResultsDir() + "pasy.txt") << "old rows\r\n";
    StartBoundaryFile();
    EXPECT_EQ(areatest::ReadResult("pasy.txt"),
              "xmax ymax xmax ymax xave yave xave yave x95% y95% x95% y95%\r\n");
    EXPECT_FALSE(areatest::ResultExists("p.c.txt"));

    // Without passages every statistic is zero and each row repeats the station's own
    // point on the axis six times.
    SetAxis(1, 0, 500, 350, 500, 100, M_PI / 2);
    SetAxis(3, 0, 0, 150, 0, 100, M_PI / 2);
    SetAxis(2, 1000, 0, 1000, 250, 100, 0);
    for (std::uint8_t k = 1; k <= 3; ++k) {
        SetUpStations(k);
        PrepareAxisFiles(k);
        utworz_zbiory(k);
    }
    auto repeat = [](const std::string &point) {
        std::string row = point;
        for (int i = 1; i < 6; ++i)
            row += " " + point;
        return row;
    };
    const std::vector<std::string> expected = {
        "xmax ymax xmax ymax xave yave xave yave x95% y95% x95% y95%",
        repeat("100.00 500.00"),
        repeat("200.00 500.00"),
        repeat("300.00 500.00"),
        repeat("1000.00 100.00"),
        repeat("1000.00 200.00"),
        // Along northing 0: the bearing less 3 pi / 2, held as a double, is the double
        // nearest -pi, whose sine is -1.2e-16; the station's northing comes out as
        // -1.2e-14 and is written with its sign.
        repeat("100.00 -0.00"),
    };
    EXPECT_EQ(areatest::Lines(areatest::ReadResult("pasy.txt")), expected);

    State.RunOptions.CollisionProbability = true;
    StartBoundaryFile();
    EXPECT_EQ(areatest::ReadResult("p.c.txt"), "");
    EXPECT_TRUE(areatest::ResultExists("p.c.txt"));
    State.RunOptions.CollisionProbability = false;
}

TEST(BoundaryFile, PairsStartWithTheRightHandBoundary) {
    areatest::ResultsFolder folder;
    State.RunOptions.CollisionProbability = false;
    StartBoundaryFile();
    // One station 100 m along an east-west axis; offsets +30 / -10 (max, min) from one
    // passage and +50 / -20 from another: means 40 / -15, deviations sqrt(200) / sqrt(50).
    const double upper = 40 + 2 * std::sqrt(200.0), lower = -15 - 2 * std::sqrt(50.0);
    char east[200], west[200];
    std::snprintf(east, sizeof east,
                  "1100.00 1980.00 1100.00 2050.00 1100.00 1985.00 1100.00 2040.00 "
                  "1100.00 %.2f 1100.00 %.2f",
                  2000 + lower, 2000 + upper);
    std::snprintf(west, sizeof west,
                  "900.00 2050.00 900.00 1980.00 900.00 2040.00 900.00 1985.00 "
                  "900.00 %.2f 900.00 %.2f",
                  2000 + upper, 2000 + lower);
    SetAxis(1, 1000, 2000, 1150, 2000, 100, M_PI / 2);    // stop east: right is south
    SetAxis(2, 1000, 2000, 850, 2000, 100, 3 * M_PI / 2); // stop west: right is north
    // Due south, the bearing the double nearest pi, which lies below pi: min first as for
    // an eastward axis, although here the min offsets lie east of the axis, on its
    // left-hand side (positive offsets of a southward axis lie west of it).
    SetAxis(3, 1000, 2000, 1000, 1850, 100, M_PI);
    char south[200];
    std::snprintf(south, sizeof south,
                  "1020.00 1900.00 950.00 1900.00 1015.00 1900.00 960.00 1900.00 "
                  "%.2f 1900.00 %.2f 1900.00",
                  1000 - lower, 1000 - upper);
    for (std::uint8_t k = 1; k <= 3; ++k) {
        SetUpStations(k);
        PrepareAxisFiles(k);
        State.TrialCount = 2;
        State.PassageExtents[1][1][k] = {30, -10};
        State.PassageExtents[1][2][k] = {50, -20};
        utworz_zbiory(k);
    }
    const auto lines = areatest::Lines(areatest::ReadResult("pasy.txt"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], east);
    EXPECT_EQ(lines[2], west);
    EXPECT_EQ(lines[3], south);
    State.TrialCount = 0;
}

// The stations of a long axis are worked on in runs on several threads. The files, the
// fault flags and the statistics left in the run state must be those of one thread taking
// the stations in order, also when a station far along the axis overflows.
TEST(BoundaryFile, SameRowsAndFaultsOnOneThreadAndOnSeveral) {
    areatest::ResultsFolder folder;
    State.RunOptions.CollisionProbability = true;
    SetAxis(1, 1000, 2000, 3000, 2100, 1, 1.52);
    SetUpStations(1);
    PrepareAxisFiles(1);
    ASSERT_GE(State.OutputStationCount[1], 2000);
    State.TrialCount = 3;
    for (std::size_t k = 1; k <= 2100; ++k) {
        for (std::size_t p = 1; p <= 3; ++p)
            State.PassageExtents[k][p][1] = {10 + 0.37 * static_cast<double>(k % 17) + p,
                                             -5 - 0.11 * static_cast<double>(k % 13) - p};
        State.EdgeDistance[k] = 20 + 0.01 * static_cast<double>(k);
    }
    // Two offsets near the largest single: their single-precision sum overflows.
    State.PassageExtents[1900][1][1] = {3e38, -1};
    State.PassageExtents[1900][2][1] = {3e38, -1};

    struct Outcome {
        std::string rows, collision;
        int faults;
        double meanMax, sdMin;
    };
    const auto run = [&](int threads) {
        SetPassageThreads(threads);
        StartBoundaryFile();
        StartCollisionFile(1);
        std::feclearexcept(FE_ALL_EXCEPT);
        utworz_zbiory(1);
        const int faults = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
        std::feclearexcept(FE_ALL_EXCEPT);
        return Outcome{areatest::ReadResult("pasy.txt"),
                       areatest::ReadResult(CollisionFileName(1).substr(ResultsDir().size())),
                       faults, static_cast<double>(State.StationStatistics.MeanMax),
                       static_cast<double>(State.StationStatistics.SdMin)};
    };
    const Outcome one = run(1);
    const Outcome four = run(4);
    SetPassageThreads(0);
    State.RunOptions.CollisionProbability = false;
    State.TrialCount = 0;

    EXPECT_NE(one.faults & FE_OVERFLOW, 0);
    EXPECT_EQ(four.faults, one.faults);
    EXPECT_EQ(areatest::Lines(one.rows).size(),
              static_cast<std::size_t>(State.OutputStationCount[1]) + 1);
    EXPECT_EQ(four.rows, one.rows);
    EXPECT_EQ(four.collision, one.collision);
    EXPECT_EQ(four.meanMax, one.meanMax);
    EXPECT_EQ(four.sdMin, one.sdMin);
}

} // namespace
} // namespace navorel
