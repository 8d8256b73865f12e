// The area configuration and its chart feature files, then the input checks and, when they
// accept, every axis's set-up as a run makes it: stations and the resampled fairway edge
// must stay within their tables whatever the configuration says.
//
// Input: one byte of options (bit 0: collision probability), then the configuration, then
// up to ten feature files, separated by byte 30. The feature files take the names that the
// example study's configuration gives its features, so that configuration reads as it does
// there.

#include "FuzzSupport.h"

#include "app/InputChecks.h"
#include "app/Options.h"
#include "area/Collision.h"
#include "area/Stations.h"
#include "geo/Courses.h"
#include "io/AreaConfiguration.h"
#include "io/ShipContour.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"

namespace {

using namespace navorel;
using fuzz::Expect;

const char *const FeatureNames[] = {
    "chart/coast_west.txt", "chart/coast_south.txt", "chart/edge_north.txt",
    "chart/edge_south.txt", "chart/buoys_north.txt", "chart/buoys_south.txt",
    "chart/beacons.txt",    "chart/mole_north.txt",  "chart/mole_south.txt",
    "chart/shoal.txt",
};

void CheckStoredCounts() {
    const AreaConfigurationCounts &read = LastAreaConfigurationCounts();
    const auto axesRead = static_cast<std::uint8_t>(read.Axes);
    Expect(State.AxisCount == (axesRead <= MaxAxes ? axesRead : MaxAxes),
           "AxisCount is not the count read, cut to the table");
    Expect(State.FeatureCount == static_cast<std::uint8_t>(read.Features),
           "FeatureCount is not the count read");
    long long points = 0, edgePoints = 0;
    for (std::size_t f = 1; f <= State.FeatureCount; ++f) {
        points += State.FeatureTable[f].PointCount;
        if (State.FeatureTable[f].TypeCode == 2)
            edgePoints += State.FeatureTable[f].PointCount;
    }
    Expect(points <= static_cast<long long>(MaxFeaturePoints), "more feature points stored");
    Expect(edgePoints == State.EdgeCount, "EdgeCount is not the points of the edges");
    // Counts that the checks accept are stored in full.
    if (read.Features >= 0 && read.Features <= static_cast<long long>(MaxFeatures) &&
        read.NegativePointCountLine == 0 &&
        read.FeaturePoints <= static_cast<long long>(MaxFeaturePoints)) {
        Expect(points == read.FeaturePoints, "accepted feature points were not all stored");
        Expect(edgePoints == read.EdgePoints, "accepted edge points were not all stored");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t options = data[0];
    const auto parts = fuzz::SplitParts(data + 1, size - 1);
    fuzz::EnterScratchFolder();
    fuzz::WriteScratchFile(AreaConfigurationName, parts[0]);
    for (std::size_t i = 0; i < std::size(FeatureNames); ++i) {
        if (i + 1 < parts.size())
            fuzz::WriteScratchFile(FeatureNames[i], parts[i + 1]);
        else
            fuzz::RemoveScratchFile(FeatureNames[i]);
    }
    static const bool shipWritten =
        (fuzz::WriteScratchFile("ship.txt", "ship\nx y\n-5 -2\n5 -2\n5 2\n-5 2\n-5 -2\n"), true);
    (void)shipWritten;

    State.BaseDir = fuzz::ScratchFolder();
    RadioGroup1Click(1); // makes Results
    RadioGroup4Click((options & 1) ? 0 : 1);
    if (!fuzz::Checked([] { ReadAreaConfiguration(904, 602); }))
        return 0;
    CheckStoredCounts();

    State.ShipFile = fuzz::ScratchFolder() + "/ship.txt";
    ReadShipContour();
    State.TrialCount = 0;
    try {
        CheckRunInputs(FileChoice{true, {}});
    } catch (const RunError &) {
        return 0;
    }
    TAxisTable &axes = State.AxisTable;
    for (std::uint8_t k = 1; k <= State.AxisCount; ++k) {
        const bool completed = fuzz::Checked([&] {
            axes.Bearing[k] =
                AxisBearing(axes.StartX[k], axes.StartY[k], axes.StopX[k], axes.StopY[k]);
            SetUpStations(k);
            PrepareAxisFiles(k);
            if (State.RunOptions.CollisionProbability)
                SampleFairwayEdge(k);
        });
        Expect(State.StationCount[k] == AxisStationCount(k),
               "the stations set up are not the stations checked");
        if (!completed)
            return 0;
    }
    return 0;
}
