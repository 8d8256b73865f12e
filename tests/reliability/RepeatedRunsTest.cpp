// The run state is never cleared between runs: each run overwrites what it uses. A run of
// a small study after a run of a large one in the same process must still write the same
// Results, byte for byte, as the small study run in a fresh process, for every
// combination of the options.

#include "BatchProcess.h"
#include "RepeatedRunsStudy.h"
#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "state/RunError.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace navorel {
namespace {

using testing::LargeStudy;
using testing::SmallStudy;
using testing::StudyFolder;
using testing::StudyShape;
using testing::StudyWriter;
using testing::TestHost;
using testing::TrialPath;

// The four options of the main window's groups.
struct Options {
    bool extra, twoPositions, latLon, collision;

    static Options FromBits(int bits) {
        return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    }
    Options Flipped() const { return {!extra, !twoPositions, !latLon, !collision}; }
};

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
    folder.Enter();
    std::string error;
    try {
        StartClick(host);
    } catch (const RunError &e) {
        error = e.what();
    }
    folder.Leave();
    ASSERT_EQ(error, "");
}

std::string BatchArguments(const StudyShape &shape, const Options &o, const std::string &north) {
    std::string arguments = "--quiet --ship ship.txt";
    arguments += o.extra ? " --extra-files yes" : " --extra-files no";
    arguments += o.twoPositions ? " --heading positions" : " --heading compass";
    arguments += o.latLon ? " --coordinates latlon" : " --coordinates utm";
    arguments += o.collision ? " --collision yes" : " --collision no";
    arguments += " --north-orientation " + north;
    for (int t = 1; t <= shape.trials; ++t)
        arguments += " " + TrialPath(o.twoPositions, o.latLon, t);
    return arguments;
}

std::string Name(const Options &o) {
    return std::string(o.extra ? "Extra" : "NoExtra") +
           (o.twoPositions ? "TwoPositions" : "Compass") + (o.latLon ? "LatLon" : "Utm") +
           (o.collision ? "Collision" : "NoCollision");
}

// The names of the files that differ between two Results, or that only one holds.
std::string DifferingFiles(const std::map<std::string, std::string> &actual,
                           const std::map<std::string, std::string> &expected) {
    std::string names;
    for (const auto &[name, content] : expected) {
        const auto it = actual.find(name);
        if (it == actual.end())
            names += " missing:" + name;
        else if (it->second != content)
            names += " differs:" + name;
    }
    for (const auto &[name, content] : actual)
        if (expected.count(name) == 0)
            names += " extra:" + name;
    return names;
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

INSTANTIATE_TEST_SUITE_P(EveryOptionCombination, RepeatedRuns, ::testing::Range(0, 16),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return Name(Options::FromBits(info.param));
                         });

} // namespace
} // namespace navorel
