// navorel-batch against the same run driven through the test host: the same Results,
// byte for byte, for every option; its exit status and its messages.

#include "BatchProcess.h"
#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace navorel {
namespace {

using testing::StudyFolder;
using testing::TestHost;

void WriteStudy(StudyFolder &study) {
    study.Write("viewer_Rirar10.cfg", "Batch study\r\n\r\n\r\n\r\n0 400 0\r\n\r\n\r\n\r\n2\r\n\r\n"
                                      "0 200 0 20 10\r\n200 100 20 120 5\r\n\r\n\r\n\r\n\r\n\r\n"
                                      "2\r\nchart/edge.txt 3 2\r\nchart/buoys.txt 2 3\r\n");
    study.Write("chart/edge.txt", "0 30\r\n150 45\r\n300 60\r\n");
    study.Write("chart/buoys.txt", "50 10\r\n60 12\r\n");
    study.Write("ship.txt",
                "ship\r\nx y\r\n-12 -3\r\n10 -3\r\n14 0\r\n10 3\r\n-12 3\r\n-12 -3\r\n");
    std::string s1 = "Time Heading Easting Northing\r\n", s2 = s1;
    std::string p1, p2;
    for (int i = 0; i < 30; ++i) {
        const std::string t = std::to_string(i);
        s1 += t + " 84.3 " + std::to_string(5 + 7 * i) + " " + std::to_string(2 + 0.8 * i) + "\r\n";
        s2 +=
            t + " 80.1 " + std::to_string(3 + 6.5 * i) + " " + std::to_string(4 + 1.1 * i) + "\r\n";
        p1 += t + " " + std::to_string(5 + 7 * i - 1.5) + " " + std::to_string(2 + 0.8 * i + 9) +
              "\r\n";
        p2 += t + " " + std::to_string(3 + 6.5 * i - 2) + " " + std::to_string(4 + 1.1 * i + 8.5) +
              "\r\n";
    }
    study.Write("Trials/runS1.txt", s1);
    study.Write("Trials/runS2.txt", s2);
    // Port files for headings from two positions: time, easting, northing.
    study.Write("Trials/runP1.txt", p1);
    study.Write("Trials/runP2.txt", p2);
}

struct Options {
    const char *name;
    const char *arguments;
    int extra, heading, coordinates, collision;
    const char *north;
};

class BatchRunner : public ::testing::TestWithParam<Options> {};

TEST_P(BatchRunner, WritesTheSameResultsAsTheWindowsRun) {
    const Options &o = GetParam();
    StudyFolder windows, batch;
    WriteStudy(windows);
    WriteStudy(batch);

    State.TrialCount = 0;
    TestHost host;
    host.Extra = o.extra;
    host.Heading = o.heading;
    host.Coordinates = o.coordinates;
    host.Collision = o.collision;
    host.NorthText = o.north;
    host.Ship = {true, {windows / "ship.txt"}};
    host.Trials = {true, {windows / "Trials/runS1.txt", windows / "Trials/runS2.txt"}};
    windows.Enter();
    ASSERT_NO_THROW(StartClick(host));
    windows.Leave();

    batch.Enter();
    const testing::BatchOutcome outcome =
        testing::RunBatch(std::string("--quiet --ship ship.txt ") + o.arguments +
                          " Trials/runS1.txt Trials/runS2.txt");
    batch.Leave();
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.output, "");
    const auto expected = windows.Results();
    const auto actual = batch.Results();
    EXPECT_GE(expected.size(), 5u);
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOption, BatchRunner,
    ::testing::Values(
        Options{"CompassUtm", "--coordinates utm", 1, 1, 0, 1, "0"},
        Options{"ExtraFilesAndCollision", "--coordinates utm --extra-files yes --collision yes", 0,
                1, 0, 0, "0"},
        Options{"TwoPositionsUtm", "--heading positions --coordinates=utm --north-orientation 7", 1,
                0, 0, 1, "7"},
        Options{"NorthOrientationWraps", "--coordinates utm --north-orientation -70000", 1, 1, 0, 1,
                "-70000"}),
    [](const ::testing::TestParamInfo<Options> &info) { return std::string(info.param.name); });

TEST(BatchRunnerArguments, ExitStatusAndMessages) {
    StudyFolder study;
    WriteStudy(study);
    study.Enter();
    struct Case {
        const char *arguments;
        int status;
        const char *output; // expected to appear in the output
    };
    const Case cases[] = {
        {"--help", 0, "usage: navorel-batch"},
        {"--zoom 11", 2, "--zoom takes a whole number from 1 to 10, not '11'"},
        {"--interval 0", 2, "--interval takes a whole number from 1 to 100"},
        {"--collision maybe", 2, "--collision takes yes or no, not 'maybe'"},
        {"--heading gyro", 2, "--heading takes compass or positions"},
        {"--frobnicate 1", 2, "unknown option --frobnicate"},
        {"--ship", 2, "--ship needs a value"},
        {"--plot picture.bmp --ship ship.txt", 2, "picture.bmp"},
        // Without a ship file the run has no contour and is refused.
        {"--coordinates utm Trials/runS1.txt", 1,
         "No ship file was chosen: 0 contour points, at least 2"},
        {"--ship ship.txt --north-orientation 1.5", 1, "'1.5' is not a valid integer value."},
        {"--ship ship.txt --coordinates utm Trials/runS1.txt", 0,
         "Finished with manoeuvring area calculation..."},
    };
    for (const Case &c : cases) {
        const testing::BatchOutcome outcome = testing::RunBatch(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.output), std::string::npos) << c.arguments << "\n"
                                                                    << outcome.output;
    }
}

#ifdef NAVOREL_OUTPUT_MODULE
// A copy of navorel-batch with no output module beside it nor in ../lib/navorel: a run
// that asks for a picture is refused before anything is computed, with a message naming
// the module as sought and the loader's reason, and the earlier Results stay as they were.
TEST(BatchRunnerArguments, WithoutItsOutputModuleRefusesAPictureBeforeTheRun) {
    StudyFolder study;
    WriteStudy(study);
    study.Write("Results/nazwy.txt", "an earlier run\r\n");
    std::filesystem::create_directory(study / "bin");
    const std::string program = study / "bin/navorel-batch";
    std::filesystem::copy_file(NAVOREL_BATCH, program);
    const auto before = study.Results();
    study.Enter();
    const testing::BatchOutcome outcome = testing::RunBatch(
        "--quiet --ship ship.txt --coordinates utm --plot plot.png Trials/runS1.txt", program);
    study.Leave();
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    const std::string missing =
        study / "bin/" NAVOREL_OUTPUT_MODULE ": cannot open shared object file";
    EXPECT_NE(outcome.output.find("need the output module " NAVOREL_OUTPUT_MODULE),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find(missing), std::string::npos) << outcome.output;
    EXPECT_EQ(study.Results(), before);
    EXPECT_FALSE(study.Exists("plot.png"));
}
#endif

} // namespace
} // namespace navorel
