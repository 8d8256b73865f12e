/*
 * Checks the base the calculations rest on: the layout and memory cost of the global State tables,
 * the text of error boxes, floating-point faults reported as RunError, and rounding to single
 * precision. The first test expects State untouched, so nothing may fill it earlier in the same
 * process. The fault test works on state that outlives a single operation, hence its clearing
 * before each case.
 */
#include "state/FloatingPoint.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

namespace navorel {
namespace {

// The second field of statm counts the pages held in physical memory; the first, the whole address
// space, would include tables never touched.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long sizePages = 0, residentPages = 0;
    statm >> sizePages >> residentPages;
    return residentPages * sysconf(_SC_PAGESIZE);
}

TEST(RunState, StartsAtZeroAndCostsMemoryOnlyWhereWritten) {
    EXPECT_EQ(State.AxisCount, 0);
    EXPECT_EQ(State.TrialCount, 0);
    EXPECT_TRUE(State.BaseDir.empty());
    // The last element of the table: 500 x 4000 x 20 entries of 16 bytes make the 640,000,000
    // bytes checked below.
    EXPECT_EQ(State.PositionHistory[500][4000][20].x, 0.0);
    EXPECT_EQ(State.PassageExtents[4000][20][10].min, 0.0);
    // The position history alone is 640 MB; untouched it is zero pages.
    EXPECT_EQ(sizeof(State.PositionHistory), 640'000'000u);
    EXPECT_LT(ResidentBytes(), 64l * 1024 * 1024);

    // Writing one passage step of every contour point commits about one page per point.
    for (std::size_t i = 1; i <= MaxDensePoints; ++i)
        State.PositionHistory[i][1][1] = {1.0, 2.0};
    // Points lie 1,280,000 bytes apart, so each write lands in a page of its own: with 4 KiB
    // pages, 500 points add about 2 MB.
    EXPECT_LT(ResidentBytes(), 80l * 1024 * 1024);
}

TEST(RunState, TablesAreOneBasedAndContiguousInTheInnermostIndex) {
    // One passage step is 16 bytes, one time step of all passages 320 bytes.
    auto *a = reinterpret_cast<char *>(&State.PositionHistory[1][1][1]);
    EXPECT_EQ(reinterpret_cast<char *>(&State.PositionHistory[1][1][2]) - a, 16);
    EXPECT_EQ(reinterpret_cast<char *>(&State.PositionHistory[1][2][1]) - a, 320);
    // 4000 time steps of 320 bytes.
    EXPECT_EQ(reinterpret_cast<char *>(&State.PositionHistory[2][1][1]) - a, 1'280'000);
    EXPECT_EQ(sizeof(State.PassageExtents[1]), 3200u);
    EXPECT_EQ(sizeof(State.StationTable[1]), 30 * sizeof(double));
}

TEST(RunStateDeathTest, IndexOutsideATableStopsTheProgram) {
    if (!BoundsChecks)
        GTEST_SKIP() << "bounds checks are off in this build";
    // The statement runs in a child process, so the stop does not end the test program. The
    // indices tried lie just outside either end.
    EXPECT_DEATH(State.TrialList[0], "table index 0 outside 1..255");
    EXPECT_DEATH(State.AxisTable.StartX[11], "table index 11 outside 1..10");
}

TEST(RunError, PeriodIsAddedWhenTheLastCharacterSortsAfterIt) {
    // The character code decides: w (0x77) and e (0x65) lie above the period (0x2E); the closing
    // bracket (0x29), the hyphen (0x2D) and the period itself do not.
    EXPECT_EQ(ErrorBoxText("List index out of bounds (0)"), "List index out of bounds (0)");
    EXPECT_EQ(ErrorBoxText("Floating point overflow"), "Floating point overflow.");
    EXPECT_EQ(ErrorBoxText("'12.5' is not a valid integer value"),
              "'12.5' is not a valid integer value.");
    EXPECT_EQ(ErrorBoxText("Choose files..."), "Choose files...");
    EXPECT_EQ(ErrorBoxText("limit -"), "limit -");
}

TEST(FloatingPoint, FaultsEndTheRunWithTheirMessages) {
    struct Case {
        const char *name;
        long double (*fault)(long double);
        const char *message;
    };
    const Case cases[] = {
        {"division by zero", [](long double z) { return 1.0L / z; },
         "Floating point division by zero"},
        {"zero over zero", [](long double z) { return z / z; }, "Invalid floating point operation"},
        {"overflow", [](long double z) { return (z + 1e4000L) * 1e4000L; },
         "Floating point overflow"},
    };
    for (const Case &c : cases) {
        ClearFloatingPointFaults();
        // Volatile on operand and result keeps the compiler from working out the operation
        // beforehand or dropping it, either of which could lose the fault.
        volatile long double zero = 0.0L;
        volatile long double r = c.fault(zero);
        (void)r;
        try {
            CheckFloatingPointFaults();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const RunError &e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
    ClearFloatingPointFaults();
    // The root of 2 has no exact binary value; ordinary rounding must not count as a fault.
    volatile double inexact = std::sqrt(2.0);
    (void)inexact;
    EXPECT_NO_THROW(CheckFloatingPointFaults());
}

// Two values rounded to single precision and kept side by side as doubles, the shape of
// every stored pair of extents: some compilers' vectorizers drop both roundings.
struct Pair {
    double first, second;
};

// Kept out of line so that the pair is compiled without knowledge of the caller's values.
[[gnu::noinline]] Pair RoundedPair(double x, double y) {
    const double first = static_cast<float>(x);
    const double second = static_cast<float>(y);
    return {first, second};
}

TEST(FloatingPoint, PairsRoundedToSinglePrecisionStayRounded) {
    // Neither value fits single precision exactly, so a dropped rounding shows: 0.1f widens to
    // about 0.1000000015.
    volatile double x = 0.1, y = -47.41712345678901;
    const Pair pair = RoundedPair(x, y);
    EXPECT_EQ(pair.first, static_cast<double>(0.1f));
    EXPECT_EQ(pair.second, static_cast<double>(-47.41712345678901f));
}

} // namespace
} // namespace navorel
