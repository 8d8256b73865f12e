// The one pass over the passages for several axes finds a floating-point fault where one
// pass per axis would meet it first: at the axis and passage whose own pass raises it.

#include "area/PassageSweep.h"
#include "AreaTestSupport.h"
#include "area/Stations.h"
#include "geo/Courses.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace navorel {
namespace {

TEST(SweepPassages, FaultOfALaterAxisIsFoundAtThatAxisAndItsFirstPassage) {
    areatest::ResultsFolder folder;
    State.RunOptions = {false, true, false, false, 0};
    areatest::SetHull({{5, 0}, {-5, 0}, {5, 0}});
    const std::string trial = folder.Write("one.txt", "0 0 100 100\r\n1 0 100 110\r\n");
    State.TrialCount = 3;
    for (std::size_t p = 1; p <= 3; ++p)
        State.TrialList[p] = trial;
    // Axis 1 is sound; axes 2 and 3 start and stop at one point, so the foot of a point
    // is 0/0 on them.
    areatest::SetAxis(1, 50, 0, 150, 200, 10);
    areatest::SetAxis(2, 100, 100, 100, 100, 10);
    areatest::SetAxis(3, 100, 100, 100, 100, 10);
    for (std::uint8_t k = 1; k <= 3; ++k) {
        TAxisTable &a = State.AxisTable;
        a.Bearing[k] = AxisBearing(a.StartX[k], a.StartY[k], a.StopX[k], a.StopY[k]);
        SetUpStations(k);
        SetOutputStationCount(k);
    }
    areatest::RecordingHost host;
    for (int threads : {1, 4}) {
        SetPassageThreads(threads);
        PassageSweep sweep;
        std::feclearexcept(FE_ALL_EXCEPT);
        SweepPassages(host, 1, 3, sweep);
        EXPECT_EQ(sweep.faultAxis, 2) << threads;
        EXPECT_EQ(sweep.faultPassage, 1) << threads;
        EXPECT_EQ(sweep.faultFlags & FE_INVALID, FE_INVALID) << threads;
        // The sound axis got its extents all the same.
        int reached = 0;
        for (std::size_t k = 1; k <= State.OutputStationCount[1]; ++k)
            reached += State.PassageExtents[k][3][1].max != 0 ? 1 : 0;
        EXPECT_GT(reached, 0) << threads;
        EXPECT_EQ(State.RecordCount[3], 2);
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
    }
    SetPassageThreads(0);
    State.TrialCount = 0;
}

} // namespace
} // namespace navorel
