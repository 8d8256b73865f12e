// The texts of the messages beside the result files: the C library's fixed-point numbers
// and the working directory that a run's relative paths are read from.

#include "io/InputFile.h"
#include "io/NumberWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {
namespace {

// Ties go to the even digit and negative zero keeps its sign, unlike FormatFixed; the
// expected texts are those of printf's "%.*f" by the C standard's rule.
TEST(FormatFixedHalfEven, TiesNegativeZeroAndLongValues) {
    const struct {
        const char *name;
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {"exact tie goes to the even digit", 0.125, 2, "0.12"},
        {"exact tie up to the even digit", 0.375, 2, "0.38"},
        {"binary value below the tie", 2.675, 2, "2.67"},
        {"whole tie to even", 2.5, 0, "2"},
        {"negative zero keeps its sign", -0.0, 2, "-0.00"},
        {"small negative shows its sign", -0.001, 2, "-0.00"},
        {"no point at 0 decimals", 1234.4, 0, "1234"},
        {"six decimals of a latitude", 54.12345649, 6, "54.123456"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFixedHalfEven(c.value, c.decimals), c.text) << c.name;
}

// A value of more digits than a short buffer holds is written whole (1e70 is exact in
// binary only to its 53 bits: the digits are those of the exact binary value).
TEST(FormatFixedHalfEven, ValueLongerThanAShortBufferIsWrittenWhole) {
    const std::string text = FormatFixedHalfEven(1e70, 2);
    EXPECT_EQ(text.size(), 71u + 3u);
    EXPECT_EQ(text.substr(0, 5), "10000");
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
}

// A working directory deeper than PATH_MAX is found whole: the run reads its inputs
// relative to it and names its results folder by it.
TEST(CurrentDirectory, DeeperThanPathMax) {
    char top[] = "/tmp/navorel-cwd-XXXXXX";
    ASSERT_NE(::mkdtemp(top), nullptr);
    const std::string before = CurrentDirectory();
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(::chdir(top), 0);
    const std::string component(200, 'd');
    std::string expected = top;
    int depth = 0;
    while (expected.size() <= PATH_MAX + 200u) {
        ASSERT_EQ(::mkdir(component.c_str(), 0700), 0);
        ASSERT_EQ(::chdir(component.c_str()), 0);
        expected += "/" + component;
        ++depth;
    }
    const std::string found = CurrentDirectory();
    // Back up and away, one folder at a time (the whole path is too long for one call).
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::chdir(".."), 0);
        ASSERT_EQ(::rmdir(component.c_str()), 0);
    }
    ASSERT_EQ(::chdir(before.c_str()), 0);
    ::rmdir(top);
    EXPECT_GT(found.size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace navorel
