// Moments, empirical quantiles and bootstrap intervals on fixed data with answers worked by
// hand.

#include "stats/SampleStatistics.h"
#include "stats/StationSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace navorel {
namespace {

std::vector<double> OneToTen() {
    std::vector<double> v(10);
    std::iota(v.begin(), v.end(), 1.0);
    return v;
}

struct QuantileCase {
    const char *name;
    std::vector<double> sorted;
    double p;
    double expected;
};

class Quantile : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(Quantile, InterpolatesBetweenOrderStatistics) {
    const QuantileCase &c = GetParam();
    EXPECT_NEAR(static_cast<double>(EmpiricalQuantile(std::span<const double>(c.sorted), c.p)),
                c.expected, 1e-14);
}

// h = (n - 1) p counted from the smallest value.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, Quantile,
    ::testing::Values(QuantileCase{"ninety_of_ten", OneToTen(), 0.90, 9.1},
                      QuantileCase{"ninety_five_of_ten", OneToTen(), 0.95, 9.55},
                      QuantileCase{"ten_of_ten", OneToTen(), 0.10, 1.9},
                      QuantileCase{"five_of_ten", OneToTen(), 0.05, 1.45},
                      QuantileCase{"median_of_ten", OneToTen(), 0.5, 5.5},
                      QuantileCase{"zero_is_the_smallest", OneToTen(), 0, 1},
                      QuantileCase{"one_is_the_largest", OneToTen(), 1, 10},
                      QuantileCase{"single_value", {7}, 0.95, 7},
                      QuantileCase{"two_values", {2, 4}, 0.9, 3.8},
                      QuantileCase{"negative_side", {-10, -6, -5, -1}, 0.10, -8.8}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SampleMoments, TwoPassesKeepTheSpreadOfLargeOffsets) {
    const std::vector<double> textbook = {2, 4, 4, 4, 5, 5, 7, 9};
    const Moments m = SampleMoments(textbook);
    EXPECT_EQ(m.Count, 8);
    EXPECT_NEAR(static_cast<double>(m.Mean), 5, 1e-15);
    EXPECT_NEAR(static_cast<double>(m.Sd), std::sqrt(32.0 / 7.0), 1e-15);
    // Offsets far from zero with a small spread: single-precision sums of squares lose
    // it entirely; about the mean nothing cancels (sd of 0.1, 0.2, 0.3 is 0.1).
    const std::vector<double> far = {100000.1, 100000.2, 100000.3};
    EXPECT_NEAR(static_cast<double>(SampleMoments(far).Sd), 0.1, 1e-9);
    const std::vector<double> one = {3.5};
    EXPECT_EQ(SampleMoments(one).Count, 1);
    EXPECT_EQ(SampleMoments(one).Sd, 0);
}

Extended MeanOf(std::span<const double> v) { return SampleMoments(v).Mean; }

TEST(Bootstrap, IntervalOfTheMeanHasItsNormalWidth) {
    // The values 0..99: their spread is sqrt((100^2 - 1) / 12) = 28.866, so the mean of a
    // resample of 100 has a standard error of 2.8866 and a 95 % interval of about
    // 49.5 -+ 1.96 * 2.8866 = 43.84 .. 55.16; 2000 resamples place each end to about 0.3.
    std::vector<double> values(100);
    std::iota(values.begin(), values.end(), 0.0);
    std::vector<double> resample(values.size());
    std::vector<Extended> statistics(2000);
    const ConfidenceInterval interval =
        BootstrapInterval(values, 0.95L, 12345, resample, statistics, MeanOf);
    EXPECT_NEAR(static_cast<double>(interval.Low), 43.84, 0.5);
    EXPECT_NEAR(static_cast<double>(interval.High), 55.16, 0.5);

    // The same seed gives the same interval, another seed another one.
    const ConfidenceInterval again =
        BootstrapInterval(values, 0.95L, 12345, resample, statistics, MeanOf);
    EXPECT_EQ(again.Low, interval.Low);
    EXPECT_EQ(again.High, interval.High);
    const ConfidenceInterval other =
        BootstrapInterval(values, 0.95L, 54321, resample, statistics, MeanOf);
    EXPECT_NE(other.Low, interval.Low);
}

TEST(Bootstrap, EqualValuesGiveAnIntervalOfNoWidth) {
    const std::vector<double> values(12, 4.25);
    std::vector<double> resample(values.size());
    std::vector<Extended> statistics(500);
    const ConfidenceInterval interval =
        BootstrapInterval(values, 0.95L, 1, resample, statistics, MeanOf);
    EXPECT_EQ(interval.Low, 4.25L);
    EXPECT_EQ(interval.High, 4.25L);
}

TEST(Bootstrap, IndicesCoverTheSampleWithoutBias) {
    // 60000 draws below 3: each index about 20000 times (binomial sd 115).
    ResampleIndices indices(7);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 60000; ++i) {
        const int j = indices.Below(3);
        ASSERT_GE(j, 0);
        ASSERT_LT(j, 3);
        ++counts[j];
    }
    for (const int c : counts)
        EXPECT_NEAR(c, 20000, 600);
    EXPECT_EQ(indices.Below(1), 0);
}

TEST(EdgeProbability, IsTheNormalTailBeyondTheEdge) {
    // 1 - Phi(2) = 0.02275013 (A&S table 26.1).
    EXPECT_NEAR(static_cast<double>(EdgeProbability(30, 10, 50)), 0.0227501319481792, 1e-15);
    EXPECT_NEAR(static_cast<double>(EdgeProbability(30, 10, 30)), 0.5, 1e-18);
    EXPECT_NEAR(static_cast<double>(EdgeProbability(30, 10, 20)), 1 - 0.158655253931457, 1e-15);
    // No spread: certain when the mean reaches the edge, impossible otherwise.
    EXPECT_EQ(EdgeProbability(30, 0, 20), 1);
    EXPECT_EQ(EdgeProbability(30, 0, 40), 0);
}

} // namespace
} // namespace navorel
