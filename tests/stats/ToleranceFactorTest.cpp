// The two-sided normal tolerance factor against the published table, and the two
// distributions it is built on against their tables.

#include "stats/ToleranceFactor.h"
#include "state/ExtraOptions.h"
#include "stats/StationSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace navorel {
namespace {

struct FactorCase {
    const char *name;
    int n;
    double coverage;
    double factor; // published, two decimals
};

// Two-sided tolerance factors at 95 % confidence, as tabulated to two decimals in
// Berthouex and Brown, Statistics for Environmental Engineers (2nd ed., Table 21.1), from
// the exact factors of Odeh and Owen. Howe's approximation would miss n = 10 at 90 %
// coverage (2.84) and n = 20 at 95 % (2.75).
const FactorCase PublishedFactors[] = {
    {"n5_cover90", 5, 0.90, 4.29},   {"n5_cover95", 5, 0.95, 5.08},
    {"n5_cover99", 5, 0.99, 6.60},   {"n10_cover90", 10, 0.90, 2.86},
    {"n10_cover95", 10, 0.95, 3.39}, {"n10_cover99", 10, 0.99, 4.44},
    {"n15_cover90", 15, 0.90, 2.49}, {"n15_cover95", 15, 0.95, 2.96},
    {"n15_cover99", 15, 0.99, 3.89}, {"n20_cover90", 20, 0.90, 2.32},
    {"n20_cover95", 20, 0.95, 2.76}, {"n20_cover99", 20, 0.99, 3.62},
    {"n30_cover90", 30, 0.90, 2.15}, {"n30_cover95", 30, 0.95, 2.55},
    {"n30_cover99", 30, 0.99, 3.35},
};

class PublishedFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(PublishedFactor, RoundsToTheTable) {
    const FactorCase &c = GetParam();
    const Extended k = TwoSidedToleranceFactor(c.n, c.coverage, 0.95);
    // Within half a unit of the table's last digit.
    EXPECT_NEAR(static_cast<double>(k), c.factor, 0.005);
    // And the interval of that factor has exactly the asked confidence.
    EXPECT_NEAR(static_cast<double>(ToleranceConfidence(c.n, c.coverage, k)), 0.95, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Table, PublishedFactor, ::testing::ValuesIn(PublishedFactors),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ToleranceFactor, ApproachesTheNormalQuantileForLargeSamples) {
    // The table's last row (n infinite): 1.64, 1.96, 2.58 (z of 0.95, 0.975, 0.995).
    EXPECT_NEAR(static_cast<double>(TwoSidedToleranceFactor(100000, 0.90, 0.95)), 1.645, 0.01);
    EXPECT_NEAR(static_cast<double>(TwoSidedToleranceFactor(100000, 0.95, 0.95)), 1.960, 0.01);
    EXPECT_NEAR(static_cast<double>(TwoSidedToleranceFactor(100000, 0.99, 0.95)), 2.576, 0.01);
}

TEST(ToleranceFactor, GrowsWithCoverageAndConfidenceAndShrinksWithTheSample) {
    EXPECT_LT(TwoSidedToleranceFactor(20, 0.90, 0.95), TwoSidedToleranceFactor(20, 0.95, 0.95));
    EXPECT_LT(TwoSidedToleranceFactor(20, 0.95, 0.90), TwoSidedToleranceFactor(20, 0.95, 0.99));
    EXPECT_GT(TwoSidedToleranceFactor(2, 0.95, 0.95), TwoSidedToleranceFactor(3, 0.95, 0.95));
}

TEST(ToleranceFactor, RefusesArgumentsOutsideTheDomain) {
    EXPECT_EQ(TwoSidedToleranceFactor(1, 0.95, 0.95), 0);
    EXPECT_EQ(TwoSidedToleranceFactor(0, 0.95, 0.95), 0);
    EXPECT_EQ(TwoSidedToleranceFactor(10, 0, 0.95), 0);
    EXPECT_EQ(TwoSidedToleranceFactor(10, 1, 0.95), 0);
    EXPECT_EQ(TwoSidedToleranceFactor(10, 0.95, 1), 0);
    EXPECT_EQ(TwoSidedToleranceFactor(10, 0.95, -0.5), 0);
}

TEST(ToleranceFactor, DistributionsMatchTheirTables) {
    // Chi-square upper 5 % points (any table): 3.841 (1), 16.919 (9), 30.144 (19); lower
    // 5 % points: 3.325 (9), 10.117 (19).
    EXPECT_NEAR(static_cast<double>(ChiSquareUpperTail(3.841459, 1)), 0.05, 1e-6);
    EXPECT_NEAR(static_cast<double>(ChiSquareUpperTail(16.918978, 9)), 0.05, 1e-6);
    EXPECT_NEAR(static_cast<double>(ChiSquareUpperTail(30.143527, 19)), 0.05, 1e-6);
    EXPECT_NEAR(static_cast<double>(ChiSquareUpperTail(3.325113, 9)), 0.95, 1e-6);
    EXPECT_NEAR(static_cast<double>(ChiSquareUpperTail(10.117013, 19)), 0.95, 1e-6);
    // Two degrees of freedom: Q(x) = exp(-x/2) exactly.
    EXPECT_NEAR(static_cast<double>(ChiSquareUpperTail(7, 2)), std::exp(-3.5), 1e-15);
    EXPECT_EQ(ChiSquareUpperTail(0, 5), 1);
    // Phi(1.959964) = 0.975, Phi(-3) = 0.0013499 (A&S table 26.1).
    EXPECT_NEAR(static_cast<double>(StandardNormalCdf(1.959964)), 0.975, 1e-7);
    EXPECT_NEAR(static_cast<double>(StandardNormalCdf(-3)), 0.0013498980316301, 1e-15);
}

// The factors the manifest lists, found on several threads at once, are those found one
// by one, bit for bit, and the cache that keeps them follows the options.
TEST(ToleranceFactorFor, FoundOnThreadsAsOneByOne) {
    const double coverage = ExtraOptions.Coverage;
    for (const double c : {0.90, 0.99}) {
        ExtraOptions.Coverage = c;
        KnowToleranceFactors(12, 5);
        for (int n = 2; n <= 12; ++n) {
            const Extended kept = ToleranceFactorFor(n);
            const Extended direct = TwoSidedToleranceFactor(n, c, ExtraOptions.Confidence);
            EXPECT_EQ(std::memcmp(&kept, &direct, 10), 0) << "n = " << n << ", coverage " << c;
        }
    }
    ExtraOptions.Coverage = coverage;
}

} // namespace
} // namespace navorel
