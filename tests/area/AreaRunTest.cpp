// Whole axis runs through the run state on small studies whose boundaries follow by hand:
// a box-shaped ship 20 m long and 10 m wide sailing straight along an axis at a known
// offset sweeps a band from offset - 5 to offset + 5 at every station.

#include "AreaTestSupport.h"
#include "area/Collision.h"
#include "area/Passages.h"
#include "area/Stations.h"
#include "area/Statistics.h"
#include "geo/Courses.h"
#include "io/TrialFiles.h"
#include "state/FloatingPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace navorel {
namespace {

using areatest::Lines;
using areatest::ReadResult;
using areatest::ResultExists;

// A straight passage at a fixed heading, one record every 10 m along x or y.
std::string StraightTrial(double headingDeg, double e0, double n0, double de, double dn,
                          int records) {
    std::string text;
    char line[128];
    for (int i = 0; i < records; ++i) {
        std::snprintf(line, sizeof line, "%d %.1f %.1f %.1f\r\n", i, headingDeg, e0 + i * de,
                      n0 + i * dn);
        text += line;
    }
    return text;
}

class AreaRun : public ::testing::Test {
  protected:
    void SetUp() override {
        State.RunOptions = {true, true, false, true, 0};
        State.ShipFile = folder.Write("box.txt", "");
        // Ship frame: x ahead, y to port; the outline is closed.
        areatest::SetHull({{10, 5}, {-10, 5}, {-10, -5}, {10, -5}, {10, 5}});
        State.EdgeCount = 0;
    }

    void AddTrial(const std::string &name, const std::string &records) {
        ++State.TrialCount;
        State.TrialList[State.TrialCount] = folder.Write(name, records);
    }

    // The per-axis steps in the order of a run.
    void Run() {
        ClearFloatingPointFaults();
        WriteTrialList();
        StartBoundaryFile();
        TAxisTable &a = State.AxisTable;
        for (std::uint8_t k = 1; k <= State.AxisCount; ++k) {
            a.Bearing[k] = AxisBearing(a.StartX[k], a.StartY[k], a.StopX[k], a.StopY[k]);
            SetUpStations(k);
            PrepareAxisFiles(k);
            if (State.RunOptions.CollisionProbability)
                SampleFairwayEdge(k);
            obliczenia_wodnic(host, k);
            utworz_zbiory(k);
        }
    }

    void TearDown() override {
        State.TrialCount = 0;
        State.AxisCount = 0;
        State.RunOptions = {};
    }

