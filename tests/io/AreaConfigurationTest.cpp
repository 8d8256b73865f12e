#include "io/AreaConfiguration.h"

#include "InputFolder.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>

namespace navorel {
namespace {

using testing::InputFolder;
using testing::WorkingDirectory;

constexpr double Width = 904;
constexpr double Height = 602;

// Fills what the reader writes with values no configuration below gives, so that a value
// left over shows.
void SpoilState() {
    State.ViewWindow = {7, 7, 7, 7, 7};
    State.AxisCount = 9;
    State.FeatureCount = 9;
    State.EdgeCount = 9;
    for (std::size_t i = 1; i <= MaxFeaturePoints; ++i)
        State.FeaturePoints[i] = {99, 99};
    for (std::size_t i = 1; i <= MaxEdgePoints; ++i)
        State.EdgePoints[i] = {99, 99};
    for (std::size_t k = 1; k <= MaxAxes; ++k)
        State.AxisTable.StartX[k] = 99;
}

void ReadIn(const InputFolder &folder, double width = Width, double height = Height) {
    WorkingDirectory cwd(folder.Path());
    ReadAreaConfiguration(width, height);
}

// Lines 1 to 10: four title lines, the plot window, three more, the axis count, one more.
std::string Head(const std::string &window, const std::string &axisCount) {
    return "Area configuration\r\nversion 10\r\n\r\nplot window: xmin xmax ymin\r\n" + window +
           "\r\n-\r\n-\r\naxes\r\n" + axisCount + "\r\nstart x, stop x, start y, stop y, step\r\n";
}

const std::string FiveLines = "a\nb\nc\nd\nchart features\n";

TEST(AreaConfiguration, FillsWindowAxesFeaturesAndEdges) {
    InputFolder folder;
    folder.Write(AreaConfigurationName, Head("0 2000 500 remark", "2 axes") +
                                            "10 20 30 40 5\r\n"
                                            "100.5 200 300 400 2.5 remark\r\n" +
                                            FiveLines +
                                            "4\r\n"
                                            "coast.txt 3 1\r\n"
                                            "edge\\west.txt  2 2 the western edge\r\n"
                                            "empty.txt 0 3\r\n"
                                            "edge/east.txt 3 2\r\n");
    folder.Write("coast.txt", "1 2\n3 4 99\n5 6\n7 8\n");
    folder.Write("edge/west.txt", "11 12\r\n13 14\r\n");
    folder.Write("empty.txt", "55 55\n");
    folder.Write("edge/east.txt", "21 22\n23 24\n"); // one point short
    SpoilState();
    ReadIn(folder);

    EXPECT_EQ(State.BaseDir, std::filesystem::path(folder.Path()).string());
    const TViewWindow &v = State.ViewWindow;
    EXPECT_EQ(v.XMin, 0);
    EXPECT_EQ(v.XMax, 2000);
    EXPECT_EQ(v.YMin, 500);
    EXPECT_EQ(v.CentreX, 1000);
    EXPECT_DOUBLE_EQ(v.CentreY, 500 + 665.92920353982300885); // 1000 * 602 / 904

    // The file gives start x, stop x, start y, stop y, discretization.
    ASSERT_EQ(State.AxisCount, 2);
    const TAxisTable &a = State.AxisTable;
    EXPECT_EQ(a.StartX[1], 10);
    EXPECT_EQ(a.StopX[1], 20);
    EXPECT_EQ(a.StartY[1], 30);
    EXPECT_EQ(a.StopY[1], 40);
    EXPECT_EQ(a.Discretization[1], 5);
    EXPECT_EQ(a.StartX[2], 100.5);
    EXPECT_EQ(a.Discretization[2], 2.5);

    ASSERT_EQ(State.FeatureCount, 4);
    const auto &f = State.FeatureTable;
    EXPECT_EQ(f[1].FileName, "coast.txt");
    EXPECT_EQ(f[2].FileName, "edge\\west.txt");
    EXPECT_EQ(f[3].FileName, "empty.txt");
    EXPECT_EQ(f[4].FileName, "edge/east.txt");
    EXPECT_EQ(f[1].PointCount, 3);
    EXPECT_EQ(f[2].PointCount, 2);
    EXPECT_EQ(f[3].PointCount, 0);
    EXPECT_EQ(f[4].PointCount, 3);
    EXPECT_EQ(f[1].TypeCode, 1);
    EXPECT_EQ(f[2].TypeCode, 2);
    EXPECT_EQ(f[3].TypeCode, 3);

    // One after the other; the empty feature takes no entry; a short file gives (0, 0).
    const double points[][2] = {{1, 2},   {3, 4},   {5, 6}, {11, 12}, {13, 14},
                                {21, 22}, {23, 24}, {0, 0}, {99, 99}};
    for (std::size_t i = 1; i <= 9; ++i) {
        EXPECT_EQ(State.FeaturePoints[i].x, points[i - 1][0]) << "point " << i;
        EXPECT_EQ(State.FeaturePoints[i].y, points[i - 1][1]) << "point " << i;
    }
    // Both fairway edges as one sequence, in file order.
    ASSERT_EQ(State.EdgeCount, 5);
    for (std::size_t e = 1; e <= 5; ++e) {
        EXPECT_EQ(State.EdgePoints[e].x, points[e + 2][0]) << "edge point " << e;
        EXPECT_EQ(State.EdgePoints[e].y, points[e + 2][1]) << "edge point " << e;
    }

    const AreaConfigurationCounts &c = LastAreaConfigurationCounts();
    EXPECT_EQ(c.Axes, 2);
    EXPECT_EQ(c.AxesLine, 9);
    EXPECT_EQ(c.Features, 4);
    EXPECT_EQ(c.FeaturesLine, 18);
    EXPECT_EQ(c.FeaturePoints, 8);
    EXPECT_EQ(c.EdgePoints, 5);
    EXPECT_EQ(c.NegativePointCountLine, 0);
}

TEST(AreaConfiguration, CentreFollowsTheClientSize) {
    InputFolder folder;
    folder.Write(AreaConfigurationName, Head("0 2000 500", "0"));
    ReadIn(folder, 1000, 500);
    EXPECT_EQ(State.ViewWindow.CentreY, 1000);
}

struct WalkCase {
    const char *name;
    std::string text;
    double xMin;
    int axes;
    double startX1; // of axis 1 when there is one
    int features;
    const char *name1; // file name of feature 1
    int pointCount1;
    // The study folder within the temporary folder ("" for the temporary folder itself),
    // and a point file written there that feature 1 must find, holding the point (1, 2).
    const char *studyFolder = "";
    const char *pointFile = nullptr;
    friend std::ostream &operator<<(std::ostream &out, const WalkCase &c) { return out << c.name; }
};

class AreaConfigurationWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(AreaConfigurationWalk, KeepsToItsLines) {
    const WalkCase &w = GetParam();
    InputFolder folder;
    const std::string study = std::string(w.studyFolder) + (*w.studyFolder ? "/" : "");
    folder.Write(study + AreaConfigurationName, w.text);
    if (w.pointFile != nullptr)
        folder.Write(study + w.pointFile, "1 2\n");
    SpoilState();
    {
        WorkingDirectory cwd(folder / w.studyFolder);
        ReadAreaConfiguration(Width, Height);
    }
    EXPECT_EQ(State.ViewWindow.XMin, w.xMin);
    ASSERT_EQ(State.AxisCount, w.axes);
    if (w.axes > 0) {
        EXPECT_EQ(State.AxisTable.StartX[1], w.startX1);
    }
    ASSERT_EQ(State.FeatureCount, w.features);
    if (w.features > 0) {
        EXPECT_EQ(State.FeatureTable[1].FileName, w.name1);
        EXPECT_EQ(State.FeatureTable[1].PointCount, w.pointCount1);
    }
    if (w.pointFile != nullptr) {
        EXPECT_EQ(State.FeaturePoints[1].x, 1);
        EXPECT_EQ(State.FeaturePoints[1].y, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaConfigurationWalk,
    ::testing::Values(
        // The five skipped lines follow line 10 directly.
        WalkCase{"NoAxes", Head("1 2 3", "0") + FiveLines + "1\nf.txt 4 1\n", 1, 0, 0, 1, "f.txt",
                 4},
        // A blank line where a number is expected is passed over, and the skips then count
        // from the line where the number was found.
        WalkCase{"BlankLineBeforeTheWindow",
                 "1\n2\n3\n4\n\n1 2 3\n6\n7\n8\n1\n10\n5 6 7 8 9\n" + FiveLines + "1\nf.txt 1 1\n",
                 1, 1, 5, 1, "f.txt", 1},
        WalkCase{"BlankLineBeforeTheAxisCount",
                 "1\n2\n3\n4\n1 2 3\n6\n7\n8\n\n1\n11\n5 6 7 8 9\n" + FiveLines + "1\nf.txt 1 1\n",
                 1, 1, 5, 1, "f.txt", 1},
        // A lone CR does not end a line, so the title holds one line less than it seems.
        WalkCase{"LoneCarriageReturn",
                 "1\r2\n3\n4\n5\n1 2 3\n6\n7\n8\n0\n10\n" + FiveLines + "1\nf.txt 1 1\n", 1, 0, 0,
                 1, "f.txt", 1},
        // An axis count that is not a number reads as 0; the walk goes on.
        WalkCase{"MalformedAxisCount", Head("1 2 3", "x2") + FiveLines + "1\nf.txt 1 1\n", 1, 0, 0,
                 1, "f.txt", 1},
        WalkCase{"DecimalCommaInTheWindow", Head("1,5 2 3", "0") + FiveLines + "1\nf.txt 1 1\n", 0,
                 0, 0, 1, "f.txt", 1},
        // Tabs and line ends belong to the name, which runs up to a space.
        WalkCase{"TabInAName", Head("1 2 3", "0") + FiveLines + "1\na\tb.txt 2 1\n", 1, 0, 0, 1,
                 "a\tb.txt", 2},
        WalkCase{"NameRunsToTheEndOfTheFile", Head("1 2 3", "0") + FiveLines + "1\nlonely.txt", 1,
                 0, 0, 1, "lonely.txt", 0},
        WalkCase{"EndMarkEndsTheFile", Head("1 2 3", "0") + FiveLines + "1\nf.txt\x1a 1 1\n", 1, 0,
                 0, 1, "f.txt", 0},
        WalkCase{"EmptyFile", "", 0, 0, 0, 0, "", 0},
        // A backslash in the name is a folder separator; one in the study folder's own
        // path is part of a folder name and stays.
        WalkCase{"BackslashInTheStudyFolder",
                 Head("1 2 3", "0") + FiveLines + "1\nedge\\west.txt 1 1\n", 1, 0, 0, 1,
                 "edge\\west.txt", 1, "survey\\2024", "edge/west.txt"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AreaConfiguration, MissingFileGivesZeros) {
    InputFolder folder;
    SpoilState();
    ReadIn(folder);
    const TViewWindow &v = State.ViewWindow;
    EXPECT_EQ(v.XMin, 0);
    EXPECT_EQ(v.XMax, 0);
    EXPECT_EQ(v.YMin, 0);
    EXPECT_EQ(v.CentreX, 0);
    EXPECT_EQ(v.CentreY, 0);
    EXPECT_EQ(State.AxisCount, 0);
    EXPECT_EQ(State.FeatureCount, 0);
    EXPECT_EQ(State.EdgeCount, 0);
}

TEST(AreaConfiguration, MissingPointFileGivesZeroPoints) {
    InputFolder folder;
    folder.Write(AreaConfigurationName, Head("1 2 3", "0") + FiveLines + "1\nnone.txt 2 2\n");
    SpoilState();
    ReadIn(folder);
    ASSERT_EQ(State.EdgeCount, 2);
    for (std::size_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(State.FeaturePoints[i].x, 0);
        EXPECT_EQ(State.EdgePoints[i].y, 0);
    }
}

std::string AxisLines(int n) {
    std::string lines;
    for (int k = 1; k <= n; ++k)
        lines += std::to_string(k) + " 2 3 4 5\n";
    return lines;
}

// Counts beyond the tables: what fits is stored, the counts as read go to the input
// checks, and the walk stays on its lines.
TEST(AreaConfiguration, CountsBeyondTheTablesAreRecordedNotStored) {
    InputFolder folder;
    folder.Write(AreaConfigurationName, Head("1 2 3", "12") + AxisLines(12) + FiveLines +
                                            "3\nbig.txt 4000 1\nedge.txt 2000 2\nlast.txt 7 2\n");
    std::string edge;
    for (int i = 1; i <= 2000; ++i)
        edge += std::to_string(i) + " " + std::to_string(-i) + "\n";
    folder.Write("edge.txt", edge);
    SpoilState();
    ReadIn(folder);

    EXPECT_EQ(State.AxisCount, MaxAxes);
    EXPECT_EQ(State.AxisTable.StartX[10], 10);
    ASSERT_EQ(State.FeatureCount, 3);
    EXPECT_EQ(State.FeatureTable[3].FileName, "last.txt");
    // The counts in the state say what is stored, so nothing reads past the tables.
    EXPECT_EQ(State.FeatureTable[1].PointCount, 4000);
    EXPECT_EQ(State.FeatureTable[2].PointCount, 1000);
    EXPECT_EQ(State.FeatureTable[3].PointCount, 0);
    EXPECT_EQ(State.FeaturePoints[4001].x, 1);
    EXPECT_EQ(State.FeaturePoints[5000].y, -1000);
    ASSERT_EQ(State.EdgeCount, 1000);
    EXPECT_EQ(State.EdgePoints[1000].x, 1000);

    const AreaConfigurationCounts &c = LastAreaConfigurationCounts();
    EXPECT_EQ(c.Axes, 12);
    EXPECT_EQ(c.Features, 3);
    EXPECT_EQ(c.FeaturePoints, 6007);
    EXPECT_EQ(c.EdgePoints, 2007);
}

TEST(AreaConfiguration, CountsAreRecordedAsRead) {
    InputFolder folder;
    // 266 axes keep 10 in 8 bits, so the walk takes later axis lines for the features.
    folder.Write(AreaConfigurationName, Head("1 2 3", "266") + AxisLines(266) + FiveLines +
                                            "2\nok.txt 5 1\nneg.txt -3 2\n");
    SpoilState();
    ReadIn(folder);
    const AreaConfigurationCounts &c = LastAreaConfigurationCounts();
    EXPECT_EQ(c.Axes, 266);
    EXPECT_EQ(c.AxesLine, 9);
    EXPECT_LE(State.AxisCount, MaxAxes);
    EXPECT_LE(State.EdgeCount, MaxEdgePoints);
    long long stored = 0;
    for (std::size_t f = 1; f <= State.FeatureCount; ++f)
        stored += State.FeatureTable[f].PointCount;
    EXPECT_LE(stored, static_cast<long long>(MaxFeaturePoints));

    // A point count of -3 keeps 65533 in 16 bits, of which what fits is stored.
    folder.Write(AreaConfigurationName,
                 Head("1 2 3", "0") + FiveLines + "2\nok.txt 5 1\nneg.txt -3 2\n");
    ReadIn(folder);
    EXPECT_EQ(LastAreaConfigurationCounts().Features, 2);
    EXPECT_EQ(LastAreaConfigurationCounts().FeaturesLine, 16);
    EXPECT_EQ(LastAreaConfigurationCounts().NegativePointCount, -3);
    EXPECT_EQ(LastAreaConfigurationCounts().NegativePointCountLine, 18);
    EXPECT_EQ(State.FeatureTable[1].PointCount, 5);
    EXPECT_EQ(State.FeatureTable[2].PointCount, MaxFeaturePoints - 5);
}

// Garbage, NUL bytes and enormous lines: the reader ends, and its counts never exceed the
// tables (a write past a table stops a test build).
TEST(AreaConfiguration, SurvivesGarbage) {
    InputFolder folder;
    std::mt19937 random(20240611);
    const std::string alphabet = std::string("0123456789 -+.eE\n\r\t\\/abc") + '\0' + '\x1a';
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const std::size_t length = 50 + random() % 3000;
        for (std::size_t i = 0; i < length; ++i)
            text += round % 2 == 0 ? static_cast<char>(random() % 256)
                                   : alphabet[random() % alphabet.size()];
        folder.Write(AreaConfigurationName, text);
        ReadIn(folder);
        ASSERT_LE(State.AxisCount, MaxAxes);
        long long stored = 0;
        for (std::size_t f = 1; f <= State.FeatureCount; ++f)
            stored += State.FeatureTable[f].PointCount;
        ASSERT_LE(stored, static_cast<long long>(MaxFeaturePoints));
        ASSERT_LE(State.EdgeCount, MaxEdgePoints);
    }

    const std::string enormous(4 << 20, 'x');
    folder.Write(AreaConfigurationName, enormous + "\n2\n3\n4\n1 2 3\n");
    ReadIn(folder);
    EXPECT_EQ(State.ViewWindow.XMax, 2);
    folder.Write(AreaConfigurationName, Head("1 2 3", "0") + FiveLines + "1\n" + enormous);
    ReadIn(folder);
    EXPECT_EQ(State.FeatureTable[1].FileName.size(), enormous.size());
}

} // namespace
} // namespace navorel
