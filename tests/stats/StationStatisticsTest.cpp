// The station statistics: one station's values from extents worked by hand, the file's
// columns and units, and whole runs, whose other result files stay byte for byte as they
// are without the option.

#include "StatisticsStudy.h"
#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "geo/UTMLaLo.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"
#include "stats/StationStatisticsFile.h"
#include "stats/StationSummary.h"
#include "stats/ToleranceLines.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace navorel {
namespace {

using testing::StudyFolder;
using testing::TestHost;

std::vector<std::string> Split(const std::string &text, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!text.empty() && text.back() == separator)
        fields.emplace_back();
    return fields;
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Restores the options and the counts a test changes.
class WithOptions : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = ExtraOptions;
        savedRun_ = State.RunOptions;
    }
    void TearDown() override {
        ExtraOptions = saved_;
        State.RunOptions = savedRun_;
    }
    ExtraOptionSettings saved_;
    TRunOptions savedRun_;
};

// Axis 3 from (0, 0) to (100, 0), 10 m stations; station 3 lies at (30, 0). Five passages
// reach it with max offsets 10, 12, 14, 16, 18 and min offsets -4 .. -12; a sixth passage
// did not reach it (0, 0) and one with a max of exactly 0 does not count either.
class OneStation : public WithOptions {
  protected:
    void SetUp() override {
        WithOptions::SetUp();
        State.AxisTable.StartX[3] = 0;
        State.AxisTable.StartY[3] = 0;
        State.AxisTable.StopX[3] = 100;
        State.AxisTable.StopY[3] = 0;
        State.AxisTable.Discretization[3] = 10;
        State.AxisTable.Bearing[3] = 1.5707963267948966;
        State.TrialCount = 7;
        const TExtentPair extents[7] = {{10, -4}, {0, 0},    {12, -6}, {14, -8},
                                        {0, -3},  {16, -10}, {18, -12}};
        for (std::size_t j = 1; j <= 7; ++j)
            State.PassageExtents[3][j][3] = extents[j - 1];
        ExtraOptions.Coverage = 0.95;
        ExtraOptions.Confidence = 0.95;
    }
};

TEST_F(OneStation, SummaryFromTheCountedPassages) {
    const StationSummary s = SummariseStation(3, 3, true, 25);
    EXPECT_EQ(s.Passages, 5);
    EXPECT_NEAR(s.X, 30, 1e-12);
    EXPECT_NEAR(s.Y, 0, 1e-12);
    // Mean 14 and -8, both with sd sqrt(40 / 4).
    EXPECT_NEAR(static_cast<double>(s.MeanMax), 14, 1e-15);
    EXPECT_NEAR(static_cast<double>(s.MeanMin), -8, 1e-15);
    EXPECT_NEAR(static_cast<double>(s.SdMax), std::sqrt(10.0), 1e-15);
    EXPECT_NEAR(static_cast<double>(s.SdMin), std::sqrt(10.0), 1e-15);
    EXPECT_EQ(s.MaxOfMax, 18);
    EXPECT_EQ(s.MinOfMin, -12);
    // h = 4 p: 16 + 0.6 * 2, 16 + 0.8 * 2, -12 + 0.4 * 2, -12 + 0.2 * 2.
    EXPECT_NEAR(static_cast<double>(s.MaxQ90), 17.2, 1e-14);
    EXPECT_NEAR(static_cast<double>(s.MaxQ95), 17.6, 1e-14);
    EXPECT_NEAR(static_cast<double>(s.MinQ10), -11.2, 1e-14);
    EXPECT_NEAR(static_cast<double>(s.MinQ05), -11.6, 1e-14);
    // k for n = 5 at 95 % / 95 % is 5.08 in the published table.
    EXPECT_NEAR(static_cast<double>(s.Factor), 5.08, 0.005);
    EXPECT_NEAR(static_cast<double>(s.ToleranceUpper), 14 + 5.08 * std::sqrt(10.0), 0.02);
    EXPECT_NEAR(static_cast<double>(s.ToleranceLower), -8 - 5.08 * std::sqrt(10.0), 0.02);
    // P(max >= 25) = 1 - Phi(11 / sqrt(10)).
    ASSERT_TRUE(s.HasEdgeProbability);
    EXPECT_NEAR(static_cast<double>(s.EdgeProbability),
                0.5 * std::erfc(11 / std::sqrt(10.0) / std::sqrt(2.0)), 1e-15);
    EXPECT_LE(s.EdgeProbabilityLow, s.EdgeProbability);
    EXPECT_GE(s.EdgeProbabilityHigh, s.EdgeProbability);
    EXPECT_GE(s.EdgeProbabilityLow, 0);
    EXPECT_LE(s.EdgeProbabilityHigh, 1);
    // The bootstrap seed is fixed per station: the interval repeats.
    const StationSummary again = SummariseStation(3, 3, true, 25);
    EXPECT_EQ(again.EdgeProbabilityLow, s.EdgeProbabilityLow);
    EXPECT_EQ(again.EdgeProbabilityHigh, s.EdgeProbabilityHigh);
}

