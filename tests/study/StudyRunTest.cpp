// navorel-study on a copy of the bundled example: each scenario's Results are those of
// navorel-batch run by hand with the same options and trials, and a refused study runs
// nothing.

#include "BatchProcess.h"
#include "StudyFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace navorel {
namespace {

namespace fs = std::filesystem;
using testing::RunBatch;
using testing::StudyFolder;

// Every file under folder with its content, but the run manifest, which names its time
// and its folders.
std::map<std::string, std::string> FilesUnder(const std::string &folder) {
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "run.json") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files[fs::relative(entry.path(), folder).string()] = text.str();
        }
    return files;
}

class StudyRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The example's inputs, without results of an earlier run there.
        for (StudyFolder *f : {&bySteps, &byHand}) {
            fs::copy(NAVOREL_EXAMPLE, f->Path(), fs::copy_options::recursive);
            fs::remove_all(f->Path() + "/Results");
        }
        bySteps.Write("two.toml", R"([options]
ship = "ship_200x30.txt"
coordinates = "utm"
collision = true
extra-files = true
[[scenario]]
name = "first"
trials = ["Trials/Run0[1-2].txt"]
station-stats = true
[[scenario]]
name = "second"
results = "Elsewhere/second"
trials = ["Trials/Run08.txt", "Trials/Run0[67].txt"]
north-orientation = 2
)");
    }

    StudyFolder bySteps, byHand;
};

TEST_F(StudyRunTest, EachScenarioWritesWhatTheBatchRunnerWritesByHand) {
    const auto study = RunBatch(bySteps / "two.toml --quiet", NAVOREL_STUDY);
    ASSERT_EQ(study.status, 0) << study.output;

    const std::string common = "--study " + byHand.Path() +
                               " --quiet --ship ship_200x30.txt --coordinates utm "
                               "--collision yes --extra-files yes ";
    ASSERT_EQ(
        RunBatch(common + "--results R1 --station-stats Trials/Run01.txt Trials/Run02.txt").status,
        0);
    ASSERT_EQ(RunBatch(common + "--results R2 --north-orientation 2 Trials/Run08.txt "
                                "Trials/Run06.txt Trials/Run07.txt")
                  .status,
              0);
    const auto first = FilesUnder(bySteps / "Results/first");
    EXPECT_GT(first.size(), 10u);
    EXPECT_EQ(first.count("station_statistics.csv"), 1u);
    EXPECT_EQ(first, FilesUnder(byHand / "R1"));
    EXPECT_EQ(FilesUnder(bySteps / "Elsewhere/second"), FilesUnder(byHand / "R2"));
    // The comparison of the two, beside the default result folders.
    EXPECT_NE(bySteps.Read("Results/comparison.csv").find("\r\n1,1,"), std::string::npos);
    EXPECT_TRUE(bySteps.Exists("Results/comparison_summary.csv"));
}

// The processors given by NAVOREL_THREADS are a whole number: "3" shares three, a number
// followed by letters ("14abc") is no count, and the machine's processors are shared.
TEST_F(StudyRunTest, TheThreadsVariableIsAWholeNumberOrNone) {
    bySteps.Write("one.toml", "[options]\nship = \"ship_200x30.txt\"\ncoordinates = \"utm\"\n"
                              "[[scenario]]\nname = \"one\"\ntrials = [\"Trials/Run01.txt\"]\n");
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    const std::pair<std::string, unsigned> cases[] = {
        {"3", 3u}, {std::to_string(machine + 2) + "abc", machine}};
    for (const auto &[value, threads] : cases) {
        SCOPED_TRACE(value);
        ::setenv("NAVOREL_THREADS", value.c_str(), 1);
        const auto run = RunBatch(bySteps / "one.toml", NAVOREL_STUDY);
        ::unsetenv("NAVOREL_THREADS");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("1 scenarios, 1 at once on " + std::to_string(threads) +
                                  " threads each"),
                  std::string::npos)
            << run.output;
    }
}

// A refusal of the batch runner's input checks in the last scenario stops the study before
// the first runs; --check runs none and writes nothing.
TEST_F(StudyRunTest, ARefusedScenarioRunsNoneAndCheckWritesNothing) {
    // Two antennas: the port file's name is the starboard file's with every S turned to P,
    // so these trials would be their own port files.
    const std::string plan = bySteps.Read("two.toml");
    bySteps.Write("two.toml", plan + "heading = \"positions\"\n");
    const auto refused = RunBatch(bySteps / "two.toml", NAVOREL_STUDY);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("two.toml:10: scenario second:"), std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("Run08.txt"), std::string::npos) << refused.output;
    EXPECT_FALSE(bySteps.Exists("Results"));
    EXPECT_FALSE(bySteps.Exists("Elsewhere"));

    bySteps.Write("two.toml", plan);
    const auto checked = RunBatch(bySteps / "two.toml --check", NAVOREL_STUDY);
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("Scenario second: 3 trials"), std::string::npos)
        << checked.output;
    EXPECT_FALSE(bySteps.Exists("Results"));
    EXPECT_FALSE(bySteps.Exists("Elsewhere"));
}

// The roles of a study file reach the scenario's clearances: the example's shoal, a type 5
// feature, measured as an obstacle, its north mole left out; a role for a file that the
// configuration does not name stops the study before any scenario runs.
TEST_F(StudyRunTest, FeatureRolesReachTheScenariosClearances) {
    bySteps.Write("roles.toml", R"([options]
ship = "ship_200x30.txt"
coordinates = "utm"
clearances = true
feature-role = { "chart/shoal.txt" = "obstacle", "chart/mole_north.txt" = "off" }
[[scenario]]
name = "roles"
trials = ["Trials/Run0[1-2].txt"]
)");
    const auto study = RunBatch(bySteps / "roles.toml --quiet", NAVOREL_STUDY);
    ASSERT_EQ(study.status, 0) << study.output;
    const std::string csv = bySteps.Read("Results/roles/clearances.csv");
    const std::string summary = bySteps.Read("Results/roles/clearance_summary.csv");
    EXPECT_NE(csv.find(",chart/shoal.txt,5,"), std::string::npos);
    EXPECT_EQ(csv.find(",chart/mole_north.txt,"), std::string::npos);
    // Every row of the shoal ends in its role and no crossings; the south mole keeps its
    // default, a line to cross.
    for (std::size_t at = csv.find(",chart/shoal.txt,"); at != std::string::npos;
         at = csv.find(",chart/shoal.txt,", at + 1))
        EXPECT_EQ(csv.substr(csv.find("\r\n", at) - 10, 10), ",obstacle,");
    const std::size_t south = csv.find(",chart/mole_south.txt,");
    ASSERT_NE(south, std::string::npos);
    EXPECT_NE(csv.substr(south, csv.find("\r\n", south) - south).find(",line,"), std::string::npos);
    EXPECT_NE(summary.find(",chart/mole_north.txt,5,0,,,,,,,off,left out,\r\n"), std::string::npos)
        << summary;

    bySteps.Write("roles.toml", bySteps.Read("roles.toml") +
                                    "feature-role = { \"chart/lead.txt\" = \"line\" }\n");
    fs::remove_all(bySteps / "Results");
    const auto refused = RunBatch(bySteps / "roles.toml", NAVOREL_STUDY);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("scenario roles:"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("no chart feature of viewer_Rirar10.cfg has the point file "
                                  "chart/lead.txt"),
              std::string::npos)
        << refused.output;
    EXPECT_FALSE(bySteps.Exists("Results/roles"));
}

} // namespace
} // namespace navorel
