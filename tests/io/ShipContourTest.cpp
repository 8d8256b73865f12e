/*
 * Checks how ReadShipContour turns the file named by State.ShipFile into State.HullCount and the
 * points of State.HullContour, which start at index 1. LastShipContourPointCount reports how many
 * points the file held, which may be more than were stored. A parameterised suite covers the file
 * format; the single tests cover absent files, a full table, errors in other files and random
 * content. State outlives each test, so results that could be confused with old ones are preceded
 * by SpoilContour.
 */
#include "io/ShipContour.h"

#include "InputFolder.h"
#include "io/AreaConfiguration.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace navorel {
namespace {

using testing::InputFolder;
using testing::WorkingDirectory;

struct Point {
    double x, y;
};

// Fills the count and the whole table with 99, a value no contour passed to ExpectContour
// contains, so an entry the reader failed to write shows up.
void SpoilContour() {
    State.HullCount = 99;
    for (std::size_t i = 1; i <= MaxHullPoints; ++i)
        State.HullContour[i] = {99, 99, 99, 99};
}

// Expects the stored and the found count to be equal, so it suits only contours that fit the
// table. A wrong count leaves this function before the loop, but the calling test goes on.
void ExpectContour(const std::vector<Point> &points) {
    ASSERT_EQ(State.HullCount, points.size());
    EXPECT_EQ(LastShipContourPointCount(), static_cast<long long>(points.size()));
    for (std::size_t i = 1; i <= points.size(); ++i) {
        // The table counts from 1 and the vector from 0, hence the shift by one.
        EXPECT_EQ(State.HullContour[i].x, points[i - 1].x) << "point " << i;
        EXPECT_EQ(State.HullContour[i].y, points[i - 1].y) << "point " << i;
    }
}

struct ContourCase {
    const char *name;
    std::string text;
    std::vector<Point> points;
    // GoogleTest prints a parameter through this operator; the name alone keeps control characters
    // of the file text out of the test output.
    friend std::ostream &operator<<(std::ostream &out, const ContourCase &c) {
        return out << c.name;
    }
};

class ShipContourFile : public ::testing::TestWithParam<ContourCase> {};

TEST_P(ShipContourFile, ReadsThePointsBeforeTheEndOfTheList) {
    InputFolder folder;
    State.ShipFile = folder.Write("ship.txt", GetParam().text);
    SpoilContour();
    ReadShipContour();
    ExpectContour(GetParam().points);
}

const std::string Header = "Ship: tanker\r\nx[m] y[m]\r\n";
const std::string Five = "60 0\r\n40 -8\r\n-40 -8\r\n-40 8\r\n40 8\r\n";
const std::vector<Point> FivePoints = {{60, 0}, {40, -8}, {-40, -8}, {-40, 8}, {40, 8}};

// A pair may cross a line end, and whatever follows y on its line is dropped. In PairOverTwoLines,
// x is 60 and y is the 0 of the next line, while "5 5" is ignored. A malformed x or y ends the
// list and discards its pair, so CommaAtY keeps only the point before "12 2,5". In NulByteIsABlank
// the NUL splits "40" into 4 and 0, and -8 becomes an ignored third number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShipContourFile,
    ::testing::Values(
        ContourCase{"TextLineEndsTheList", Header + Five + "end of contour\r\n1 2\r\n", FivePoints},
        ContourCase{"BlankLinesBetweenPoints",
                    Header + "60 0\r\n40 -8\r\n-40 -8\r\n\r\n  \t\r\n-40 8\r\n40 8\r\nend\r\n",
                    FivePoints},
        ContourCase{"ThirdNumberIgnored",
                    Header + "60 0 7\r\n40 -8 remark\r\nend\r\n",
                    {{60, 0}, {40, -8}}},
        ContourCase{
            "PairOverTwoLines", Header + "60\r\n0 5 5\r\n40 -8\r\nend\r\n", {{60, 0}, {40, -8}}},
        ContourCase{"DecimalCommaEndsTheList", Header + "60 0\r\n12,5 3\r\n40 -8\r\n", {{60, 0}}},
        ContourCase{"CommaAtY", Header + "60 0\r\n12 2,5\r\n40 -8\r\n", {{60, 0}}},
        ContourCase{"EndOfFileEndsTheList", Header + Five, FivePoints},
        ContourCase{"TrailingBlankLines", Header + Five + "\r\n\r\n   \r\n", FivePoints},
        ContourCase{"HalfAPairAtTheEnd", Header + Five + "12", FivePoints},
        ContourCase{"EndMarkEndsTheFile",
                    Header + "60 0\r\n\x1a"
                             "40 -8\r\n",
                    {{60, 0}}},
        // A NUL byte is a blank like any character of code 32 or less.
        ContourCase{"NulByteIsABlank",
                    Header + "60 0\r\n4" + std::string(1, '\0') + "0 -8\r\n",
                    {{60, 0}, {4, 0}}},
        ContourCase{"HeaderOnly", Header, {}},
        // The two header lines are skipped whatever they hold, numbers included.
        ContourCase{"NumbersInTheHeader", "1 2\r\n3 4\r\n5 6\r\n", {{5, 6}}},
        ContourCase{"Empty", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShipContour, MissingOrUnchosenFileGivesNoPoints) {
    InputFolder folder;
    State.ShipFile = folder / "none.txt";
    SpoilContour();
    ReadShipContour();
    ExpectContour({});

    State.ShipFile.clear();
    // Spoiled again because the first half already left an empty contour.
    SpoilContour();
    ReadShipContour();
    ExpectContour({});
}

// Point i is (i, -i), so a stored entry shows both its place in the file and whether x and y were
// swapped.
std::string ManyPoints(int n) {
    std::string text = Header;
    for (int i = 1; i <= n; ++i)
        text += std::to_string(i) + " " + std::to_string(-i) + "\n";
    return text + "end\n";
}

TEST(ShipContour, StoresWhatTheTableHoldsAndCountsTheRest) {
    InputFolder folder;
    State.ShipFile = folder.Write("ship.txt", ManyPoints(254));
    ReadShipContour();
    EXPECT_EQ(State.HullCount, 254);

    State.ShipFile = folder.Write("ship.txt", ManyPoints(360));
    ReadShipContour();
    EXPECT_EQ(State.HullCount, 360);
    EXPECT_EQ(LastShipContourPointCount(), 360);

    // With 400 points the stored count stops at MaxHullPoints while the found count goes on to
    // 400. Entry 360 must still hold its own point, not a later one.
    State.ShipFile = folder.Write("ship.txt", ManyPoints(400));
    ReadShipContour();
    EXPECT_EQ(State.HullCount, MaxHullPoints);
    EXPECT_EQ(LastShipContourPointCount(), 400);
    EXPECT_EQ(State.HullContour[360].x, 360);
    EXPECT_EQ(State.HullContour[360].y, -360);
}

// A read error in another file (here a missing chart feature file and a malformed number
// in the configuration, read just before) is not seen by the contour reader.
TEST(ShipContour, ErrorsOfOtherFilesLeaveTheContourIntact) {
    InputFolder folder;
    folder.Write(AreaConfigurationName, "1\n2\n3\n4\n0 1,5 0\n6\n7\n8\n0\n10\n"
                                        "a\nb\nc\nd\ne\n1\nmissing.txt 3 1\n");
    {
        // The configuration is found through the working directory. Leaving the block restores the
        // old directory before the folder is removed.
        WorkingDirectory cwd(folder.Path());
        ReadAreaConfiguration(904, 602);
    }
    State.ShipFile = folder.Write("ship.txt", Header + Five);
    ReadShipContour();
    ExpectContour(FivePoints);
}

TEST(ShipContour, SurvivesGarbage) {
    InputFolder folder;
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        // Even rounds are arbitrary bytes without a header; odd rounds put characters that numbers
        // are made of behind a valid header, to get past the skipped lines. The fixed seed repeats
        // the same texts on each run.
        std::string text = round % 2 == 0 ? "" : Header;
        const std::size_t length = 10 + random() % 4000;
        for (std::size_t i = 0; i < length; ++i)
            text += round % 2 == 0 ? static_cast<char>(random() % 256)
                                   : "0123456789 \n-.e"[random() % 15];
        State.ShipFile = folder.Write("ship.txt", text);
        ReadShipContour();
        ASSERT_LE(State.HullCount, MaxHullPoints);
        // Points are counted even when they are not stored, so the found count can never be the
        // smaller one.
        ASSERT_LE(State.HullCount, LastShipContourPointCount());
    }
    // The 4,194,304 digits form the first header line and the blank line the second, so both are
    // skipped and "1 2" is the only point.
    State.ShipFile = folder.Write("ship.txt", std::string(4 << 20, '7') + "\n\n1 2\n");
    ReadShipContour();
    ExpectContour({{1, 2}});
}

} // namespace
} // namespace navorel
