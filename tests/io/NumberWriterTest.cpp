#include "io/NumberWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace navorel {
namespace {

struct FixedCase {
    const char *name;
    Extended value;
    int decimals;
    const char *expected;
};

// Expected texts were worked out by hand from the exact binary values, which glibc's
// printf("%.60Lf") prints in full (e.g. 2.675 is 2.67499999999999982236...).
TEST(NumberWriterTest, RoundsOnceFromTheExactValue) {
    const FixedCase cases[] = {
        {"half up at no decimals", 12.5, 0, "13"},
        {"below half at no decimals", 12.4, 0, "12"},
        {"trailing zero kept", 7.25, 3, "7.250"},
        {"small negative keeps its sign", -0.001, 2, "-0.00"},
        {"negative below half at no decimals", -0.4, 0, "-0"},
        {"negative zero has no sign", -0.0L, 2, "0.00"},
        {"zero", 0.0, 0, "0"},
        {"binary value just below the tie", 2.675, 2, "2.67"},
        {"exact tie goes away from zero", 0.125, 2, "0.13"},
        {"binary value just above the tie", 12.345, 2, "12.35"},
        {"negative just above the tie", -0.005, 2, "-0.01"},
        {"easting below the tie", 400123.4565, 3, "400123.456"},
        {"twenty zeros", 1, 20, "1.00000000000000000000"},
        {"double third at 18 digits", 1.0 / 3, 20, "0.33333333333333331500"},
        {"extended third at 18 digits", 1.0L / 3, 20, "0.33333333333333333300"},
        {"extended tenth", 0.1L, 20, "0.10000000000000000000"},
        {"double tenth rounds at its 18th digit", 0.1, 20, "0.10000000000000000600"},
        {"18 digits round on a 5 with more after it", 0.0455001263456789123, 20,
         "0.04550012634567891100"},
        {"easting without decimals", 408568.434, 0, "408568"},
        {"easting with three decimals", 408568.434, 3, "408568.434"},
        {"one decimal", 25, 1, "25.0"},
        {"18 digits reached in the integer part", 123456789012345678.9L, 2,
         "123456789012345679.00"},
        {"hundredths exactly 10^18 keep 18 digits", 1e16L + 0.0078125L, 2, "10000000000000000.00"},
        {"double near 1.2e17", 123456789012345678.9, 2, "123456789012345680.00"},
        {"tie at the 18th digit", 1234567890123456785.0L, 0, "1234567890123456790"},
        {"carry into a 19th digit", 999999999999999999.5L, 0, "1000000000000000000"},
        {"half", 0.5, 0, "1"},
        {"negative half", -0.5, 0, "-1"},
        {"one and a half", 1.5, 0, "2"},
        {"two and a half", 2.5, 0, "3"},
        {"21st decimal decides up", 4.5e-20, 20, "0.00000000000000000005"},
        {"21st decimal below 5", 5e-21, 20, "0.00000000000000000000"},
        {"21st decimal of 5 rounds up", 5e-21L, 20, "0.00000000000000000001"},
        {"smallest subnormal", std::numeric_limits<Extended>::denorm_min(), 3, "0.000"},
        {"negative smallest subnormal", -std::numeric_limits<double>::denorm_min(), 1, "-0.0"},
        {"decimals above 20 are 20", 1, 25, "1.00000000000000000000"},
        {"negative decimals are 0", 2.5, -3, "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected);
        char text[MaxFixedChars];
        EXPECT_EQ(std::string(text, detail::WriteFixedExact(text, c.value, c.decimals)),
                  c.expected);
    }
}

// Values beyond 10^18 show 18 significant digits and zeros down to the last decimal; the
// largest extended value still fits the stated room.
TEST(NumberWriterTest, HugeValues) {
    // 1e300 is 1000000000000000052504760255...e300 in binary.
    const std::string big = FormatFixed(1e300, 2);
    EXPECT_EQ(big, "100000000000000005" + std::string(283, '0') + ".00");

    // The largest extended value is 1.18973149535723176502126...e4932.
    const std::string largest = FormatFixed(-LDBL_MAX, 20);
    EXPECT_EQ(largest, "-118973149535723177" + std::string(4915, '0') + "." + std::string(20, '0'));
    EXPECT_LE(largest.size(), MaxFixedChars);

    const std::string largestDouble = FormatFixed(DBL_MAX, 0);
    EXPECT_EQ(largestDouble, "179769313486231571" + std::string(291, '0'));
}

TEST(NumberWriterTest, NonFiniteValues) {
    EXPECT_EQ(FormatFixed(std::numeric_limits<Extended>::infinity(), 2), "INF");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 2), "-INF");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NAN");
}

