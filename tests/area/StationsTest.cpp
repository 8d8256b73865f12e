#include "area/Stations.h"

#include "AreaTestSupport.h"
#include "io/NumberWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace navorel {
namespace {

using areatest::ReadResult;
using areatest::ResultExists;
using areatest::SetAxis;

constexpr double NoMax = -1e8;
constexpr double NoMin = 1e8;

TEST(Stations, CountFollowsTheAxisLengthInSinglePrecision) {
    struct Case {
        const char *name;
        double length, d;
        std::int32_t stations;
        std::uint16_t reported;
    } cases[] = {
        {"1000 m every 100 m", 1000, 100, 11, 10},
        {"1000 m every 300 m", 1000, 300, 4, 3},
        {"an axis shorter than its spacing", 50, 100, 1, 0},
        {"999.99999 m is 1000 m in single precision", 999.99999, 100, 11, 10},
        {"100 m every 0.1 m: the quotient lies just below 1000", 100, 0.1, 1000, 999},
    };
    areatest::ResultsFolder folder;
    State.TrialCount = 0;
    State.RunOptions.SaveExtraFiles = false;
    for (const Case &c : cases) {
        SetAxis(2, 0, 0, c.length, 0, c.d, M_PI / 2);
        EXPECT_EQ(AxisStationCount(2), c.stations) << c.name;
        SetUpStations(2);
        PrepareAxisFiles(2);
        EXPECT_EQ(State.StationCount[2], c.stations) << c.name;
        EXPECT_EQ(State.OutputStationCount[2], c.reported) << c.name;
        const std::size_t last = static_cast<std::size_t>(c.stations);
        EXPECT_EQ(State.StationTable[last].StationNumber[2], c.stations) << c.name;
        EXPECT_EQ(State.StationTable[last].MaxOffset[2], NoMax) << c.name;
        EXPECT_EQ(State.StationTable[last].MinOffset[2], NoMin) << c.name;
    }
    // A zero spacing is not divided by: it counts as far too many stations.
    SetAxis(2, 0, 0, 100, 0, 0);
    EXPECT_GT(AxisStationCount(2), static_cast<long long>(MaxStations));
}

TEST(Stations, SetUpTouchesOnlyItsOwnAxis) {
    SetAxis(1, 0, 0, 0, 300, 100);
    SetAxis(2, 0, 0, 0, 300, 100);
    SetUpStations(1);
    SetUpStations(2);
    State.StationTable[2].MaxOffset[1] = 7;
    SetUpStations(2);
    EXPECT_EQ(State.StationTable[2].MaxOffset[1], 7);
    SetUpStations(1);
    EXPECT_EQ(State.StationTable[2].MaxOffset[1], NoMax);
}

TEST(Stations, AxisFilesAreCreatedEmptyUnderTheirFixedWidthNames) {
    areatest::ResultsFolder folder;
    State.TrialCount = 12;
    State.RunOptions.SaveExtraFiles = true;
    std::ofstream(ResultsDir() + "passage  7.txt") << "old";
    std::ofstream(ResultsDir() + "pasy   3.   2") << "old";
    SetAxis(3, 0, 0, 250, 0, 100);
    PrepareAxisFiles(3);
    EXPECT_TRUE(ResultExists("passage  1.txt"));
    EXPECT_EQ(ReadResult("passage  7.txt"), "");
    EXPECT_TRUE(ResultExists("passage 12.txt"));
    EXPECT_FALSE(ResultExists("passage 13.txt"));
    // Two reported stations, and the file of the last, unreported one.
    EXPECT_TRUE(ResultExists("pasy   3.   1"));
    EXPECT_EQ(ReadResult("pasy   3.   2"), "");
    EXPECT_TRUE(ResultExists("pasy   3.   3"));
    EXPECT_FALSE(ResultExists("pasy   3.   4"));
    EXPECT_EQ(PassageContourFileName(123), ResultsDir() + "passage123.txt");
    EXPECT_EQ(StationExtentFileName(1, 12), ResultsDir() + "pasy   1.  12");

    // An axis shorter than its spacing reports nothing but still gets station 1's file.
    SetAxis(4, 0, 0, 50, 0, 100);
    PrepareAxisFiles(4);
    EXPECT_TRUE(ResultExists("pasy   4.   1"));
    EXPECT_FALSE(ResultExists("pasy   4.   2"));

    State.RunOptions.SaveExtraFiles = false;
    SetAxis(5, 0, 0, 250, 0, 100);
    PrepareAxisFiles(5);
    EXPECT_FALSE(ResultExists("pasy   5.   1"));
    State.TrialCount = 0;
}

TEST(PlaneGeometry, FootAndDistance) {
    const TPoint foot = FootOfPerpendicular({0, 0}, {10, 10}, {0, 10});
    EXPECT_EQ(foot.x, 5);
    EXPECT_EQ(foot.y, 5);
    const TPoint onLine = FootOfPerpendicular({100, 200}, {100, 300}, {130, 250});
    EXPECT_EQ(onLine.x, 100);
    EXPECT_EQ(onLine.y, 250);
    const TPoint v = PointDifference({1, 2}, {4, -2});
    EXPECT_EQ(v.x, 3);
    EXPECT_EQ(v.y, -4);
    EXPECT_EQ(PointDistance({1, 2}, {4, -2}), 5);
}

// The stations whose extents a passage has changed, with their (max, min).
std::map<int, std::pair<double, double>> ReachedStations(std::uint8_t axis) {
    std::map<int, std::pair<double, double>> reached;
    for (int r = 1; r <= State.StationCount[axis]; ++r) {
        const TStationRow &row = State.StationTable[static_cast<std::size_t>(r)];
        if (row.MaxOffset[axis] != NoMax || row.MinOffset[axis] != NoMin)
            reached[r] = {row.MaxOffset[axis], row.MinOffset[axis]};
    }
    return reached;
}

TEST(UpdateStationExtents, StationIsTheNearestEvenIntegerOfRPlusAHalf) {
    // An east-west axis with 1 m stations: a point at x = r has its foot r stations on.
    struct Case {
        double r;
        int station; // 0: no station
    } cases[] = {
        {0, 0},
        {0.2, 1},
        {0.5, 1},
        {1, 2},
        {1.5, 2},
        {2, 2},
        {2.2, 3},
        {3, 4},
        // Just below 1 is not a whole number, so it belongs to station 1: r + 0.5 is kept
        // in extended precision, where it stays below 1.5 (as a double it would be 1.5).
        {std::nextafter(1.0, 0.0), 1},
    };
    SetAxis(1, 0, 0, 10, 0, 1, M_PI / 2);
    for (const Case &c : cases) {
        SetUpStations(1);
        UpdateStationExtents(1, c.r, 3);
        const auto reached = ReachedStations(1);
        if (c.station == 0) {
            EXPECT_TRUE(reached.empty()) << "r = " << c.r;
            continue;
        }
        ASSERT_EQ(reached.size(), 1u) << "r = " << c.r;
        EXPECT_EQ(reached.begin()->first, c.station) << "r = " << c.r;
        // The first point that reaches a station sets both extents.
        EXPECT_EQ(reached.begin()->second, std::make_pair(3.0, 3.0)) << "r = " << c.r;
    }
    // Points beyond either end, and the axis copied for the plotter on every call.
    State.AxisLines[1] = {};
    SetUpStations(1);
    UpdateStationExtents(1, -0.5, 1);
    UpdateStationExtents(1, 10.5, 1);
    EXPECT_TRUE(ReachedStations(1).empty());
    EXPECT_EQ(State.AxisLines[1].AxisStop.x, 10);
}

TEST(UpdateStationExtents, KeepsTheLargestAndSmallestOffsetOfEachStation) {
    // Axis from (0, 0) towards north-east, 10 m stations; points given as (along, across)
    // with across positive on the side of the larger northing (north-west of the axis).
    const double c = std::sqrt(0.5);
    SetAxis(1, 0, 0, 100 * c, 100 * c, 10, M_PI / 4);
    SetUpStations(1);
    auto point = [&](double along, double across) {
        UpdateStationExtents(1, (along - across) * c, (along + across) * c);
    };
    point(15, 4);
    point(14, -3);
    point(16, 2);
    point(33, 0); // on the axis line
    const auto reached = ReachedStations(1);
    ASSERT_EQ(reached.size(), 2u);
    EXPECT_NEAR(reached.at(2).first, 4, 1e-12);
    EXPECT_NEAR(reached.at(2).second, -3, 1e-12);
    EXPECT_NEAR(reached.at(4).first, 0, 1e-12);
    EXPECT_NEAR(reached.at(4).second, 0, 1e-12);
}

// An axis of the given bearing from (1000, 2000), 400 m long with 100 m stations.
struct AxisCase {
    const char *name;
    double bearingDeg;
};
const AxisCase AxesAroundTheCompass[] = {
    {"north", 0},   {"north rotated", 357}, {"east", 90},  {"east rotated", 93},
    {"south", 180}, {"south rotated", 183}, {"west", 270}, {"west rotated", 267},
};

struct AxisFrame {
    double x1, y1, ux, uy, nx, ny; // start, unit direction, unit normal of positive offsets
};

// Sets up axis 1 on the bearing; quarter turns get exact ends. Positive offsets lie along
// the normal to which the boundary points of the axis are drawn.
AxisFrame PlaceAxis(double bearingDeg) {
    const double b = bearingDeg * M_PI / 180;
    double ux = std::sin(b), uy = std::cos(b);
    if (std::fmod(bearingDeg, 90) == 0) {
        ux = std::round(ux);
        uy = std::round(uy);
    }
    AxisFrame f{1000, 2000, ux, uy, 0, 0};
    const double x2 = 1000 + 400 * ux, y2 = 2000 + 400 * uy;
    if (1000 >= x2) {
        f.nx = uy;
        f.ny = -ux;
    } else {
        f.nx = -uy;
        f.ny = ux;
    }
    // The positive side is the one with the larger northing, but for a north-south axis
    // which has no such side: east of a northward axis, west of a southward one.
    SetAxis(1, 1000, 2000, x2, y2, 100, b);
    return f;
}

// A point whose foot on an oblique axis has the point's own northing counts to the side of
// the larger northing, however far off the line it lies in x: at UTM coordinates this
// point is 3 units of its last place (3 * 2^-34 m) west of its foot, and its extent is
// written 0.00, not -0.00.
TEST(UpdateStationExtents, FootWithThePointsOwnNorthingCountsToThePositiveSide) {
    SetAxis(1, 500000, 6000000, 500300, 6000100, 10);
    SetUpStations(1);
    const double x = 0x1.e873399999998p+18, y = 0x1.6e36e68888889p+22;
    const TPoint foot = FootOfPerpendicular({500000, 6000000}, {500300, 6000100}, {x, y});
    ASSERT_EQ(foot.y, y);
    ASSERT_EQ(foot.x, 0x1.e87339999999bp+18);
    UpdateStationExtents(1, x, y);
    const auto reached = ReachedStations(1);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached.begin()->second.first, 0x1.8p-33);
    EXPECT_EQ(reached.begin()->second.second, 0x1.8p-33);
    EXPECT_EQ(FormatFixed(reached.begin()->second.second, 2), "0.00");
}

