/*
 * Checks how a hull is placed on the chart for a track record, how the placed points are stored,
 * and how a floating-point fault ends a run. Data passes through the shared State: SetHull fills
 * HullContour, PreparePolar adds the polar pairs, PlaceContour turns them into PlacedContour, and
 * StorePassagePositions copies that to PositionHistory and the passage's file. Each step reads
 * what the one before left there, so their order matters.
 */
#include "area/Passages.h"
#include "geo/Angles.h"

#include "AreaTestSupport.h"
#include "area/HullContour.h"
#include "area/Stations.h"
#include "io/ResultFiles.h"
#include "state/FloatingPoint.h"
#include "state/RunError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace navorel {
namespace {

using areatest::SetHull;

// PlaceContour works from radius and angle, not from x and y, so a hull set by SetHull has to pass
// through here before it is placed.
void PreparePolar() {
    for (std::size_t i = 1; i <= State.HullCount; ++i) {
        TContourPoint &p = State.HullContour[i];
        ContourToPolar(p.x, p.y, p.radius, p.angle);
    }
}

// A point lands at easting + r sin(beta), northing + r cos(beta), with beta = heading - angle +
// north orientation. The port point (0, 5) has r = 5 and angle 90, so heading north gives beta =
// -90 and x = 1000 - 5 = 995.
TEST(PlaceContour, HeadingTurnsTheShipFrameAboutTheReferencePoint) {
    // Ahead, to port and astern of the reference point at (1000, 5000).
    SetHull({{10, 0}, {0, 5}, {-20, 0}});
    PreparePolar();
    struct Case {
        const char *name;
        double headingDeg;
        std::int16_t northDeg;
        TPoint ahead, port, astern;
    } cases[] = {
        {"heading north", 0, 0, {1000, 5010}, {995, 5000}, {1000, 4980}},
        {"heading east", 90, 0, {1010, 5000}, {1000, 5005}, {980, 5000}},
        {"heading 80 turned by a north orientation of 10",
         80,
         10,
         {1010, 5000},
         {1000, 5005},
         {980, 5000}},
        {"heading south turned back by -180", 180, -180, {1000, 5010}, {995, 5000}, {1000, 4980}},
    };
    for (const Case &c : cases) {
        PlaceContour(State.HullContour, 3, {0, c.headingDeg, 1000, 5000}, c.northDeg);
        const TPoint expected[] = {c.ahead, c.port, c.astern};
        // Exact comparison works because the tiny remainder of cos(90 degrees) is lost when it is
        // added to coordinates this large.
        for (std::size_t i = 1; i <= 3; ++i) {
            EXPECT_EQ(State.PlacedContour[i].x, expected[i - 1].x) << c.name << " point " << i;
            EXPECT_EQ(State.PlacedContour[i].y, expected[i - 1].y) << c.name << " point " << i;
        }
    }
}

TEST(PlaceContour, NorthOrientationAddsToTheHeadingExactly) {
    SetHull({{3, 4}, {-7.5, 2.25}, {11, -6}, {0.1, 0.2}});
    PreparePolar();
    PlaceContour(State.HullContour, 4, {0, 80, 408568.434, 6043210.5}, 10);
    // The next PlaceContour call overwrites PlacedContour, so the first result is copied out.
    TPoint turned[4];
    for (std::size_t i = 1; i <= 4; ++i)
        turned[i - 1] = State.PlacedContour[i];
    PlaceContour(State.HullContour, 4, {0, 90, 408568.434, 6043210.5}, 0);
    for (std::size_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(State.PlacedContour[i].x, turned[i - 1].x) << i;
        EXPECT_EQ(State.PlacedContour[i].y, turned[i - 1].y) << i;
    }
    // (3, 4) heading east: 3 m east and 4 m north.
    EXPECT_NEAR(State.PlacedContour[1].x, 408571.434, 1e-9);
    // Doubles near 6043214 are about 9.3e-10 apart, so this tolerance allows one step of rounding.
    EXPECT_NEAR(State.PlacedContour[1].y, 6043214.5, 1e-9);
}

// Guards the order of rounding in the placement: each displacement r sin(beta), r cos(beta)
// is rounded to a double before it is added to the position, and the sum is rounded again.
// Over a fixed grid of bearings and radii the search finds points where adding the
// displacement kept in extended would round the sum to a different double.
TEST(PlaceContour, RoundsEachDisplacementToADoubleBeforeTheAdd) {
    const TTrackRecord record{0, 37, 1000, 5000};
    const std::int16_t northDeg = 10;
    int differing = 0;
    for (int angleDeg = -90; angleDeg <= 90; ++angleDeg) {
        for (int quarters = 1; quarters <= 80; ++quarters) {
            const double radius = quarters * 0.25;
            // x and y stay 0 because the placement takes only the polar pair.
            State.HullContour[1] = {0, 0, radius, static_cast<double>(angleDeg)};
            PlaceContour(State.HullContour, 1, record, northDeg);
            const Extended betaRad = (record.Heading - angleDeg + northDeg) * DegToRad;
            const Extended dx = radius * std::sin(betaRad);
            const Extended dy = radius * std::cos(betaRad);
            const double roundedX = static_cast<double>(record.Easting + static_cast<double>(dx));
            const double roundedY = static_cast<double>(record.Northing + static_cast<double>(dy));
            // The orders part when a displacement just above half a step of the sum rounds to
            // exactly that half: the tie then goes to the even neighbour, while the extended value
            // would have gone up. Points where both orders agree prove nothing and are not
            // checked.
            const bool xDiffers = roundedX != static_cast<double>(record.Easting + dx);
            const bool yDiffers = roundedY != static_cast<double>(record.Northing + dy);
            if (xDiffers) {
                EXPECT_EQ(State.PlacedContour[1].x, roundedX) << angleDeg << " deg, r " << radius;
            }
            if (yDiffers) {
                EXPECT_EQ(State.PlacedContour[1].y, roundedY) << angleDeg << " deg, r " << radius;
            }
            differing += xDiffers + yDiffers;
        }
    }
    // Without this the test would pass unnoticed if no grid point were ever compared, as when
    // Extended is no wider than double.
    EXPECT_GT(differing, 0) << "no point of the grid tells the two orders apart";
}

// The arguments are record, passage and axis, while PositionHistory is indexed by point, record
// and passage. Each call appends a line of x values and a line of y values.
TEST(StorePassagePositions, HistoryOnTheFirstAxisAndTwoLinesPerRecordWithExtraFiles) {
    areatest::ResultsFolder folder;
    State.RunOptions.SaveExtraFiles = true;
    SetHull({{1, 0}, {0, 1}, {-1, 0}});
    CreateResultFile(PassageContourFileName(2));
    const TPoint first[] = {{1, 2}, {-3.25, 4}, {5, -0.0004}};
    const TPoint second[] = {{7, 8}, {9, 10}, {11, 12.0005}};
    for (std::size_t i = 1; i <= 3; ++i)
        State.PlacedContour[i] = first[i - 1];
    StorePassagePositions(1, 2, 1);
    for (std::size_t i = 1; i <= 3; ++i)
        State.PlacedContour[i] = second[i - 1];
    StorePassagePositions(2, 2, 1);
    StorePassagePositions(1, 2, 2); // a later axis writes the file but not the history
    // Still the value of the first call: the third, for the same record on axis 2, would have put
    // 9 here.
    EXPECT_EQ(State.PositionHistory[2][1][2].x, -3.25);
    EXPECT_EQ(State.PositionHistory[3][2][2].y, 12.0005);
    EXPECT_EQ(areatest::ReadResult("passage  2.txt"), "1.000 -3.250 5.000\r\n"
                                                      "2.000 4.000 -0.000\r\n"
                                                      "7.000 9.000 11.000\r\n"
                                                      "8.000 10.000 12.001\r\n"
                                                      "7.000 9.000 11.000\r\n"
                                                      "8.000 10.000 12.001\r\n");
    State.RunOptions.SaveExtraFiles = false;
    StorePassagePositions(3, 2, 1);
    // With extra files off the history is still kept, but the file stays at the six lines of the
    // three earlier calls.
    EXPECT_EQ(State.PositionHistory[1][3][2].x, 7);
    EXPECT_EQ(areatest::Lines(areatest::ReadResult("passage  2.txt")).size(), 6u);
}

TEST(ObliczeniaWodnic, FloatingPointFaultEndsTheRunAfterThePassageWhereItHappened) {
    areatest::ResultsFolder folder;
    State.RunOptions = {false, true, false, false, 0};
    SetHull({{5, 0}, {-5, 0}, {5, 0}});
    const std::string trial = folder.Write("one.txt", "0 0 100 100\r\n");
    State.TrialCount = 2;
    State.TrialList[1] = trial;
    State.TrialList[2] = trial;
    // Start and stop at the same point: the foot of a point is 0/0.
    areatest::SetAxis(1, 100, 100, 100, 100, 10);
    SetUpStations(1);
    PrepareAxisFiles(1);
    areatest::RecordingHost host;
    // Fault flags stay set until cleared, so any raised while the axis was set up must go before
    // the run.
    ClearFloatingPointFaults();
    try {
        obliczenia_wodnic(host, 1);
        FAIL() << "no fault reported";
    } catch (const RunError &e) {
        EXPECT_STREQ(e.what(), "Invalid floating point operation");
    }
    // Both passages would fault, but only the first is reported: the run ends before the second
    // is.
    EXPECT_EQ(host.Passages, std::vector<std::string>{"Passage computed: one.txt"});
    EXPECT_EQ(State.RecordCount[1], 1);
    // State outlives the test, so the trial list is emptied for the tests that follow.
    State.TrialCount = 0;
}

} // namespace
} // namespace navorel
