/*
 * Checks the sign, density and cumulative functions of the normal distribution against hand-worked
 * values and closed forms from the standard library. The cumulative function is an approximation
 * that accepts only arguments from zero up, so its error is bounded there and its refusals are
 * tested separately. The last test covers the general form with a mean and deviation, which has to
 * handle both tails.
 */
#include "geo/NormalDistribution.h"

#include "state/RunError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace navorel {
namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

TEST(Sign, NonNegativeIsPlusOneAndNaNIsMinusOne) {
    const struct {
        Extended X, Sign;
    } cases[] = {{0, 1},     {-0.0L, 1}, {1e-4000L, 1}, {-0.0001L, -1},
                 {-Inf, -1}, {Inf, 1},   {NaN, -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(Sign(c.X), c.Sign) << static_cast<double>(c.X);
    }
}

TEST(NormalDensity, StandardNormal) {
    for (const double x : {0.0, 1.0, -1.5, 4.0}) {
        // Near the peak of 0.3989 adjacent doubles lie 5.6e-17 apart, so the tolerance allows a
        // difference of one such step.
        EXPECT_NEAR(static_cast<double>(NormalDensity(x)),
                    std::exp(-x * x / 2) / std::sqrt(2 * std::numbers::pi), 1e-16)
            << x;
    }
}

// Values of the approximation by hand, and the standard normal distribution's own values
// where the approximation is within its error.
TEST(NormalCdf, WorkedValues) {
    // 1 - (b1 + ... + b5) / sqrt(2 pi): the approximation is not exactly 1/2 at 0.
    EXPECT_NEAR(static_cast<double>(NormalCdf(0)), 0.5000000005248086, 1e-15);
    EXPECT_NEAR(static_cast<double>(NormalCdf(1.96L)), 0.97500217, 5e-9);
    EXPECT_NEAR(static_cast<double>(NormalCdf(1)), 0.84134474, 5e-9);
    EXPECT_EQ(NormalCdf(Inf), 1);
}

TEST(NormalCdf, WithinTheApproximationErrorOfErfc) {
    Extended maxError = 0;
    for (int i = 0; i <= 100000; ++i) {
        const Extended x = i * 1e-4L;
        const Extended exact = std::erfc(-x / std::sqrt(2.0L)) / 2;
        maxError = std::max(maxError, std::fabs(NormalCdf(x) - exact));
    }
    // Measured 7.45e-8 near x = 0.717.
    EXPECT_LT(maxError, 7.5e-8L);
}

TEST(NormalCdf, RefusesNegativeAndNaN) {
    // The first value would round to -0.0 as a double and be accepted, so the refusal has to be
    // decided in Extended precision.
    for (const Extended x : {-1e-4000L, -1.0L, -Inf, NaN}) {
        SCOPED_TRACE(static_cast<double>(x));
        try {
            NormalCdf(x);
            ADD_FAILURE() << "no error raised";
        } catch (const RunError &e) {
            EXPECT_STREQ(e.what(), "Value must be Non-Negative");
        }
    }
    // Negative zero compares equal to zero, so it counts as non-negative.
    EXPECT_NO_THROW(NormalCdf(-0.0L));
}

// Below the mean the result follows from symmetry: (0 - 10) / 5 = -2 gives 1 - 0.97724994 =
// 0.02275006. A deviation that is zero, negative or NaN gives exactly 1 wherever X lies.
TEST(NormalProbability, TailsAndDegenerateDeviation) {
    const struct {
        const char *Name;
        Extended Mean, Sd, X, P, Tolerance;
    } cases[] = {
        {"two deviations above", 10, 5, 20, 0.97724994L, 5e-9L},
        {"two deviations below", 10, 5, 0, 0.02275006L, 5e-9L},
        {"at the mean", 10, 5, 10, 0.5000000005L, 1e-10L},
        {"zero deviation, below the mean", 10, 0, -100, 1, 0},
        {"zero deviation, at the mean", 10, 0, 10, 1, 0},
        {"zero deviation, above the mean", 10, 0, 100, 1, 0},
        {"negative deviation", 10, -5, 0, 1, 0},
        {"deviation not a number", 10, NaN, 0, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_NEAR(static_cast<double>(NormalProbability(c.Mean, c.Sd, c.X)),
                    static_cast<double>(c.P), static_cast<double>(c.Tolerance));
    }
}

} // namespace
} // namespace navorel