// The bootstrap interval of P(edge) against the exact bootstrap distribution. With n
// counted passages the resamples are the n^n index sequences, all equally likely, so the
// distribution of a resample's P(edge) is known exactly. The function's 2000 resamples put
// its lower end at the 2.5 % point of their empirical distribution: the share of the exact
// distribution below that end is 0.025 up to the binomial scatter of 2000 draws, and so for
// the upper end at 97.5 %. Where the exact distribution has an atom (the resamples of one
// value repeated have no spread and P 0 or 1), any point of the atom is a right answer.
struct BootstrapCase {
    const char *name;
    std::vector<double> maxima; // of the counted passages
    double edge;
};

class EdgeBootstrap : public OneStation, public ::testing::WithParamInterface<BootstrapCase> {};

// P(edge) of one resample: 1 - Phi((edge - mean) / sd) with the sample sd (divisor n - 1);
// without spread, 1 when the mean reaches the edge, else 0.
long double ResampleProbability(const std::vector<double> &v, double edge) {
    const auto n = static_cast<long double>(v.size());
    long double sum = 0;
    for (const double x : v)
        sum += x;
    const long double mean = sum / n;
    long double squares = 0;
    for (const double x : v)
        squares += (x - mean) * (x - mean);
    const long double sd = std::sqrt(squares / (n - 1));
    if (sd == 0)
        return mean >= edge ? 1 : 0;
    return 0.5L * std::erfc((edge - mean) / (sd * std::sqrt(2.0L)));
}

TEST_P(EdgeBootstrap, IntervalEndsSitAtTheQuantilesOfTheExactResampleDistribution) {
    const BootstrapCase &c = GetParam();
    const std::size_t n = c.maxima.size();
    // A passage that did not reach the station comes first and is not resampled.
    State.TrialCount = static_cast<std::uint8_t>(n + 1);
    State.PassageExtents[3][1][3] = {0, -3};
    for (std::size_t j = 0; j < n; ++j)
        State.PassageExtents[3][j + 2][3] = {c.maxima[j], -1};

    // Every resample, by its index sequence counted in base n.
    std::vector<long double> exact;
    std::size_t resamples = 1;
    for (std::size_t i = 0; i < n; ++i)
        resamples *= n;
    std::vector<double> resample(n);
    for (std::size_t code = 0; code < resamples; ++code) {
        std::size_t digits = code;
        for (std::size_t i = 0; i < n; ++i, digits /= n)
            resample[i] = c.maxima[digits % n];
        exact.push_back(ResampleProbability(resample, c.edge));
    }
    // The shares of the exact distribution below x and at or below x; x and the values met
    // are compared to 1e-12 relative, the function computing them in double precision.
    const auto share = [&exact](long double x, bool atOrBelow) {
        std::size_t count = 0;
        for (const long double p : exact)
            count += atOrBelow ? p <= x * (1 + 1e-12L) : p < x * (1 - 1e-12L);
        return static_cast<double>(count) / static_cast<double>(exact.size());
    };
    // The empirical quantile of level q lands at x when the exact share up to x can give q
    // in 2000 draws: q lies between the shares below and at x, widened by four binomial
    // standard deviations of a share of 2000 draws (so a sound interval fails by chance
    // less than once in 10^4). The resamples' empirical quantile interpolates between the
    // order statistics of rank 1999 q (from 0), which moves it by under 1/2000.
    const auto plausible = [&share](long double x, double q) {
        const double below = share(x, false);
        const double upTo = share(x, true);
        const auto spread = [](double f) { return 4 * std::sqrt(f * (1 - f) / 2000); };
        return below - spread(below) <= q && q <= upTo + spread(upTo);
    };

    const StationSummary s = SummariseStation(3, 3, true, c.edge);
    ASSERT_EQ(s.Passages, static_cast<int>(n));
    ASSERT_TRUE(s.HasEdgeProbability);
    EXPECT_TRUE(plausible(s.EdgeProbabilityLow, 0.025))
        << "low " << static_cast<double>(s.EdgeProbabilityLow) << ": shares "
        << share(s.EdgeProbabilityLow, false) << " .. " << share(s.EdgeProbabilityLow, true);
    EXPECT_TRUE(plausible(s.EdgeProbabilityHigh, 0.975))
        << "high " << static_cast<double>(s.EdgeProbabilityHigh) << ": shares "
        << share(s.EdgeProbabilityHigh, false) << " .. " << share(s.EdgeProbabilityHigh, true);
}

