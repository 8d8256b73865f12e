// The run state is never cleared between runs: each run overwrites what it uses. A run of
// a small study after a run of a large one in the same process must still write the same
// Results, byte for byte, as the small study run in a fresh process, for every
// combination of the options, with and without the station statistics file.

#include "BatchProcess.h"
#include "RepeatedRunsStudy.h"
#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "state/ExtraOptions.h"
#include "state/RunError.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace navorel {
namespace {

using testing::BatchArguments;
using testing::DifferingFiles;
using testing::LargeStudy;
using testing::Name;
using testing::Options;
using testing::SmallStudy;
using testing::StudyFolder;
using testing::StudyShape;
using testing::StudyWriter;
using testing::TestHost;
using testing::TrialPath;

// One START in this process on a study written in folder.
void RunInProcess(StudyFolder &folder, const StudyShape &shape, const Options &o,
                  const std::string &north) {
    TestHost host;
    host.Extra = o.extra ? 0 : 1;
    host.Heading = o.twoPositions ? 0 : 1;
    host.Coordinates = o.latLon ? 1 : 0;
    host.Collision = o.collision ? 0 : 1;
    host.NorthText = north;
    host.Ship = {true, {folder / "ship.txt"}};
    host.Trials = {true, {}};
    for (int t = 1; t <= shape.trials; ++t)
        host.Trials.Files.push_back(folder / TrialPath(o.twoPositions, o.latLon, t));
    ExtraOptions.StationStatistics = o.statistics;
    ExtraOptions.GridHeadings = o.statistics;
    folder.Enter();
    std::string error;
    try {
        StartClick(host);
    } catch (const RunError &e) {
        error = e.what();
    }
    folder.Leave();
    ExtraOptions = ExtraOptionSettings();
    ASSERT_EQ(error, "");
}

class RepeatedRuns : public ::testing::TestWithParam<int> {};

TEST_P(RepeatedRuns, SmallStudyAfterALargeOneWritesWhatAFreshProcessWrites) {
    const Options options = Options::FromBits(GetParam());
    StudyFolder large, small, fresh;
    StudyWriter(large).Write(LargeStudy());
    StudyWriter(small).Write(SmallStudy());
    StudyWriter(fresh).Write(SmallStudy());

    fresh.Enter();
    const testing::BatchOutcome outcome =
        testing::RunBatch(BatchArguments(SmallStudy(), options, "-3"));
    fresh.Leave();
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const auto expected = fresh.Results();
    // nazwy.txt, wod_zag.txt, pasy.txt and the two track files at least; every passage
    // reaches the stations.
    ASSERT_GE(expected.size(), 5u);
    ASSERT_EQ(expected.count("station_statistics.csv"), options.statistics ? 1u : 0u);
    ASSERT_GT(std::count(expected.at("pasy.txt").begin(), expected.at("pasy.txt").end(), '\n'),
              100);

    // The large study first with the same options, then with every option switched.
    for (const Options &before : {options, options.Flipped()}) {
        SCOPED_TRACE("after a large run " + Name(before));
        RunInProcess(large, LargeStudy(), before, "7");
        std::filesystem::remove_all(small / "Results");
        RunInProcess(small, SmallStudy(), options, "-3");
        EXPECT_EQ(DifferingFiles(small.Results(), expected), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOptionCombination, RepeatedRuns, ::testing::Range(0, 32),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return Name(Options::FromBits(info.param));
                         });

} // namespace
} // namespace navorel
