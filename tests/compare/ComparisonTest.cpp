// The comparison of result sets against boundary files whose extents and differences are
// known by construction: one eastward axis along y = 0, so that a point's right extent is
// -y and its left extent +y, and the baseline's and the scenario's extents differ by whole
// metres at chosen stations.

#include "compare/Comparison.h"
#include "stats/StationStatisticsFile.h"

#include "BatchProcess.h"
#include "StudyFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#ifdef NAVOREL_COMPARE
#include <QColor>
#include <QImage>
#endif

namespace navorel {
namespace {

using testing::StudyFolder;

// An area configuration with the given axis lines ("start x, stop x, start y, stop y, d")
// and no chart features.
std::string Configuration(const std::vector<std::string> &axes) {
    std::string text =
        "Comparison fixture\n\n\n\n-50 250 -100\n\n\n\n" + std::to_string(axes.size()) + "\n\n";
    for (const std::string &a : axes)
        text += a + "\n";
    return text + "\n\n\n\n\n0\n";
}

// A row of the boundary file at station point (x, 0) from the right and left extents of
// the outermost, mean and mean +- 2 sd boundaries.
std::string BoundaryRow(double x, double outerR, double outerL, double meanR, double meanL,
                        double sdR, double sdL) {
    char row[300];
    std::snprintf(row, sizeof row,
                  "%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f\r\n", x, -outerR, x,
                  outerL, x, -meanR, x, meanL, x, -sdR, x, sdL);
    return row;
}

// A station statistics row: positive offsets lie north of the axis, on its left.
std::string StatisticsRow(int station, double x, double maxOfMax, double minOfMin, double upper,
                          double lower) {
    char row[300];
    std::snprintf(row, sizeof row,
                  "1,%d,%.2f,0.00,4,0.000,1.000,0.000,1.000,%.3f,%.3f,,,,,0.9500,0.9500,3.0000,"
                  "%.3f,%.3f,,,,\r\n",
                  station, x, maxOfMax, minOfMin, upper, lower);
    return row;
}

// A result folder "Results" in a study folder of its own.
struct ResultFixture {
    StudyFolder study;
    std::string Folder() const { return study / "Results"; }

    void Write(const std::string &config, const std::vector<int> &stations,
               const std::string &boundaryRows, const std::string &statistics = std::string()) {
        study.Write("viewer_Rirar10.cfg", config);
        std::string counts;
        for (int n : stations)
            counts += (counts.empty() ? "" : ",") + std::to_string(n);
        study.Write("Results/run.json", "{\"study_folder\": \"" + study.Path() +
                                            "\", \"created_utc\": \"2026-01-01T00:00:00Z\", "
                                            "\"counts\": {\"stations\": [" +
                                            counts + "]}}\n");
        study.Write("Results/pasy.txt",
                    "xmax ymax xmax ymax xave yave xave yave x95% y95% x95% y95%\r\n" +
                        boundaryRows);
        if (!statistics.empty())
            study.Write("Results/station_statistics.csv",
                        std::string(StationStatisticsHeader) + "\r\n" + statistics);
    }
};

const std::string OneAxis = Configuration({"0 150 0 0 50"});

// Station 3 was reached by no passage: its extents are 1e8 m.
const std::string Unreached = "150.00 100000000.00 150.00 -100000000.00 150.00 100000000.00 "
                              "150.00 -100000000.00 150.00 100000000.00 150.00 -100000000.00\r\n";

class ComparisonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base.Write(OneAxis, {3},
                   BoundaryRow(50, 10, 12, 4, 5, 14, 16) + BoundaryRow(100, 11, 13, 5, 6, 15, 17) +
                       Unreached,
                   StatisticsRow(1, 50, 12, -10, 20, -18) +
                       StatisticsRow(2, 100, 13, -11, 21, -19) +
                       "1,3,150.00,-0.00,0,,,,,,,,,,,0.9500,0.9500,,,,,,,\r\n");
        // Station 1: 3 m more to the right (outermost), 2 m more to the left (2 sd);
        // station 2: 3 m less to the left (outermost); tolerance 1 m more on each side.
        wide.Write(OneAxis, {3},
                   BoundaryRow(50, 13, 12, 4, 5, 14, 18) + BoundaryRow(100, 11, 10, 5, 6, 15, 17) +
                       Unreached,
                   StatisticsRow(1, 50, 12, -13, 21, -19) +
                       StatisticsRow(2, 100, 10, -11, 22, -20) +
                       "1,3,150.00,-0.00,0,,,,,,,,,,,0.9500,0.9500,,,,,,,\r\n");
    }