// Two passages about the edge: a quarter of the resamples repeats the one below it (P 0)
// and a quarter the one beyond it (P 1), so the interval runs from 0 to 1 exactly. Three:
// two of 27 resamples repeat a passage short of the edge, so the interval starts at 0.
// Five: the station of the fixture, 3125 resamples with 123 distinct values of P; there a
// 90 % or a 99 % interval, or the sd with divisor n, puts an end outside.
INSTANTIATE_TEST_SUITE_P(
    CountedPassages, EdgeBootstrap,
    ::testing::Values(BootstrapCase{"two_about_the_edge", {10, 20}, 15},
                      BootstrapCase{"three_one_beyond_the_edge", {10, 14, 30}, 25},
                      BootstrapCase{"five_spread_about_the_edge", {10, 12, 14, 16, 18}, 17}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OneStation, RowHoldsEveryColumnOfTheHeader) {
    const std::vector<std::string> header = Split(StationStatisticsHeader, ',');
    ASSERT_EQ(header.size(), 24u);
    const char *const units[] = {"[-]", "[-]", "[m]", "[m]", "[-]", "[m]", "[m]", "[m]",
                                 "[m]", "[m]", "[m]", "[m]", "[m]", "[m]", "[m]", "[-]",
                                 "[-]", "[-]", "[m]", "[m]", "[m]", "[-]", "[-]", "[-]"};
    for (std::size_t i = 0; i < header.size(); ++i) {
        SCOPED_TRACE(header[i]);
        ASSERT_GT(header[i].size(), 3u);
        EXPECT_EQ(header[i].substr(header[i].size() - 3), units[i]);
    }

    std::string row;
    AppendStationStatisticsRow(row, SummariseStation(3, 3, true, 25));
    ASSERT_GE(row.size(), 2u);
    EXPECT_EQ(row.substr(row.size() - 2), "\r\n");
    const std::vector<std::string> f = Split(row.substr(0, row.size() - 2), ',');
    ASSERT_EQ(f.size(), header.size());
    EXPECT_EQ(f[0], "3");
    EXPECT_EQ(f[1], "3");
    EXPECT_EQ(f[2], "30.00");
    EXPECT_NEAR(std::stod(f[3]), 0, 1e-12);
    EXPECT_EQ(f[4], "5");
    EXPECT_EQ(f[5], "14.000");
    EXPECT_EQ(f[6], "3.162"); // sqrt(10)
    EXPECT_EQ(f[7], "-8.000");
    EXPECT_EQ(f[9], "18.000");
    EXPECT_EQ(f[10], "-12.000");
    EXPECT_EQ(f[11], "17.200");
    EXPECT_EQ(f[14], "-11.600");
    EXPECT_EQ(f[15], "0.9500");
    EXPECT_EQ(f[16], "0.9500");
    EXPECT_EQ(f[20], "25.000");
    EXPECT_FALSE(f[21].empty());

    // One passage: no spread, so no sd, no factor, no bounds, no probability.
    State.TrialCount = 1;
    row.clear();
    AppendStationStatisticsRow(row, SummariseStation(3, 3, true, 25));
    const std::vector<std::string> one = Split(row.substr(0, row.size() - 2), ',');
    ASSERT_EQ(one.size(), header.size());
    EXPECT_EQ(one[4], "1");
    EXPECT_EQ(one[5], "10.000");
    EXPECT_EQ(one[6], "");
    EXPECT_EQ(one[17], "");
    EXPECT_EQ(one[18], "");
    EXPECT_EQ(one[20], "25.000");
    EXPECT_EQ(one[21], "");
    // No passage and no edge: the counts and the options alone.
    State.TrialCount = 0;
    row.clear();
    AppendStationStatisticsRow(row, SummariseStation(3, 3, false, 0));
    const std::vector<std::string> none = Split(row.substr(0, row.size() - 2), ',');
    ASSERT_EQ(none.size(), header.size());
    for (std::size_t i = 5; i < none.size(); ++i)
        EXPECT_EQ(none[i], i == 15 || i == 16 ? "0.9500" : "") << header[i];
}

TEST_F(OneStation, ToleranceBoundsAsGridPointsInTheBoundaryFilesOrder) {
    // The stop lies east of the start: the first point is the bound of the min offsets
    // (south, to the right seen from the start), the second that of the max offsets.
    const TolerancePair pair = ToleranceBoundaryPair(3, 3);
    ASSERT_TRUE(pair.Valid);
    const double spread = 5.08 * std::sqrt(10.0);
    EXPECT_NEAR(pair.First.x, 30, 1e-9);
    EXPECT_NEAR(pair.First.y, -8 - spread, 0.02);
    EXPECT_NEAR(pair.Second.x, 30, 1e-9);
    EXPECT_NEAR(pair.Second.y, 14 + spread, 0.02);
    // One passage gives no bound.
    State.TrialCount = 1;
    EXPECT_FALSE(ToleranceBoundaryPair(3, 3).Valid);
}

class StudyRun : public WithOptions, public ::testing::WithParamInterface<bool> {};

TEST_P(StudyRun, LeavesTheOtherResultsByteForByte) {
    const bool collision = GetParam();
    StudyFolder plain, withStatistics;
    const auto expected = testing::RunStatisticsStudy(plain, collision);
    EXPECT_EQ(expected.count(StationStatisticsFileName), 0u);

    ExtraOptions.StationStatistics = true;
    ExtraOptions.Coverage = 0.90;
    // With trials in UTM there is no true heading to turn: nothing changes either.
    ExtraOptions.GridHeadings = true;
    auto actual = testing::RunStatisticsStudy(withStatistics, collision);
    ASSERT_EQ(actual.count(StationStatisticsFileName), 1u);
    const std::string csv = actual[StationStatisticsFileName];
    actual.erase(StationStatisticsFileName);
    EXPECT_GE(expected.size(), 9u);
    EXPECT_EQ(actual, expected);

    // The header, then the 20 stations of each axis.
    const std::vector<std::string> lines = Lines(csv);
    ASSERT_EQ(lines.size(), 61u);
    EXPECT_EQ(lines[0], StationStatisticsHeader);
    EXPECT_EQ(lines[1].rfind("1,1,", 0), 0u);
    EXPECT_EQ(lines[21].rfind("2,1,", 0), 0u);
    EXPECT_EQ(lines[41].rfind("3,1,", 0), 0u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Split(lines[i], ',');
        ASSERT_EQ(f.size(), 24u) << lines[i];
        EXPECT_EQ(f[15], "0.9000");
        // The edge columns with the collision option, at the stations that sampled it.
        EXPECT_EQ(f[20].empty(), !collision || i > 41) << lines[i];
    }
    if (!collision)
        return;
    // Each axis's rows carry that axis's edge distances, as its probability file does.
    for (int axis = 1; axis <= 2; ++axis) {
        const std::string name = "p.c   " + std::to_string(axis) + ".txt";
        const std::vector<std::string> rows = Lines(expected.at(name));
        ASSERT_EQ(rows.size(), 20u);
        for (std::size_t k = 1; k <= 20; ++k) {
            const std::vector<std::string> probability = Split(rows[k - 1], ' ');
            const std::vector<std::string> f = Split(lines[(axis - 1) * 20 + k], ',');
            EXPECT_NEAR(std::stod(f[20]), std::stod(probability[1]), 0.0051)
                << "axis " << axis << " station " << k;
        }
    }
    // Axis 3 sampled one station, 40 m from the edge; its probability file gives the other
    // stations what axis 2 left, its station rows give them no edge.
    EXPECT_EQ(Lines(expected.at("l_s.txt")).size(), 1u);
    EXPECT_EQ(Split(lines[41], ',')[20], "40.000");
}

INSTANTIATE_TEST_SUITE_P(CollisionOption, StudyRun, ::testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "WithCollision" : "WithoutCollision");
});

} // namespace
} // namespace navorel