// A point on the line of a north-south axis has the offset +0, written 0.00, on a
// northward axis and on a southward one alike.
TEST(UpdateStationExtents, APointOnANorthSouthAxisHasAPositiveZeroOffset) {
    for (const double bearingDeg : {0.0, 180.0}) {
        const AxisFrame f = PlaceAxis(bearingDeg);
        SetUpStations(1);
        UpdateStationExtents(1, f.x1, f.y1 + 150 * f.uy);
        const auto reached = ReachedStations(1);
        ASSERT_EQ(reached.size(), 1u) << bearingDeg;
        EXPECT_FALSE(std::signbit(reached.begin()->second.first)) << bearingDeg;
        EXPECT_FALSE(std::signbit(reached.begin()->second.second)) << bearingDeg;
        EXPECT_EQ(FormatFixed(reached.begin()->second.second, 2), "0.00");
    }
}

TEST(UpdateStationExtents, AxesAlongTheGridLinesBehaveAsSlightlyTurnedOnes) {
    // (along, across) of the study's points; the expected extents per station follow.
    const std::pair<double, double> points[] = {
        {-30, 5},  {-5, -8},           // before the start: not counted
        {20, 6},   {40, -7},  {70, 2}, // station 1
        {120, -4}, {180, -9},          // station 2: both on the negative side
        {250, 11}, {260, 3},           // station 3: both on the positive side
        {399, -1}, {430, 12},          // station 4, and beyond the stop
    };
    const std::map<int, std::pair<double, double>> expected = {
        {1, {6, -7}}, {2, {-4, -9}}, {3, {11, 3}}, {4, {-1, -1}}};
    for (const AxisCase &axis : AxesAroundTheCompass) {
        const AxisFrame f = PlaceAxis(axis.bearingDeg);
        SetUpStations(1);
        for (const auto &[along, across] : points)
            UpdateStationExtents(1, f.x1 + along * f.ux + across * f.nx,
                                 f.y1 + along * f.uy + across * f.ny);
        const auto reached = ReachedStations(1);
        ASSERT_EQ(reached.size(), expected.size()) << axis.name;
        for (const auto &[station, extents] : expected) {
            ASSERT_TRUE(reached.count(station)) << axis.name << " station " << station;
            EXPECT_NEAR(reached.at(station).first, extents.first, 1e-9)
                << axis.name << " station " << station;
            EXPECT_NEAR(reached.at(station).second, extents.second, 1e-9)
                << axis.name << " station " << station;
        }
    }
}

