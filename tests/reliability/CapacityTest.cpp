// Runs that fill the tables of the run state to their capacities at once, so that the last
// entry of every dimension of the multi-dimensional tables is written and read: with the
// table indices checked (as in every test build) an index past a capacity stops the test
// program. Each capacity alone, at the limit and one beyond, is in
// tests/app/InputChecksTest.cpp.

#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace navorel {
namespace {

using testing::StudyFolder;
using testing::TestHost;

std::size_t Lines(const std::string &text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string Configuration(const std::string &axes, int axisCount, const std::string &features,
                          int featureCount) {
    return "Capacity study\r\n\r\n\r\n\r\n-100 5100 -100\r\n\r\n\r\n\r\n" +
           std::to_string(axisCount) + "\r\n\r\n" + axes + "\r\n\r\n\r\n\r\n\r\n" +
           std::to_string(featureCount) + "\r\n" + features;
}

// A passage eastwards along y, heading 90, one record per step of 1 m.
std::string Passage(int records, double y) {
    std::string text = "Time Heading Easting Northing\r\n";
    for (int i = 0; i < records; ++i)
        text +=
            std::to_string(i) + " 90 " + std::to_string(10 + i) + " " + std::to_string(y) + "\r\n";
    return text;
}

// 360 contour points whose filling every 2 m gives exactly the 500 points the dense table
// holds: 358 edges of 0.5 m add no point, the last edge of 281 m adds 140 (at 2, 4 ... 280
// m), and the closing point makes 500.
std::string FullShip() {
    std::string ship = "full ship\r\nx y\r\n";
    for (int i = 0; i < 359; ++i)
        ship += std::to_string(-0.5 * i) + " 0\r\n";
    return ship + "-179 281\r\nend\r\n";
}

void RunStudy(StudyFolder &study, TestHost &host, int trials, int records) {
    study.Write("ship.txt", FullShip());
    host.Coordinates = 0; // UTM
    host.Ship = {true, {study / "ship.txt"}};
    host.Trials = {true, {}};
    for (int t = 1; t <= trials; ++t) {
        const std::string name = "Trials/t" + std::to_string(t) + ".txt";
        study.Write(name, Passage(records, 5 + t));
        host.Trials.Files.push_back(study / name);
    }
    State.TrialCount = 0;
    study.Enter();
    std::string error;
    try {
        StartClick(host);
    } catch (const RunError &e) {
        error = e.what();
    }
    study.Leave();
    ASSERT_EQ(error, "");
}

TEST(Capacities, TwentyPassagesOf4000RecordsWithTheFullContours) {
    StudyFolder study;
    study.Write("viewer_Rirar10.cfg", Configuration("0 4000 10 10 100\r\n", 1, "", 0));
    TestHost host;
    ASSERT_NO_FATAL_FAILURE(RunStudy(study, host, 20, 4000));

    EXPECT_EQ(State.HullCount, 360);
    EXPECT_EQ(State.DenseCount, 500);
    for (std::size_t p = 1; p <= 20; ++p)
        EXPECT_EQ(State.RecordCount[p], 4000) << "passage " << p;
    EXPECT_EQ(Lines(study.Read("Results/t20.txt")), 4001u);
    // The last entry of the position history: hull point 360 (at -179, 281 in the ship's
    // frame) of the last record of passage 20, whose reference point is at (4009, 25),
    // heading east: 281 m to port is north, 179 m astern is west.
    const TPoint last = State.PositionHistory[360][4000][20];
    EXPECT_NEAR(last.x, 4009 - 179, 1e-6);
    EXPECT_NEAR(last.y, 25 + 281, 1e-6);
}

TEST(Capacities, TenAxesOf4000StationsWith255FeaturesAnd5000Points) {
    StudyFolder study;
    // Ten axes of 3999 m with a station every metre: 4000 stations each, of which the first
    // 3999 are written, 39990 boundary rows in all.
    std::string axes;
    for (int a = 0; a < 10; ++a)
        axes += "0 3999 " + std::to_string(10 * a) + " " + std::to_string(10 * a) + " 1\r\n";
    // A fairway edge of 4999 m, resampled every metre into 4999 points on each axis, and 254
    // features that are only drawn: 2 + 172 * 20 + 82 * 19 = 5000 points.
    study.Write("edge.txt", "0 150\r\n4999 150\r\n");
    std::string points;
    for (int i = 0; i < 20; ++i)
        points += std::to_string(100 * i) + " -50\r\n";
    study.Write("buoys.txt", points);
    std::string features = "edge.txt 2 2\r\n";
    for (int f = 0; f < 254; ++f)
        features += "buoys.txt " + std::to_string(f < 172 ? 20 : 19) + " " +
                    std::to_string(f % 2 == 0 ? 3 : 5) + "\r\n";
    study.Write("viewer_Rirar10.cfg", Configuration(axes, 10, features, 255));
    TestHost host;
    host.Collision = 0; // yes
    ASSERT_NO_FATAL_FAILURE(RunStudy(study, host, 20, 3));

    EXPECT_EQ(State.FeatureCount, 255);
    EXPECT_EQ(State.FeatureTable[255].PointCount, 19);
    EXPECT_EQ(State.EdgeCount, 2);
    EXPECT_EQ(State.StationCount[10], 4000);
    EXPECT_EQ(State.OutputStationCount[10], 3999);
    EXPECT_EQ(State.BoundaryRowCount, 39990);
    EXPECT_EQ(Lines(study.Read("Results/pasy.txt")), 39991u);
    EXPECT_EQ(Lines(study.Read("Results/p.c  10.txt")), 3999u);
    // The edge, walked from x = 1 in steps of 1 m, meets the bands of stations 1 to 3999;
    // the band of station 4000 lies beyond the axis's end. It runs 60 m from the last axis.
    EXPECT_EQ(Lines(study.Read("Results/l_s.txt")), 3999u);
    EXPECT_EQ(State.EdgeDistance[3999], 60);
}

} // namespace
} // namespace navorel