TEST(NumberWriterTest, WidthsAndIntegers) {
    EXPECT_EQ(FormatFixed(7, 0, 3), "  7");
    EXPECT_EQ(FormatFixed(1234.5, 1, 8), "  1234.5");
    EXPECT_EQ(FormatFixed(-1234.5, 1, 3), "-1234.5"); // never cut
    EXPECT_EQ(FormatInteger(7, 3), "  7");
    EXPECT_EQ(FormatInteger(12, 4), "  12");
    EXPECT_EQ(FormatInteger(12345, 4), "12345");
    EXPECT_EQ(FormatInteger(0), "0");
    EXPECT_EQ(FormatInteger(-42), "-42");
    // Minus one, the negative value of a single digit, keeps its sign in every writer.
    EXPECT_EQ(FormatInteger(-1), "-1");
    EXPECT_EQ(FormatInteger(-1, 4), "  -1");
    EXPECT_EQ(FormatFixed(-1, 0), "-1");
    EXPECT_EQ(FormatFixed(-1, 2), "-1.00");
    char three[MaxFixedChars];
    EXPECT_EQ(std::string(three, WriteThreeDecimals(three, -1)), "-1.000");
    const double tiniest = -std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(std::string(three, WriteThreeDecimals(three, tiniest)), "-0.000");
    EXPECT_EQ(FormatInteger(LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(FormatInteger(LLONG_MAX), "9223372036854775807");
    std::string line = "x ";
    AppendInteger(line, -3);
    AppendFixed(line, 2.5, 1);
    EXPECT_EQ(line, "x -32.5");
}

// The rounding rule applied to the exact decimal expansion printed by glibc's printf, as
// text: an independent reference for the writer.
std::string ReferenceFixed(Extended value, int decimals) {
    const bool negative = std::signbit(value) && value != 0;
    // 200 decimals print the exact value of anything above 2^-136 with a 64-bit mantissa.
    char exact[5200];
    std::snprintf(exact, sizeof exact, "%.200Lf", std::fabs(value));
    std::string s(exact);
    const auto point = s.find('.');
    std::string digits = s.substr(0, point) + s.substr(point + 1); // value * 10^200
    const int integerDigits = static_cast<int>(point);
    const auto first = digits.find_first_not_of('0');
    // Number of digits kept from the start of `digits`.
    int kept = integerDigits + decimals;
    if (first != std::string::npos)
        kept = std::min(kept, static_cast<int>(first) + 18);
    std::string shown = digits.substr(0, static_cast<std::size_t>(kept));
    if (digits[static_cast<std::size_t>(kept)] >= '5') {
        int i = kept - 1;
        for (; i >= 0 && shown[static_cast<std::size_t>(i)] == '9'; --i)
            shown[static_cast<std::size_t>(i)] = '0';
        if (i >= 0)
            ++shown[static_cast<std::size_t>(i)];
        else
            shown.insert(0, "1");
    }
    // Digits after the 18th significant one are zeros.
    shown.append(static_cast<std::size_t>(integerDigits + decimals - kept), '0');
    const std::size_t intLength = shown.size() - static_cast<std::size_t>(decimals);
    std::string intPart = shown.substr(0, intLength);
    const auto nonZero = intPart.find_first_not_of('0');
    intPart = nonZero == std::string::npos ? "0" : intPart.substr(nonZero);
    std::string text = (negative ? "-" : "") + intPart;
    if (decimals > 0)
        text += "." + shown.substr(intLength);
    return text;
}

// Random values of every magnitude that results take, and beyond, in double and extended:
// both routes of the writer agree with the reference, and the fast route covers the
// common result values.
TEST(NumberWriterTest, RoutesAgreeWithTheExactReference) {
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> decimalsOf(0, 20);
    std::uniform_int_distribution<int> exponentOf(-75, 70);
    int fastCount = 0;
    const int Trials = 60000;
    for (int i = 0; i < Trials; ++i) {
        const int decimals = decimalsOf(random);
        const std::uint64_t bits = random();
        Extended value =
            std::ldexp(static_cast<Extended>(bits | (1ULL << 63)), exponentOf(random) - 63);
        switch (i % 4) {
        case 0: // a double
            value = static_cast<double>(value);
            break;
        case 1: // few significant bits, so ties occur
            value = std::ldexp(static_cast<Extended>(bits % 4096), exponentOf(random) % 12);
            break;
        case 2: // a double with few decimals, as read from a file
            value = std::round(static_cast<double>(value) * 1000) / 1000;
            break;
        default: // full extended
            break;
        }
        if (bits & 1)
            value = -value;
        const std::string expected = ReferenceFixed(value, decimals);
        char text[MaxFixedChars];
        ASSERT_EQ(std::string(text, detail::WriteFixedExact(text, value, decimals)), expected)
            << "value " << static_cast<double>(value) << " decimals " << decimals;
        const std::size_t n = detail::WriteFixedFast(text, value, decimals);
        if (n != 0) {
            ++fastCount;
            ASSERT_EQ(std::string(text, n), expected)
                << "value " << static_cast<double>(value) << " decimals " << decimals;
        }
    }
    EXPECT_GT(fastCount, Trials / 2);

    // Typical result values take the fast route.
    char text[MaxFixedChars];
    EXPECT_NE(detail::WriteFixedFast(text, 408568.434, 3), 0u);
    EXPECT_NE(detail::WriteFixedFast(text, -12.34, 2), 0u);
    EXPECT_NE(detail::WriteFixedFast(text, 0.0455001263456789123, 20), 0u);
    EXPECT_NE(detail::WriteFixedFast(text, 6012345.678, 3), 0u);
}

} // namespace
} // namespace navorel