TEST(StorePassageExtents, SinglePrecisionValuesZeroForUnreachedStationsRightHandFirst) {
    areatest::ResultsFolder folder;
    State.RunOptions.SaveExtraFiles = true;
    State.TrialCount = 1;
    struct Case {
        const char *name;
        double bearingRad;
        const char *reachedLine; // station 1: max 0.1, min -0.001
    } cases[] = {
        {"stop east of start: min first", M_PI / 2, "-0.00 0.10"},
        {"due south, the double below pi: min first", M_PI, "-0.00 0.10"},
        {"just past pi: max first", std::nextafter(M_PI, 4.0), "0.10 -0.00"},
        {"stop west of start: max first", 3 * M_PI / 2, "0.10 -0.00"},
    };
    for (const Case &c : cases) {
        SetAxis(1, 0, 0, 300, 0, 100, c.bearingRad);
        SetUpStations(1);
        PrepareAxisFiles(1);
        State.StationTable[1].MaxOffset[1] = 0.1;
        State.StationTable[1].MinOffset[1] = -0.001;
        State.StationTable[2].MaxOffset[1] = 2.5; // reached on one side only
        StorePassageExtents(1, 1);

        // 0.1 and -0.001 as single-precision reals.
        EXPECT_EQ(State.PassageExtents[1][1][1].max, 0.100000001490116119384765625) << c.name;
        EXPECT_EQ(State.PassageExtents[1][1][1].min, -0.001000000047497451305389404296875)
            << c.name;
        EXPECT_EQ(State.PassageExtents[2][1][1].max, 2.5) << c.name;
        EXPECT_EQ(State.PassageExtents[2][1][1].min, 0) << c.name;
        EXPECT_EQ(State.PassageExtents[3][1][1].max, 0) << c.name;
        EXPECT_EQ(State.PassageExtents[3][1][1].min, 0) << c.name;
        EXPECT_EQ(ReadResult("pasy   1.   1"), std::string(c.reachedLine) + "\r\n") << c.name;
        EXPECT_EQ(ReadResult("pasy   1.   3"), "0.00 0.00\r\n") << c.name;
        EXPECT_EQ(ReadResult("pasy   1.   4"), "") << c.name;
    }
    State.RunOptions.SaveExtraFiles = false;
    State.TrialCount = 0;
}

} // namespace
} // namespace navorel