    std::vector<TResultSet> Read() {
        std::vector<TResultSet> sets(2);
        std::string error;
        EXPECT_TRUE(ReadResultSet("base", base.Folder(), sets[0], error)) << error;
        EXPECT_TRUE(ReadResultSet("wide", wide.Folder(), sets[1], error)) << error;
        return sets;
    }

    ResultFixture base, wide;
};

std::vector<std::vector<std::string>> CsvRows(const std::string &text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
             start = comma + 1)
            fields.push_back(line.substr(start, comma - start));
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

TEST_F(ComparisonTest, TableHoldsEveryExtentWidthAndDifference) {
    const auto rows = CsvRows(ComparisonTableText(Read()));
    ASSERT_EQ(rows.size(), 1u + 3 * 2);
    const auto &head = rows[0];
    ASSERT_EQ(head.size(), 29u);
    const auto column = [&head](const std::string &name) {
        return static_cast<std::size_t>(std::find(head.begin(), head.end(), name) - head.begin());
    };
    struct Expected {
        std::size_t row;
        const char *column;
        const char *value;
    };
    const Expected table[] = {
        {1, "scenario[-]", "base"},
        {1, "x[m]", "50.00"},
        // The station point as the station statistics write it: the bearing's trigonometry
        // leaves it 6e-15 m south of the axis line y = 0.
        {1, "y[m]", "-0.00"},
        {1, "outermost_right[m]", "10.000"},
        {1, "outermost_left[m]", "12.000"},
        {1, "outermost_width[m]", "22.000"},
        {1, "mean_width[m]", "9.000"},
        {1, "mean_2sd_width[m]", "30.000"},
        // The tolerance bounds are offsets north positive: on this axis the upper is left.
        {1, "tolerance_right[m]", "18.000"},
        {1, "tolerance_left[m]", "20.000"},
        {1, "d_outermost_width[m]", ""}, // the baseline has no difference from itself
        {2, "scenario[-]", "wide"},
        {2, "outermost_right[m]", "13.000"},
        {2, "d_outermost_right[m]", "3.000"},
        {2, "d_outermost_left[m]", "0.000"},
        {2, "d_outermost_width[m]", "3.000"},
        {2, "d_mean_width[m]", "0.000"},
        {2, "d_mean_2sd_left[m]", "2.000"},
        {2, "d_tolerance_right[m]", "1.000"},
        {2, "d_tolerance_width[m]", "2.000"},
        {4, "d_outermost_left[m]", "-3.000"},
        {4, "d_outermost_width[m]", "-3.000"},
        {4, "x[m]", "100.00"},
        // A station that no passage reached has no extents and no differences.
        {6, "station[-]", "3"},
        {6, "outermost_width[m]", ""},
        {6, "d_outermost_width[m]", ""},
        {6, "tolerance_width[m]", ""},
    };
    for (const Expected &e : table) {
        SCOPED_TRACE(std::string(e.column) + " of row " + std::to_string(e.row));
        ASSERT_LT(column(e.column), head.size());
        EXPECT_EQ(rows[e.row][column(e.column)], e.value);
    }
}

TEST_F(ComparisonTest, SummaryNamesTheLargestWideningAndNarrowingAndWhere) {
    const auto rows = CsvRows(ComparisonSummaryText(Read()));
    // Per kind: widening, station, x, y, narrowing, station, x, y.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "wide", "outermost", "3.000", "1", "50.00", "-0.00", "-3.000", "2", "100.00",
         "-0.00"},
        {"1", "wide", "mean", "", "", "", "", "", "", "", ""},
        {"1", "wide", "mean_2sd", "2.000", "1", "50.00", "-0.00", "", "", "", ""},
        {"1", "wide", "tolerance", "2.000", "1", "50.00", "-0.00", "", "", "", ""},
    };
    ASSERT_EQ(rows.size(), 1 + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rows[i + 1], expected[i]) << "row " << i + 1;
}

TEST_F(ComparisonTest, WithoutStationStatisticsTheToleranceIsLeftOut) {
    std::remove((wide.Folder() + "/station_statistics.csv").c_str());
    const std::vector<TResultSet> sets = Read();
    EXPECT_FALSE(sets[1].HasStatistics);
    const auto rows = CsvRows(ComparisonSummaryText(sets));
    ASSERT_EQ(rows.size(), 4u); // outermost, mean, mean_2sd
    const auto table = CsvRows(ComparisonTableText(sets));
    EXPECT_EQ(table[2][14], ""); // tolerance_right of the scenario
    EXPECT_EQ(table[1][14], "18.000");
}

