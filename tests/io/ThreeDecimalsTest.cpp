// The passage contour files' numbers, written by a shorter route than the general number
// writer: the same text for ties at the third decimal, signs and zeros, the range's limit,
// values beyond it, and random grid positions of every size.

#include "io/NumberWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace navorel {
namespace {

std::string Quick(double value) {
    char text[MaxFixedChars];
    return std::string(text, WriteThreeDecimals(text, value));
}

std::string General(double value) {
    std::string text;
    AppendFixed(text, value, 3);
    return text;
}

TEST(WriteThreeDecimals, SameTextAsTheNumberWriter) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {0.0,
                            -0.0,
                            1.0625, // a tie at the third decimal, away from zero
                            -1.0625,
                            0.0005, // just below its tie in binary
                            -0.0004,
                            -1e-300,
                            5e-324,
                            2.675,
                            408568.434,
                            6098705.486,
                            -6098705.4865,
                            9007199254739.999,
                            9007199254740.0, // the general route from here on
                            -9007199254741.0,
                            1e15,
                            1e300,
                            inf,
                            -inf,
                            std::numeric_limits<double>::quiet_NaN()};
    for (double v : cases)
        EXPECT_EQ(Quick(v), General(v)) << v;
    // Every sixteenth of a metre up to 64 m (ties at the third decimal for the odd ones).
    for (int i = -1024; i <= 1024; ++i)
        EXPECT_EQ(Quick(i / 16.0), General(i / 16.0)) << i;
    // Every group of four digits in both halves of an eight-digit whole part.
    for (int i = 0; i <= 9999; ++i)
        ASSERT_EQ(Quick(i * 10001.0 + 0.125), General(i * 10001.0 + 0.125)) << i;
    std::mt19937_64 random(3);
    for (double scale : {1e-3, 1.0, 1e3, 6e6, 1e9, 9e12}) {
        std::uniform_real_distribution<double> value(-scale, scale);
        for (int i = 0; i < 20000; ++i) {
            const double v = value(random);
            ASSERT_EQ(Quick(v), General(v)) << v;
        }
    }
}

} // namespace
} // namespace navorel