    areatest::ResultsFolder folder;
    areatest::RecordingHost host;
};

TEST_F(AreaRun, EastAndWestAxesWithTwoPassagesNorthOfThem) {
    // Passages heading east at northings 2020 and 2030: offsets 15..25 and 25..35 from the
    // axes along northing 2000. Max offsets 25, 35 (mean 30, deviation sqrt(50)); min
    // offsets 15, 25 (mean 20, deviation sqrt(50)); 2 sqrt(50) = 14.142.
    AddTrial("run1.txt", StraightTrial(90, 900, 2020, 10, 0, 61));
    AddTrial("run2.txt", StraightTrial(90, 900, 2030, 10, 0, 61));
    State.AxisCount = 2;
    areatest::SetAxis(1, 1000, 2000, 1400, 2000, 100); // eastward: right-hand side south
    areatest::SetAxis(2, 1400, 2000, 1000, 2000, 200); // westward: right-hand side north
    // A fairway edge 25 m north, closer than the mean max offset.
    State.EdgeCount = 2;
    State.EdgePoints[1] = {1000, 2025};
    State.EdgePoints[2] = {1400, 2025};
    Run();

    std::vector<std::string> expected = {
        "xmax ymax xmax ymax xave yave xave yave x95% y95% x95% y95%"};
    for (const char *x : {"1100.00", "1200.00", "1300.00", "1400.00"}) {
        std::string row;
        for (const char *y : {"2015.00", "2035.00", "2020.00", "2030.00", "2005.86", "2044.14"})
            row += std::string(row.empty() ? "" : " ") + x + " " + y;
        expected.push_back(row);
    }
    for (const char *x : {"1200.00", "1000.00"}) {
        std::string row;
        for (const char *y : {"2035.00", "2015.00", "2030.00", "2020.00", "2044.14", "2005.86"})
            row += std::string(row.empty() ? "" : " ") + x + " " + y;
        expected.push_back(row);
    }
    EXPECT_EQ(Lines(ReadResult("pasy.txt")), expected);

    // Station files: right-hand extent first, one line per passage; the last station's
    // file stays empty.
    EXPECT_EQ(ReadResult("pasy   1.   1"), "15.00 25.00\r\n25.00 35.00\r\n");
    EXPECT_EQ(ReadResult("pasy   1.   4"), "15.00 25.00\r\n25.00 35.00\r\n");
    EXPECT_EQ(ReadResult("pasy   1.   5"), "");
    EXPECT_EQ(ReadResult("pasy   2.   2"), "25.00 15.00\r\n35.00 25.00\r\n");
    EXPECT_EQ(ReadResult("pasy   2.   3"), "");

    // Collision: the edge is sampled at every station of axis 1; for axis 2 it runs
    // against the axis and only its point at 200 m is taken, station 2 keeping the
    // distance of axis 1. "l_s.txt" holds the last axis.
    const std::string certain = " 25.00 1.00000000000000000000 ";
    EXPECT_EQ(
        Lines(ReadResult("p.c   1.txt")),
        (std::vector<std::string>{"1" + certain, "2" + certain, "3" + certain, "4" + certain}));
    EXPECT_EQ(Lines(ReadResult("p.c   2.txt")),
              (std::vector<std::string>{"1" + certain, "2" + certain}));
    EXPECT_EQ(ReadResult("l_s.txt"), "200.00\r\n");
    EXPECT_EQ(ReadResult("p.c.txt"), "");

    // The placed hull of every record, written during the last axis only.
    const auto passage = Lines(ReadResult("passage  1.txt"));
    ASSERT_EQ(passage.size(), 122u);
    EXPECT_EQ(passage[0], "910.000 890.000 890.000 910.000 910.000");
    EXPECT_EQ(passage[1], "2025.000 2025.000 2015.000 2015.000 2025.000");
    EXPECT_EQ(passage[121], "2025.000 2025.000 2015.000 2015.000 2025.000");
    EXPECT_EQ(Lines(ReadResult("passage  2.txt")).size(), 122u);

    // The dense outline: 20 m sides filled with 9 points, 10 m sides with 4, closed.
    const auto dense = Lines(ReadResult("wod_zag.txt"));
    ASSERT_EQ(dense.size(), 32u);
    EXPECT_EQ(dense[1], "10.000 5.000 ");
    EXPECT_EQ(dense[2], "8.000 5.000 ");
    EXPECT_EQ(dense[31], "10.000 5.000 ");

    EXPECT_EQ(State.RecordCount[1], 61);
    EXPECT_EQ(State.RecordCount[2], 61);
    EXPECT_NEAR(State.PositionHistory[3][61][2].x, 1490, 1e-9);
    EXPECT_NEAR(State.PositionHistory[3][61][2].y, 2025, 1e-9);
    EXPECT_EQ(State.AxisLines[2].AxisStart.x, 1400);

    const std::vector<std::string> passages = {"Passage computed: run1.txt",
                                               "Passage computed: run2.txt"};
    EXPECT_EQ(host.Passages,
              (std::vector<std::string>{passages[0], passages[1], passages[0], passages[1]}));
    // Each passage of each axis ends on its record count (counts on the way may show while
    // a passage takes long); every status is repainted at once.
    EXPECT_EQ(std::count(host.Statuses.begin(), host.Statuses.end(), "Lines calculated: 61"), 4);
    EXPECT_EQ(host.Statuses.back(), "Lines calculated: 61");
    EXPECT_EQ(host.StatusRepaints, static_cast<int>(host.Statuses.size()));
    EXPECT_EQ(host.PassageRepaints, 4);
}

TEST_F(AreaRun, NorthwardAxisSeparatesPassagesEastAndWestOfIt) {
    // Heading north 20 m east of the axis (offsets +15..+25) and 30 m west of it (offsets
    // -35..-25); a third trial has no records. Max offsets 25, -25: mean 0, deviation
    // sqrt(1250) = 35.355; min offsets 15, -35: mean -10, same deviation.
    State.RunOptions = {false, true, false, false, 0};
    AddTrial("east.txt", StraightTrial(0, 5020, 900, 0, 10, 61));
    AddTrial("west.txt", StraightTrial(0, 4970, 900, 0, 10, 61));
    AddTrial("empty.txt", "");
    State.AxisCount = 1;
    areatest::SetAxis(1, 5000, 1000, 5000, 1400, 100);
    Run();

    std::vector<std::string> expected = {
        "xmax ymax xmax ymax xave yave xave yave x95% y95% x95% y95%"};
    for (const char *y : {"1100.00", "1200.00", "1300.00", "1400.00"}) {
        std::string row;
        for (const char *x : {"4965.00", "5025.00", "4990.00", "5000.00", "4919.29", "5070.71"})
            row += std::string(row.empty() ? "" : " ") + x + " " + y;
        expected.push_back(row);
    }
    EXPECT_EQ(Lines(ReadResult("pasy.txt")), expected);

    for (std::size_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(State.PassageExtents[k][1][1].max, 25) << k;
        EXPECT_EQ(State.PassageExtents[k][1][1].min, 15) << k;
        EXPECT_EQ(State.PassageExtents[k][2][1].max, -25) << k;
        EXPECT_EQ(State.PassageExtents[k][2][1].min, -35) << k;
        EXPECT_EQ(State.PassageExtents[k][3][1].max, 0) << k;
        EXPECT_EQ(State.PassageExtents[k][3][1].min, 0) << k;
    }
    EXPECT_EQ(State.RecordCount[3], 0);
    EXPECT_EQ(host.Passages.back(), "Passage computed: empty.txt");
    // The trial without records shows no record count.
    EXPECT_EQ(std::count(host.Statuses.begin(), host.Statuses.end(), "Lines calculated: 61"), 2);
    EXPECT_EQ(host.Statuses.back(), "Lines calculated: 61");

    // Without extra files the passage files are emptied and left so, and no station
    // files are made; the plotter's history is kept all the same.
    EXPECT_TRUE(ResultExists("passage  1.txt"));
    EXPECT_EQ(ReadResult("passage  1.txt"), "");
    EXPECT_FALSE(ResultExists("pasy   1.   1"));
    EXPECT_FALSE(ResultExists("l_s.txt"));
    EXPECT_NEAR(State.PositionHistory[1][1][2].x, 4965, 1e-9);
    EXPECT_NEAR(State.PositionHistory[1][1][2].y, 910, 1e-9);
}

} // namespace
} // namespace navorel
