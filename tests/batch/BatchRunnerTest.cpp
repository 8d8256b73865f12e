// navorel-batch against the same run driven through the test host: the same Results,
// byte for byte, for every option and without trials; its exit status, its messages and
// its progress on a terminal and elsewhere.

#include "BatchProcess.h"
#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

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
    bool trials; // the two trials, or none: the trial dialog cancelled at the first START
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
    if (o.trials)
        host.Trials = {true, {windows / "Trials/runS1.txt", windows / "Trials/runS2.txt"}};
    windows.Enter();
    ASSERT_NO_THROW(StartClick(host));
    windows.Leave();

    batch.Enter();
    const testing::BatchOutcome outcome =
        testing::RunBatch(std::string("--quiet --ship ship.txt ") + o.arguments +
                          (o.trials ? " Trials/runS1.txt Trials/runS2.txt" : ""));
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
        Options{"CompassUtm", "--coordinates utm", 1, 1, 0, 1, "0", true},
        Options{"ExtraFilesAndCollision", "--coordinates utm --extra-files yes --collision yes", 0,
                1, 0, 0, "0", true},
        Options{"TwoPositionsUtm", "--heading positions --coordinates=utm --north-orientation 7", 1,
                0, 0, 1, "7", true},
        Options{"NorthOrientationWraps", "--coordinates utm --north-orientation -70000", 1, 1, 0, 1,
                "-70000", true},
        Options{"NoTrials", "--coordinates utm --extra-files yes --collision yes", 0, 1, 0, 0, "0",
                false}),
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

// No TRIAL is a trial dialog cancelled at the first START: the run completes with no
// passages. It writes the trial list, the ship's contour and a boundary row for every
// station, whose points all lie on the station itself, since no hull reached out from it.
TEST(BatchRunnerArguments, WithoutTrialsRunsWithNoPassages) {
    StudyFolder study;
    WriteStudy(study);
    study.Enter();
    const testing::BatchOutcome outcome = testing::RunBatch("--ship ship.txt --coordinates utm");
    study.Leave();
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("Finished with manoeuvring area calculation..."),
              std::string::npos)
        << outcome.output;
    EXPECT_EQ(outcome.output.find("Trial:"), std::string::npos) << outcome.output;
    const auto results = study.Results();
    std::vector<std::string> names;
    for (const auto &file : results)
        names.push_back(file.first);
    EXPECT_EQ(names, (std::vector<std::string>{"nazwy.txt", "pasy.txt", "wod_zag.txt"}));
    EXPECT_EQ(study.Read("Results/nazwy.txt"), "ship.txt\r\n0\r\n");
    // 20 stations of 10 m on the first axis (201 m long), 28 of 5 m on the second.
    std::istringstream boundary(study.Read("Results/pasy.txt"));
    std::string row;
    std::getline(boundary, row);
    int rows = 0;
    for (; std::getline(boundary, row); ++rows) {
        std::istringstream numbers(row);
        std::vector<std::string> points;
        for (std::string x, y; numbers >> x >> y;)
            points.push_back(x + " " + y);
        EXPECT_EQ(points, std::vector<std::string>(6, points.empty() ? "" : points.front()))
            << "row " << rows + 1 << ": " << row;
        if (rows == 0 && !points.empty()) {
            EXPECT_EQ(points.front(), "9.95 1.00") << "the first station of axis 1";
        }
    }
    EXPECT_EQ(rows, 48);
}

// The record counter on standard error: on a terminal a bar redrawn in place through the
// passages of every axis and erased at the end; elsewhere each passage's last count once,
// on a line of its own; with --quiet nothing at all.
TEST(BatchRunnerProgress, BarOnlyOnATerminal) {
    StudyFolder study;
    WriteStudy(study);
    study.Enter();
    const std::string run = "--ship ship.txt --coordinates utm Trials/runS1.txt Trials/runS2.txt";
    // The first bar of the run, empty, at whatever count the first passage has reached.
    const std::regex firstBar(
        R"(\[\.{30}\] axis 1/2, Passage computed: runS1\.txt, Lines calculated: [0-9]+)");
    // Axis 2 starts after two of the four passages of the two axes: half the bar.
    const std::string halfBar =
        "[###############...............] axis 2/2, Passage computed: runS1.txt, "
        "Lines calculated: 30";
    const std::string passageLine = "\n  Passage computed: runS2.txt, Lines calculated: 30";
    const std::string erase = "\r\033[K";
    struct Case {
        const char *name;
        bool terminal, quiet;
    };
    const Case cases[] = {
        {"terminal", true, false},
        {"terminal, quiet", true, true},
        {"pipe", false, false},
    };
    for (const Case &c : cases) {
        const std::string arguments = (c.quiet ? "--quiet " : "") + run;
        const testing::BatchOutcome outcome =
            c.terminal ? testing::RunBatchOnTerminal(arguments) : testing::RunBatch(arguments);
        const std::string &out = outcome.output;
        EXPECT_EQ(outcome.status, 0) << c.name << "\n" << out;
        if (c.quiet) {
            EXPECT_EQ(out, "") << c.name;
            continue;
        }
        EXPECT_NE(out.find("Finished with manoeuvring area calculation..."), std::string::npos)
            << c.name << "\n"
            << out;
        const bool bar = c.terminal;
        EXPECT_EQ(std::regex_search(out, firstBar), bar) << c.name << "\n" << out;
        EXPECT_EQ(out.find(halfBar) != std::string::npos, bar) << c.name << "\n" << out;
        EXPECT_EQ(out.find(erase) != std::string::npos, bar) << c.name << "\n" << out;
        EXPECT_EQ(out.find(passageLine) != std::string::npos, !bar) << c.name << "\n" << out;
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