// Sets that do not describe the same axes and stations cannot be compared: the message
// names the set and the axis.
TEST_F(ComparisonTest, SetsWithOtherAxesOrStationsAreRefused) {
    struct Case {
        const char *description;
        std::string config;
        std::vector<int> stations;
        std::string rows;
        const char *message;
    };
    const std::string two = BoundaryRow(50, 1, 1, 1, 1, 1, 1) + BoundaryRow(100, 1, 1, 1, 1, 1, 1);
    const Case cases[] = {
        {"an axis that ends elsewhere",
         Configuration({"0 160 0 0 50"}),
         {2},
         two,
         "axis 1 runs from (0.000, 0.000) to (160.000, 0.000) every 50.000 m, the baseline's "
         "from (0.000, 0.000) to (150.000, 0.000)"},
        {"an axis that ends 1 cm further",
         Configuration({"0 150.01 0 0 50"}),
         {3},
         two + Unreached,
         "axis 1 runs from (0.000, 0.000) to (150.010, 0.000) every 50.000 m"},
        {"an axis whose stations lie 1 cm apart",
         Configuration({"0 150 0 0 50.01"}),
         {3},
         two + Unreached,
         "axis 1 runs from (0.000, 0.000) to (150.000, 0.000) every 50.010 m"},
        {"another number of stations", OneAxis, {2}, two, "axis 1: 2 stations, the baseline's 3"},
        {"fewer axes",
         Configuration({}),
         {},
         "",
         "axis 1 of the baseline base is missing: the set has 0 axes"},
        {"another number of axes",
         Configuration({"0 150 0 0 50", "150 300 0 0 50"}),
         {1, 1},
         two,
         "axis 2 is not in the baseline base, which has 1 axes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ResultFixture other;
        other.Write(c.config, c.stations, c.rows);
        std::vector<TResultSet> sets(2);
        std::string error;
        ASSERT_TRUE(ReadResultSet("base", base.Folder(), sets[0], error)) << error;
        ASSERT_TRUE(ReadResultSet("other", other.Folder(), sets[1], error)) << error;
        EXPECT_FALSE(CheckComparable(sets, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.rfind("set other (" + other.Folder() + "): ", 0), 0u) << error;
    }
}

// A station whose statistics give one tolerance bound only has no tolerance extents: both
// bounds are needed for the station's tolerance width.
TEST_F(ComparisonTest, AToleranceOfOneBoundOnlyIsNotKnown) {
    wide.study.Write("Results/station_statistics.csv",
                     std::string(StationStatisticsHeader) + "\r\n" +
                         "1,1,50.00,0.00,4,0.000,1.000,0.000,1.000,12.000,-13.000,,,,,0.9500,"
                         "0.9500,3.0000,21.000,,,,,\r\n" +
                         "1,2,100.00,0.00,4,0.000,1.000,0.000,1.000,10.000,-11.000,,,,,0.9500,"
                         "0.9500,3.0000,,-20.000,,,,\r\n" +
                         "1,3,150.00,-0.00,0,,,,,,,,,,,0.9500,0.9500,,,,,,,\r\n");
    const std::vector<TResultSet> sets = Read();
    ASSERT_EQ(sets[1].Axes.size(), 1u);
    const std::size_t tolerance = static_cast<std::size_t>(BoundaryKind::Tolerance);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("station " + std::to_string(k + 1));
        EXPECT_FALSE(sets[1].Axes[0].Stations[k].Extents[tolerance].Known);
    }
    EXPECT_TRUE(sets[0].Axes[0].Stations[0].Extents[tolerance].Known);
    const auto table = CsvRows(ComparisonTableText(sets));
    EXPECT_EQ(table[2][14], ""); // tolerance_right of the scenario at station 1
    EXPECT_EQ(table[1][14], "18.000");
}

// A set whose run read another area configuration than the file now in its study is
// compared on the axes of the file as it is now, with a warning; the file the run read
// gives none. The digest is the configuration's SHA-256, worked out apart.
TEST_F(ComparisonTest, AConfigurationChangedSinceTheRunIsAWarning) {
    const std::string config = base.study / "viewer_Rirar10.cfg";
    base.study.Write(
        "Results/run.json",
        "{\"study_folder\": \"" + base.study.Path() +
            "\", \"counts\": {\"stations\": [3]}, \"inputs\": [{\"role\": "
            "\"area configuration\", \"path\": \"" +
            config +
            "\", \"sha256\": "
            "\"d55141542f0e3bf671bce80b91ebd47b006d4d535dc7c08e8488c740f9284cd6\"}]}\n");
    TResultSet set;
    std::string error;
    ASSERT_TRUE(ReadResultSet("base", base.Folder(), set, error)) << error;
    EXPECT_EQ(set.Warnings, std::vector<std::string>{});
    base.study.Write("viewer_Rirar10.cfg", OneAxis + "\n");
    ASSERT_TRUE(ReadResultSet("base", base.Folder(), set, error)) << error;
    EXPECT_EQ(set.Warnings,
              std::vector<std::string>{config + " has changed since the run of " + base.Folder() +
                                       ": the axes are those of the file as it "
                                       "is now"});
}

// The summary goes beside the table, its name before the table's extension; a dot in a
// folder's name is no extension of the table.
TEST(ComparisonSummaryPath, BesideTheTableBeforeItsExtension) {
    const std::pair<const char *, const char *> cases[] = {
        {"comparison.csv", "comparison_summary.csv"},
        {"out/table.CSV", "out/table_summary.CSV"},
        {"out.v2/table", "out.v2/table_summary"},
        {"out.v2/table.csv", "out.v2/table_summary.csv"},
        {"/a.b/c.d/t.x.csv", "/a.b/c.d/t.x_summary.csv"},
        {"table", "table_summary"},
    };
    for (const auto &[table, summary] : cases)
        EXPECT_EQ(SummaryPathFor(table), summary) << table;
}

// Brackets inside a text of the manifest, after an escaped quote, are text: they do not
// nest the manifest.
TEST_F(ComparisonTest, BracketsInAManifestTextAreText) {
    base.study.Write("Results/run.json", "{\"study_folder\": \"" + base.study.Path() +
                                             "\", \"note\": \"\\\"" + std::string(40, '[') +
                                             "\", \"counts\": {\"stations\": [3]}}\n");
    TResultSet set;
    std::string error;
    EXPECT_TRUE(ReadResultSet("base", base.Folder(), set, error)) << error;
}

// A blank line in the station statistics is passed over; a boundary row one of whose
// sides lies at the extent of an unreached station is not reached.
TEST_F(ComparisonTest, BlankLinesAndHalfReachedRows) {
    base.study.Write("Results/station_statistics.csv",
                     base.study.Read("Results/station_statistics.csv") + "\r\n");
    base.study.Write("Results/pasy.txt",
                     "header\r\n" + BoundaryRow(50, 10, 12, 4, 5, 14, 16) +
                         BoundaryRow(100, 13, 100000000, 6, 100000000, 17, 100000000) + Unreached);
    TResultSet set;
    std::string error;
    ASSERT_TRUE(ReadResultSet("base", base.Folder(), set, error)) << error;
    ASSERT_EQ(set.Axes.size(), 1u);
    EXPECT_TRUE(set.Axes[0].Stations[0].Reached);
    EXPECT_FALSE(set.Axes[0].Stations[1].Reached);
    EXPECT_FALSE(set.Axes[0].Stations[1].Extents[0].Known);
}

// A manifest may count as many stations as an axis holds (4000): the boundary file then
// falls short; an area configuration of more axes than the run counted is refused.
TEST_F(ComparisonTest, TheManifestsCountsAgainstTheStudy) {
    const std::string manifest =
        "{\"study_folder\": \"" + base.study.Path() + "\", \"counts\": {\"stations\": [4000]}}\n";
    base.study.Write("Results/run.json", manifest);
    TResultSet set;
    std::string error;
    EXPECT_FALSE(ReadResultSet("base", base.Folder(), set, error));
    EXPECT_NE(error.find("pasy.txt: ends in axis 1 at station 4 of 4000"), std::string::npos)
        << error;
    base.study.Write("Results/run.json", "{\"study_folder\": \"" + base.study.Path() +
                                             "\", \"counts\": {\"stations\": [3]}}\n");
    base.study.Write("viewer_Rirar10.cfg", Configuration({"0 150 0 0 50", "150 300 0 0 50"}));
    EXPECT_FALSE(ReadResultSet("base", base.Folder(), set, error));
    EXPECT_NE(error.find("run.json: 1 axes, its study's viewer_Rirar10.cfg now 2"),
              std::string::npos)
        << error;
}

// A boundary line breaks at a station no passage reached, and a piece of one station is no
// line: reached, unreached and reached again draw nothing.
TEST_F(ComparisonTest, BoundaryLinesBreakAtUnreachedStations) {
    base.study.Write("Results/pasy.txt", "header\r\n" + BoundaryRow(50, 10, 12, 4, 5, 14, 16) +
                                             Unreached + BoundaryRow(150, 11, 13, 5, 6, 15, 17));
    std::remove((base.Folder() + "/station_statistics.csv").c_str());
    TResultSet set;
    std::string error;
    ASSERT_TRUE(ReadResultSet("base", base.Folder(), set, error)) << error;
    for (const bool right : {true, false})
        EXPECT_TRUE(BoundaryLines(set.Axes[0], BoundaryKind::Outermost, right).empty());
    const std::vector<TResultSet> sets = Read(); // the scenario: stations 1 and 2 reached
    const auto lines = BoundaryLines(sets[1].Axes[0], BoundaryKind::Outermost, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 2u);
}

TEST_F(ComparisonTest, UnreadableSetsAreNamedWithTheFileAndLine) {
    struct Case {
        const char *description;
        const char *file;
        std::string content;
        const char *message;
    };
    const Case cases[] = {
        {"a boundary row cut short", "Results/pasy.txt", "header\r\n1 2 3 4 5 6 7 8 9 10 11\r\n",
         "pasy.txt:2: not a boundary row of 12 numbers"},
        {"a boundary file with too few rows", "Results/pasy.txt",
         "header\r\n" + BoundaryRow(50, 1, 1, 1, 1, 1, 1), "ends in axis 1 at station 2 of 3"},
        // A number followed by letters is no number: "12abc" is not 12.
        {"a boundary field of digits and letters", "Results/pasy.txt",
         "header\r\n12abc 2 3 4 5 6 7 8 9 10 11 12\r\n",
         "pasy.txt:2: not a boundary row of 12 numbers"},
        {"a boundary row of 13 numbers", "Results/pasy.txt",
         "header\r\n1 2 3 4 5 6 7 8 9 10 11 12 13\r\n",
         "pasy.txt:2: not a boundary row of 12 numbers"},
        {"a boundary field of infinity", "Results/pasy.txt",
         "header\r\ninf 2 3 4 5 6 7 8 9 10 11 12\r\n",
         "pasy.txt:2: not a boundary row of 12 numbers"},
        {"a boundary field that is no number", "Results/pasy.txt",
         "header\r\n1 2 3 4 5 6 7 8 9 10 11 nan\r\n",
         "pasy.txt:2: not a boundary row of 12 numbers"},
        {"a manifest nested 40 deep", "Results/run.json",
         std::string(40, '[') + std::string(40, ']'),
         "run.json: not a run manifest (nested deeper than any manifest)"},
        {"a boundary field below the least double", "Results/pasy.txt",
         "header\r\n1e-400 2 3 4 5 6 7 8 9 10 11 12\r\n",
         "pasy.txt:2: not a boundary row of 12 numbers"},
        {"a station statistics field of digits and letters", "Results/station_statistics.csv",
         std::string(StationStatisticsHeader) + "\r\n" +
             "1,1,50.00,0.00,4,0.000,1.000,0.000,1.000,12abc,-10.000,,,,,0.95,0.95,3.0,"
             "20.000,-18.000,,,,\r\n",
         "station_statistics.csv:2: not a row of the station statistics"},
        {"a station statistics row of 19 fields", "Results/station_statistics.csv",
         std::string(StationStatisticsHeader) +
             "\r\n1,1,50,0,4,0,1,0,1,12,-10,,,,,0.95,0.95,3,20\r\n",
         "station_statistics.csv:2: not a row of the station statistics"},
        {"station statistics of an axis the set lacks", "Results/station_statistics.csv",
         std::string(StationStatisticsHeader) + "\r\n" +
             StatisticsRow(1, 50, 12, -10, 20, -18).replace(0, 1, "2"),
         "station_statistics.csv:2: axis 2, station 1 out of order or beyond the boundary file"},
        {"station statistics of fewer stations", "Results/station_statistics.csv",
         std::string(StationStatisticsHeader) + "\r\n" + StatisticsRow(1, 50, 12, -10, 20, -18) +
             StatisticsRow(2, 100, 13, -11, 21, -19),
         "station_statistics.csv: axis 1 has 2 stations, the boundary file 3"},
        {"a manifest that is not JSON", "Results/run.json", "{", "run.json: not a run manifest"},
        {"station statistics of another run", "Results/station_statistics.csv", "axis,station\r\n",
         "station_statistics.csv:1: not the header"},
        // Bounds of what a result folder holds, so that no file of the right size takes
        // gigabytes once read.
        {"station statistics of more lines than 10 axes of 4000 stations give",
         "Results/station_statistics.csv",
         std::string(StationStatisticsHeader) + "\r\n" + std::string(40001, '\n'),
         "station_statistics.csv: more than 40001 lines"},
        {"a manifest counting more stations than an axis holds", "Results/run.json",
         "{\"counts\": {\"stations\": [4001]}}\n",
         "run.json: 4001 stations on an axis, at most 4000"},
        {"a manifest counting stations by a negative number", "Results/run.json",
         "{\"counts\": {\"stations\": [-1]}}\n", "run.json: a station count that is not a count"},
        {"a manifest counting stations by a fraction", "Results/run.json",
         "{\"counts\": {\"stations\": [2.5]}}\n", "run.json: a station count that is not a count"},
        {"a manifest of brackets without end", "Results/run.json", std::string(1 << 20, '['),
         "run.json: not a run manifest (nested deeper than any manifest)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ResultFixture broken;
        broken.Write(OneAxis, {3},
                     BoundaryRow(50, 1, 1, 1, 1, 1, 1) + BoundaryRow(100, 1, 1, 1, 1, 1, 1) +
                         Unreached);
        broken.study.Write(c.file, c.content);
        TResultSet set;
        std::string error;
        EXPECT_FALSE(ReadResultSet("broken", broken.Folder(), set, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    TResultSet set;
    std::string error;
    EXPECT_FALSE(ReadResultSet("none", base.study / "nowhere", set, error));
    EXPECT_NE(error.find("nowhere/run.json: not found"), std::string::npos) << error;
}

// The tolerance bounds are offsets positive to the north: on a westward axis that is its
// right. Outermost extents alike on both sides tell nothing of it.
TEST(ComparisonSides, ToleranceBoundsOfAWestwardAxis) {
    ResultFixture west;
    // Stations at x = 100 and 50; the first point of each pair, to the right, lies north.
    std::string rows;
    for (const double x : {100.0, 50.0}) {
        char row[300];
        std::snprintf(row, sizeof row,
                      "%.2f 10.00 %.2f -10.00 %.2f 4.00 %.2f -4.00 %.2f 14.00 %.2f -14.00\r\n", x,
                      x, x, x, x, x);
        rows += row;
    }
    west.Write(Configuration({"150 0 0 0 50"}), {2}, rows,
               StatisticsRow(1, 100, 10, -10, 20, -18) + StatisticsRow(2, 50, 10, -10, 20, -18));
    TResultSet set;
    std::string error;
    ASSERT_TRUE(ReadResultSet("west", west.Folder(), set, error)) << error;
    ASSERT_EQ(set.Axes.at(0).Stations.size(), 2u);
    for (const TComparedStation &s : set.Axes[0].Stations) {
        EXPECT_DOUBLE_EQ(s.Extents[0].Right, 10);
        const TSides &t = s.Extents[static_cast<std::size_t>(BoundaryKind::Tolerance)];
        ASSERT_TRUE(t.Known);
        EXPECT_DOUBLE_EQ(t.Right, 20); // the upper bound, north
        EXPECT_DOUBLE_EQ(t.Left, 18);
        // Its points: 20 m north and 18 m south of the station point.
        const auto &p = s.Points[static_cast<std::size_t>(BoundaryKind::Tolerance)];
        EXPECT_NEAR(p[1], 20, 1e-9);
        EXPECT_NEAR(p[3], -18, 1e-9);
    }
}

// The comparison's station points are those of the station statistics, written the same
// way, so that the two files join on x and y: two runs of a study with an oblique axis
// (where the foot of the rounded boundary points misses the station point's rounding at
// some stations) and a due-north one.
TEST(ComparisonOfRuns, StationPointsJoinTheStationStatistics) {
    StudyFolder study;
    study.Write("viewer_Rirar10.cfg",
                "join\n\n\n\n408000 412000 6098000\n\n\n\n2\n\n"
                "408900 409800 6098600 6099500 20\n409000 409000 6098600 6098900 15\n"
                "\n\n\n\n\n0\n");
    study.Write("ship.txt", "box\nx y\n10 3\n-10 3\n-10 -3\n10 -3\n");
    for (int p = 0; p < 2; ++p) {
        std::string trial = "Time Heading Easting Northing\n";
        for (int t = 0; t <= 140; ++t)
            trial += std::to_string(t) + " 45 " + std::to_string(408890 + 7 * t + p) + " " +
                     std::to_string(6098590 + 7 * t - 2 * p) + "\n";
        study.Write("Trials/run" + std::to_string(p + 1) + ".txt", trial);
    }
    study.Enter();
    for (const char *results : {"A", "B"}) {
        const auto run =
            testing::RunBatch(std::string("--quiet --station-stats --results ") + results +
                              " --ship ship.txt --coordinates utm "
                              "Trials/run1.txt Trials/run2.txt");
        ASSERT_EQ(run.status, 0) << run.output;
    }
    study.Leave();
    std::vector<TResultSet> sets(2);
    std::string error;
    ASSERT_TRUE(ReadResultSet("a", study / "A", sets[0], error)) << error;
    ASSERT_TRUE(ReadResultSet("b", study / "B", sets[1], error)) << error;
    const auto table = CsvRows(ComparisonTableText(sets));
    const auto statistics = CsvRows(study.Read("A/station_statistics.csv"));
    // Per station the comparison has a row per set, the statistics one row.
    ASSERT_EQ(statistics.size(), 1 + 63u + 20u); // 1272.8 m every 20 m, 300 m every 15 m
    ASSERT_EQ(table.size(), 1 + 2 * (statistics.size() - 1));
    for (std::size_t r = 1; r < statistics.size(); ++r)
        for (std::size_t set = 0; set < 2; ++set) {
            const auto &row = table[1 + 2 * (r - 1) + set];
            SCOPED_TRACE("axis " + row[0] + " station " + row[1]);
            EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 4),
                      std::vector<std::string>(statistics[r].begin(), statistics[r].begin() + 4));
        }
}

// navorel-compare as a process of its own, killed after 10 s and kept within 2 GB of
// memory, so that a reader that waits on a FIFO or reads a device without end fails the
// test instead of holding or exhausting the machine.
testing::BatchOutcome Compare(const std::string &arguments) {
    return testing::RunBatch(arguments,
                             std::string(testing::BoundedProcess) + NAVOREL_COMPARE_PROGRAM);
}

// The program compares two to eight sets: eight are taken, each a row of every station;
// nine are refused as a usage error, writing nothing.
TEST_F(ComparisonTest, ProgramTakesEightSetsAndRefusesNine) {
    StudyFolder out;
    std::string sets = "base=" + base.Folder();
    for (int i = 2; i <= 8; ++i)
        sets += " s" + std::to_string(i) + "=" + wide.Folder();
    const auto eight = Compare(sets + " --quiet --table " + out / "eight.csv");
    ASSERT_EQ(eight.status, 0) << eight.output;
    const auto rows = CsvRows(out.Read("eight.csv"));
    ASSERT_EQ(rows.size(), 1u + 3 * 8);
    EXPECT_EQ(rows[8][4], "s8");
    const auto nine = Compare(sets + " s9=" + wide.Folder() + " --table " + out / "nine.csv");
    EXPECT_EQ(nine.status, 2);
    EXPECT_NE(nine.output.find("give two to eight sets, not 9"), std::string::npos) << nine.output;
    EXPECT_FALSE(out.Exists("nine.csv"));
}

// A set's files, and the files its manifest names, are read as any input is: a regular
// file only, never waited on, within its bound; refused naming the file.
TEST_F(ComparisonTest, SpecialFilesOfASetAreRefusedByName) {
    struct Case {
        const char *description;
        const char *file; // of the baseline's study folder, made a FIFO or a link to /dev/zero
        bool fifo;
        const char *message;
    };
    const Case cases[] = {
        {"a boundary file that is a FIFO", "Results/pasy.txt", true,
         "Results/pasy.txt: not a regular file (a FIFO or a device)"},
        {"a manifest that is a FIFO", "Results/run.json", true,
         "Results/run.json: not a regular file (a FIFO or a device)"},
        {"station statistics that are the zero device", "Results/station_statistics.csv", false,
         "Results/station_statistics.csv: not a regular file (a FIFO or a device)"},
        {"an area configuration that is a FIFO", "viewer_Rirar10.cfg", true,
         "viewer_Rirar10.cfg: not a regular file (a FIFO or a device)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ResultFixture set;
        set.Write(OneAxis, {3},
                  BoundaryRow(25, 1, 1, 1, 1, 1, 1) + BoundaryRow(75, 1, 1, 1, 1, 1, 1) +
                      Unreached);
        std::filesystem::remove(set.study / c.file);
        ASSERT_EQ(c.fifo ? ::mkfifo((set.study / c.file).c_str(), 0600)
                         : ::symlink("/dev/zero", (set.study / c.file).c_str()),
                  0);
        StudyFolder out;
        const auto run = Compare("base=" + set.Folder() + " wide=" + wide.Folder() + " --table " +
                                 out / "c.csv");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(set.study / c.file), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(out.Exists("c.csv"));
    }

    // The manifest's own record of the area configuration naming the zero device: it cannot
    // be compared with its digest, and the comparison goes on with the study's file.
    base.study.Write("Results/run.json",
                     "{\"study_folder\": \"" + base.study.Path() +
                         "\", \"counts\": {\"stations\": [3]}, \"inputs\": [{\"role\": "
                         "\"area configuration\", \"path\": \"/dev/zero\", \"sha256\": "
                         "\"00\"}]}\n");
    StudyFolder out;
    const auto run =
        Compare("base=" + base.Folder() + " wide=" + wide.Folder() + " --table " + out / "c.csv");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("/dev/zero, the area configuration of the run of " + base.Folder() +
                              ", cannot be compared with it: not a regular file"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(out.Exists("c.csv"));
}

// Every output against every file the sets were read from, the inputs their manifests
// name, and the other outputs, before anything is written.
TEST_F(ComparisonTest, OutputsNeverReplaceAnInputOrEachOther) {
    base.study.Write("ship.png", "the ship, drawn");
    base.study.Write("Results/run.json",
                     "{\"study_folder\": \"" + base.study.Path() +
                         "\", \"counts\": {\"stations\": [3]}, \"inputs\": [{\"role\": "
                         "\"ship contour\", \"path\": \"ship.png\"}]}\n");
    StudyFolder out;
    ASSERT_EQ(::link((base.Folder() + "/pasy.txt").c_str(), (out / "pasy.csv").c_str()), 0);
    const std::string sets = "base=" + base.Folder() + " wide=" + wide.Folder();
    struct Case {
        const char *description;
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"a table that is no CSV file", " --table " + base.Folder() + "/pasy.txt", 2,
         "--table takes a .csv file name, not '" + base.Folder() + "/pasy.txt'"},
        {"the table over a set's station statistics",
         " --table " + wide.Folder() + "/station_statistics.csv", 1,
         wide.Folder() + "/station_statistics.csv: would be written over the station "
                         "statistics of set wide"},
        {"the table at a second name of a set's boundary file", " --table " + out / "pasy.csv", 1,
         out / "pasy.csv: would be written over the boundary file of set base"},
        {"the picture over an input the manifest names, by its path in the study",
         " --table " + out / "c.csv" + " --plot " + base.study / "ship.png", 1,
         base.study / "ship.png: would be written over the ship contour of set base"},
        {"the picture and the report at one place",
         " --table " + out / "c.csv" + " --plot " + out / "c.pdf" + " --report " + out / "c.pdf", 1,
         out / "c.pdf: would be written over " + out / "c.pdf" + ", also written"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        const auto before = testing::FilesUnder(base.study.Path()),
                   wideBefore = testing::FilesUnder(wide.study.Path()),
                   outBefore = testing::FilesUnder(out.Path());
        const auto run = Compare(sets + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(testing::FilesUnder(base.study.Path()), before);
        EXPECT_EQ(testing::FilesUnder(wide.study.Path()), wideBefore);
        EXPECT_EQ(testing::FilesUnder(out.Path()), outBefore);
    }
}

#ifdef NAVOREL_COMPARE
// navorel-compare writes the table, the picture with one colour per scenario, the report
// with a page per axis and the inputs' digests, and the GIS layer with its scenario
// attribute; a set with other axes is refused before anything is written.
TEST_F(ComparisonTest, ProgramWritesTablePictureReportAndGisLayer) {
    StudyFolder out;
    const std::string sets = "base=" + base.Folder() + " wide=" + wide.Folder();
    const auto run = testing::RunBatch(sets + " --table " + out / "c.csv" + " --plot " +
                                           out / "c.png" + " --report " + out / "c.pdf" +
                                           " --gis " + out / "c.geojson" + " --utm-zone 33N",
                                       NAVOREL_COMPARE);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(out.Read("c.csv"), ComparisonTableText(Read()));
    EXPECT_TRUE(out.Exists("c_summary.csv"));

    const QImage image(QString::fromStdString(out / "c.png"));
    ASSERT_FALSE(image.isNull());
    // The palette's first two colours: blue for the baseline, vermillion for the next.
    const auto shows = [&image](QColor colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(shows(QColor(0, 114, 178)));
    EXPECT_TRUE(shows(QColor(213, 94, 0)));

    const auto text = testing::RunBatch(out / "c.pdf" + " -", "pdftotext");
    EXPECT_NE(text.output.find("Axis 1"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("3.000 m at station 1"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("The sets compared and their inputs"), std::string::npos);

    const std::string gis = out.Read("c.geojson");
    EXPECT_NE(gis.find("\"scenario\": \"wide\""), std::string::npos) << gis.substr(0, 2000);
    EXPECT_NE(gis.find("\"kind\": \"tolerance\""), std::string::npos);

    ResultFixture other;
    other.Write(Configuration({"0 160 0 0 50"}), {1}, BoundaryRow(50, 1, 1, 1, 1, 1, 1));
    const auto refused = testing::RunBatch("base=" + base.Folder() + " other=" + other.Folder() +
                                               " --table " + out / "r.csv",
                                           NAVOREL_COMPARE);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("axis 1 runs from"), std::string::npos) << refused.output;
    EXPECT_FALSE(out.Exists("r.csv"));
}
#endif

} // namespace
} // namespace navorel
