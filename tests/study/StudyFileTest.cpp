// Study files read into scenarios ready for the batch runner, and every refusal named with
// the file, the line and the key before anything runs.

#include "study/StudyFile.h"
#include "study/ScenarioRuns.h"

#include "StudyFolder.h"

#include <gtest/gtest.h>

namespace navorel {
namespace {

using testing::StudyFolder;

// Puts study files through ReadStudyFile and compares the plan, the command line that
// ScenarioArguments makes of it, or the refusal with the text expected. The fixture's folder must
// hold the ship file and the trials before a study is read, since the reader looks for them on
// disk. Read overwrites study.toml on every call, so one test can put many texts through the same
// folder. Line numbers in the expected messages are counted from the start of each text, so a line
// added to a shared text moves them. The suites at the end need no folder and hand their values
// straight to ScenarioArguments and ShareProcessors.
class StudyFileTest : public ::testing::Test {
  protected:
    // Runs before each test on a new folder, since GoogleTest builds a new fixture object for
    // every test. The files hold only a word, which is enough for tests that never run a scenario.
    void SetUp() override {
        study.Write("ship.txt", "ship\n");
        // The names carry the edge cases: A1 beside A10 for the sort order, a leading dash that
        // could pass for an option, and a second ship.txt in Other for the scenario that has its
        // own study folder. Trials has no ship.txt, and one refusal relies on that.
        for (const char *trial : {"Trials/B2.txt", "Trials/A1.txt", "Trials/A10.txt",
                                  "Trials/-dash.txt", "Other/C1.txt", "Other/ship.txt"})
            study.Write(trial, "trial\n");
    }

    // Gives back the reader's own result, so a caller can expect either success or refusal. The
    // reader gets the full path, which is why every expected error begins with the folder's path
    // and not with a bare study.toml.
    bool Read(const std::string &text, TStudyPlan &plan, std::string &error) {
        study.Write("study.toml", text);
        return ReadStudyFile(study / "study.toml", plan, error);
    }

    // Joining it with / gives a path as text, and / binds tighter than +, so study / "study.toml:"
    // + message is the joined path followed by the message.
    StudyFolder study;
};

// The two scenarios differ in where each value comes from: flood takes the shared options as they
// are, ebb overrides some and has its own folders, threads and picture. The patterns of flood
// match A1 and A10 but not -dash; A1.txt sorts before A10.txt because the byte of "." is below
// that of "0".
TEST_F(StudyFileTest, ScenariosTakeSharedAndOwnOptionsAndTheirTrialsInByteOrder) {
    TStudyPlan plan;
    std::string error;
    ASSERT_TRUE(Read(R"(jobs = 2
[options]
ship = "ship.txt"
coordinates = "utm"
collision = true
station-stats = true
coverage = 0.9
[[scenario]]
name = "flood"
trials = ["Trials/A*.txt", "Trials/B2.txt"]
[[scenario]]
name = "ebb"
study = "Other"
results = "Out/ebb"
collision = false
station-stats = false
trials = "C?.txt"
threads = 3
plot = "ebb.png"
)",
                     plan, error))
        << error;
    EXPECT_EQ(plan.Jobs, 2);
    ASSERT_EQ(plan.Scenarios.size(), 2u);
    const TStudyScenario &flood = plan.Scenarios[0];
    EXPECT_EQ(flood.Name, "flood");
    EXPECT_EQ(flood.Line, 8);
    EXPECT_EQ(flood.StudyDir, study.Path());
    // No results key was given, so the folder is made from the scenario's name. It stays relative
    // to the study folder, unlike StudyDir, which is a full path.
    EXPECT_EQ(flood.ResultsDir, "Results/flood");
    // Sorted by byte, not by number: A10 before A1's neighbour B2, after A1.
    EXPECT_EQ(flood.Trials,
              (std::vector<std::string>{"Trials/A1.txt", "Trials/A10.txt", "Trials/B2.txt"}));
    // The 4 is the thread count offered to a scenario that names none, and it goes before the
    // options, which follow in alphabetical order with the trials last. Coverage is written with
    // 17 significant digits so that the double survives the trip through text: 0.9 becomes
    // 0.90000000000000002.
    EXPECT_EQ(ScenarioArguments(flood, 4, {}),
              (std::vector<std::string>{"--study", study.Path(), "--results", "Results/flood",
                                        "--quiet", "--threads", "4", "--collision", "yes",
                                        "--coordinates", "utm", "--coverage", "0.90000000000000002",
                                        "--ship", "ship.txt", "--station-stats", "Trials/A1.txt",
                                        "Trials/A10.txt", "Trials/B2.txt"}));
    // Its own study folder, where the shared ship file is looked for too; its own options
    // over the shared ones; a flag set false is left out.
    const TStudyScenario &ebb = plan.Scenarios[1];
    // The pattern "C?.txt" was therefore matched inside Other, and the trial is passed on as
    // C1.txt, relative to that folder.
    EXPECT_EQ(ebb.StudyDir, study / "Other");
    EXPECT_TRUE(ebb.ThreadsGiven);
    // The scenario's own threads = 3 wins over the 4 offered, and --threads then stands among the
    // sorted options instead of before them. Extra arguments such as --check go between the
    // options and the trials. A false collision is still passed, as "no", because that option
    // takes a value; station-stats is a bare flag and can only be left out.
    EXPECT_EQ(ScenarioArguments(ebb, 4, {"--check"}),
              (std::vector<std::string>{
                  "--study", study / "Other", "--results", "Out/ebb", "--quiet", "--collision",
                  "no", "--coordinates", "utm", "--coverage", "0.90000000000000002", "--plot",
                  "ebb.png", "--ship", "ship.txt", "--threads", "3", "--check", "C1.txt"}));
    // The default table lies under the study file's own folder, even though ebb runs in Other.
    EXPECT_EQ(plan.Comparison.Table, study / "Results/comparison.csv");
}

TEST_F(StudyFileTest, ATrialNamedLikeAnOptionIsPassedAsAPath) {
    TStudyPlan plan;
    std::string error;
    ASSERT_TRUE(Read("[[scenario]]\nname = \"a\"\ntrials = [\"Trials/-*\"]\n", plan, error))
        << error;
    ASSERT_EQ(plan.Scenarios[0].Trials, std::vector<std::string>{"Trials/-dash.txt"});
    EXPECT_EQ(ScenarioArguments(plan.Scenarios[0], 1, {}).back(), "Trials/-dash.txt");
    // Filled by hand, as -x.txt is not among the fixture's files and a study file naming it would
    // be refused as a missing trial.
    TStudyScenario dash;
    dash.Trials = {"-x.txt"};
    EXPECT_EQ(ScenarioArguments(dash, 1, {}).back(), "./-x.txt");
}

// Feature roles pass on as one --feature-role FILE=ROLE each, a scenario's after the
// shared ones (the batch runner takes the last for a file).
TEST_F(StudyFileTest, FeatureRolesArePassedOnSharedFirst) {
    TStudyPlan plan;
    std::string error;
    // The file names need quotes because a TOML bare key cannot hold a slash, and an unquoted dot
    // would split the key. The raw string keeps both backslashes of chart\\quay.txt, which TOML
    // then reads as one. The table [scenario.feature-role] belongs to the latest [[scenario]], so
    // only b gets the extra role.
    ASSERT_TRUE(Read(R"([options]
clearances = true
feature-role = { "chart/lead.txt" = "obstacle", "chart\\quay.txt" = "off" }
[[scenario]]
name = "a"
trials = "Trials/A1.txt"
[[scenario]]
name = "b"
trials = "Trials/A1.txt"
[scenario.feature-role]
"chart/lead.txt" = "line"
)",
                     plan, error))
        << error;
    ASSERT_EQ(plan.Scenarios.size(), 2u);
    const std::vector<std::string> shared = {"--clearances", "--feature-role",
                                             "chart/lead.txt=obstacle", "--feature-role",
                                             "chart\\quay.txt=off"};
    // Arguments holds just the options taken from the study file; the folders, --quiet and the
    // trials are added later by ScenarioArguments.
    EXPECT_EQ(plan.Scenarios[0].Arguments, shared);
    // Unlike an ordinary option, a role of the scenario's own does not replace the shared one.
    // Both stay in the list for chart/lead.txt, obstacle first and line second, so b depends on
    // the order to end up with line.
    std::vector<std::string> own = shared;
    own.insert(own.end(), {"--feature-role", "chart/lead.txt=line"});
    EXPECT_EQ(plan.Scenarios[1].Arguments, own);
}

TEST_F(StudyFileTest, EveryRefusalNamesTheFileLineAndKey) {
    const std::string scenario = "[[scenario]]\nname = \"a\"\ntrials = [\"Trials/A1.txt\"]\n";
    struct Case {
        const char *description;
        std::string text;
        std::string message; // after "study.toml:"
    };
    const Case cases[] = {
        {"an unknown key at the top", "title = \"x\"\n" + scenario, "1: title: unknown key"},
        {"an unknown option", "[options]\nships = \"ship.txt\"\n" + scenario,
         "2: options.ships: unknown key"},
        {"an unknown key of a scenario", scenario + "tirals = []\n",
         "4: scenario a.tirals: unknown key"},
        {"a scenario without trials", "\n[[scenario]]\nname = \"a\"\n",
         "2: scenario a: a scenario without trials"},
        {"an empty list of trials", "[[scenario]]\nname = \"a\"\ntrials = []\n",
         "3: scenario a: trials: a scenario without trials"},
        {"a pattern that matches nothing",
         "[[scenario]]\nname = \"a\"\ntrials = [\n  \"Trials/A1.txt\",\n  \"Trials/Z*.txt\"]\n",
         "5: scenario a: trials: the pattern \"Trials/Z*.txt\" matches no file"},
        {"a missing trial", "[[scenario]]\nname = \"a\"\ntrials = \"Trials/A2.txt\"\n",
         "3: scenario a: trials: no file \"Trials/A2.txt\""},
        {"a missing ship file", "[options]\nship = \"none.txt\"\n" + scenario,
         "2: options.ship: no file \"none.txt\""},
        {"a shared ship file missing where a scenario runs",
         "[options]\nship = \"ship.txt\"\n[[scenario]]\nname = \"a\"\nstudy = \"Trials\"\n"
         "trials = \"A1.txt\"\n",
         "2: options.ship (for scenario a): no file \"ship.txt\""},
        {"a ship file that is a folder", "[options]\nship = \"Trials\"\n" + scenario,
         "2: options.ship: \"Trials\" is not a regular file"},
        {"a yes/no option given as text", "[options]\ncollision = \"yes\"\n" + scenario,
         "2: options.collision: takes true or false"},
        {"a choice that is not offered", "[options]\nheading = \"gyro\"\n" + scenario,
         "2: options.heading: takes one of compass positions, not \"gyro\""},
        {"a proportion out of range", "[options]\ncoverage = 1.5\n" + scenario,
         "2: options.coverage: takes a proportion between 0 and 1"},
        {"a zoom out of range", scenario + "zoom = 11\n",
         "4: scenario a.zoom: takes a whole number from 1 to 10, not 11"},
        {"an output file shared by every scenario", "[options]\nplot = \"p.png\"\n" + scenario,
         "2: options.plot: every scenario would write the same file"},
        {"two scenarios of one name", scenario + scenario,
         "5: scenario.name: a second scenario named \"a\""},
        {"a name that cannot name a folder",
         "[[scenario]]\nname = \"../up\"\ntrials = \"Trials/A1.txt\"\n",
         "2: scenario.name: \"../up\" cannot name a folder"},
        {"two scenarios writing into one folder",
         scenario + "results = \"R\"\n[[scenario]]\nname = \"b\"\ntrials = \"Trials/A1.txt\"\n"
                    "results = \"R/\"\n",
         "8: scenario b: results: a second scenario writing into"},
        // A result folder at a name that a result folder keeps for its own folders would be
        // removed or moved by the run of the folder that holds it.
        {"a result folder inside another's earlier files", scenario + "results = \"R/a/earlier\"\n",
         "4: scenario a: results: R/a/earlier: earlier is the name of a result folder's own"},
        {"a result folder inside a staging folder", scenario + "results = \"R/.staging/x/\"\n",
         "4: scenario a: results: R/.staging/x/: .staging is the name"},
        {"a scenario named as the earlier files' folder",
         "[[scenario]]\nname = \"earlier\"\ntrials = \"Trials/A1.txt\"\n",
         "2: scenario earlier: results: Results/earlier: earlier is the name"},
        {"a result folder inside another scenario's",
         scenario + "results = \"R\"\n[[scenario]]\nname = \"b\"\ntrials = \"Trials/A1.txt\"\n"
                    "results = \"R/b\"\n",
         "8: scenario b: results: " + study / "R/b" + " and the result folder " + study / "R" +
             " of scenario a lie one inside the other"},
        {"a result folder around another scenario's",
         scenario + "results = \"R/a/./\"\n[[scenario]]\nname = \"b\"\ntrials = "
                    "\"Trials/A1.txt\"\nresults = \"R/x/../\"\n",
         "8: scenario b: results: " + study / "R" + " and the result folder " + study / "R/a" +
             " of scenario a lie one inside the other"},
        {"a study without scenarios", "[options]\n", " scenario: the study has no scenario"},
        {"nine scenarios",
         [&] {
             std::string text;
             for (char c = 'a'; c <= 'i'; ++c)
                 text += "[[scenario]]\nname = \"" + std::string(1, c) +
                         "\"\ntrials = \"Trials/A1.txt\"\n";
             return text;
         }(),
         "25: scenario: 9 scenarios, at most 8"},
        {"a TOML syntax error", "[[scenario]]\nname = \"a\n", "2: "},
        {"a proportion of 1", "[options]\nconfidence = 1.0\n" + scenario,
         "2: options.confidence: takes a proportion between 0 and 1"},
        {"a proportion of 0", "[options]\ncoverage = 0\n" + scenario,
         "2: options.coverage: takes a proportion between 0 and 1"},
        {"no threads", scenario + "threads = 0\n",
         "4: scenario a.threads: takes a whole number from 1 to 1024, not 0"},
        {"more threads than a run takes", scenario + "threads = 1025\n",
         "4: scenario a.threads: takes a whole number from 1 to 1024, not 1025"},
        {"an interval beyond its range", scenario + "interval = 101\n",
         "4: scenario a.interval: takes a whole number from 1 to 100, not 101"},
        {"a zoom of 0", scenario + "zoom = 0\n",
         "4: scenario a.zoom: takes a whole number from 1 to 10, not 0"},
        {"more jobs than the limit", "jobs = 65\n" + scenario,
         "1: jobs: takes a whole number from 1 to 64"},
        {"no jobs", "jobs = 0\n" + scenario, "1: jobs: takes a whole number from 1 to 64"},
        {"a scenario name of 65 characters",
         "[[scenario]]\nname = \"" + std::string(65, 'a') + "\"\ntrials = \"Trials/A1.txt\"\n",
         "2: scenario.name: \"" + std::string(65, 'a') + "\" cannot name a folder"},
        {"a comparison zone that is no zone", scenario + "[comparison]\nutm-zone = \"61N\"\n",
         "5: comparison.utm-zone: takes a zone such as 33N or 33S, not \"61N\""},
        {"a comparison report that is no PDF", scenario + "[comparison]\nreport = \"r.png\"\n",
         "5: comparison.report: names a .pdf file"},
        {"options that are no table", "options = 3\n" + scenario,
         "1: options: is a table: [options]"},
        {"a zoom that is no whole number", scenario + "zoom = 2.5\n",
         "4: scenario a.zoom: takes a whole number"},
        {"a role for an empty file name",
         "[options]\nfeature-role = { \"\" = \"line\" }\n" + scenario,
         "2: options.feature-role: a role for an empty file name"},
        {"a study folder that does not exist", "study = \"nowhere\"\n" + scenario,
         "1: study: no folder " + study / "nowhere"},
        {"a scenario named ..", "[[scenario]]\nname = \"..\"\ntrials = \"Trials/A1.txt\"\n",
         "2: scenario.name: \"..\" cannot name a folder"},
        {"a scenario named .", "[[scenario]]\nname = \".\"\ntrials = \"Trials/A1.txt\"\n",
         "2: scenario.name: \".\" cannot name a folder"},
        {"a scenario name with a slash",
         "[[scenario]]\nname = \"a/b\"\ntrials = \"Trials/A1.txt\"\n",
         "2: scenario.name: \"a/b\" cannot name a folder"},
        // The table is a CSV file: a name of another kind is most likely a file of the study.
        {"a comparison table that is no CSV file",
         scenario + "[comparison]\ntable = \"ship.txt\"\n",
         "5: comparison.table: names a .csv file"},
        {"a comparison picture of no known format", scenario + "[comparison]\nplot = \"c.jpg\"\n",
         "5: comparison.plot: names a .png, .svg or .pdf file"},
        {"a comparison GIS file without its zone", scenario + "[comparison]\ngis = \"c.gpkg\"\n",
         "5: comparison.gis: needs the grid's zone"},
        {"a role that is no role",
         "[options]\nfeature-role = { \"a.txt\" = \"buoy\" }\n" + scenario,
         "2: options.feature-role.a.txt: takes one of obstacle line off, not \"buoy\""},
        {"roles not as a table", scenario + "feature-role = \"a.txt=line\"\n",
         "4: scenario a.feature-role: takes a table of point files and roles"},
        {"an unknown key of the comparison", scenario + "[comparison]\npicture = \"c.png\"\n",
         "5: comparison.picture: unknown key"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        // New for each case, so a message left by the case before cannot satisfy the check.
        TStudyPlan plan;
        std::string error;
        EXPECT_FALSE(Read(c.text, plan, error));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the error begins with the expected text. The cases may therefore stop early, as the TOML
        // syntax error does after its line number, where the rest is not pinned down.
        EXPECT_EQ(error.rfind(study / "study.toml:" + c.message, 0), 0u) << error;
    }
    // A file that cannot be found has no line to blame, so the message is the path and the reason
    // alone, compared here in full.
    TStudyPlan plan;
    std::string error;
    EXPECT_FALSE(ReadStudyFile(study / "missing.toml", plan, error));
    EXPECT_EQ(error, study / "missing.toml: no such file");
}

// The files the study writes of its own, held against every file its scenarios read (by
// device and inode) and against each other before any scenario runs; the comparison's
// files outside the scenarios' result folders, whose files it reads.
TEST_F(StudyFileTest, ItsOwnOutputsNeverReplaceAnInput) {
    // A ship file with a .csv name, because a table named ship.txt would already be refused for
    // its ending and never reach the check against the inputs.
    study.Write("hull.csv", "ship\n");
    // The configuration names the point file with a backslash while the file on disk lies under
    // chart/. The check has to bring the two together to see that the table would replace it.
    study.Write("viewer_Rirar10.cfg", "Study\r\n\r\n\r\n\r\n0 400 0\r\n\r\n\r\n\r\n1\r\n\r\n"
                                      "0 200 10 10 10\r\n\r\n\r\n\r\n\r\n\r\n"
                                      "1\r\nchart\\edge_summary.csv 2 2\r\n");
    // The name ends in _summary.csv on purpose: a table called chart/edge.csv brings a second
    // file, chart/edge_summary.csv, so this input can be hit by the table itself or by its
    // summary.
    study.Write("chart/edge_summary.csv", "0 40\r\n200 40\r\n");
    const std::string two = "[options]\nship = \"hull.csv\"\n[[scenario]]\nname = \"a\"\n"
                            "trials = \"Trials/A1.txt\"\n[[scenario]]\nname = \"b\"\n"
                            "trials = \"Trials/B2.txt\"\n";
    struct Case {
        const char *description;
        std::string text, message; // the message after "study.toml:"
    };
    const Case cases[] = {
        {"the table over the ship file", two + "[comparison]\ntable = \"hull.csv\"\n",
         "9: " + study / "hull.csv" + ": would be written over the ship file of scenario a"},
        {"the table over a chart feature file",
         two + "[comparison]\ntable = \"chart/edge_summary.csv\"\n",
         "9: " + study / "chart/edge_summary.csv" +
             ": would be written over a chart feature file of scenario a"},
        {"the table's summary over a chart feature file",
         two + "[comparison]\ntable = \"chart/edge.csv\"\n",
         "9: " + study / "chart/edge_summary.csv" +
             ": would be written over a chart feature file of scenario a"},
        {"the table in a scenario's result folder",
         two + "[comparison]\ntable = \"Results/b/pasy.csv\"\n",
         "9: " + study / "Results/b/pasy.csv" + ": lies in the result folder of scenario b"},
        {"a scenario's picture where the comparison's goes",
         two + "plot = \"c.png\"\n[comparison]\nplot = \"c.png\"\n",
         "10: " + study / "c.png" + ": would be written over " + study / "c.png" +
             ", also written"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        TStudyPlan plan;
        std::string error;
        EXPECT_FALSE(Read(c.text, plan, error));
        EXPECT_EQ(error.rfind(study / "study.toml:" + c.message, 0), 0u) << error;
    }
    // Without a second scenario there is no comparison, and its default table may lie
    // where a scenario writes.
    TStudyPlan plan;
    std::string error;
    EXPECT_TRUE(
        Read("results = \".\"\n[[scenario]]\nname = \"Results\"\ntrials = \"Trials/A1.txt\"\n",
             plan, error))
        << error;
}

// A shared ship file is looked for only where each scenario runs: one that lies in the
// scenario's own study folder alone is taken.
TEST_F(StudyFileTest, ASharedShipFileIsLookedForWhereTheScenarioRuns) {
    // C1.txt exists in Other but not in the study's top folder, so a check made against the top
    // folder would refuse this study. The refusal table holds the reverse case, a ship.txt that
    // lies at the top and is missing where the scenario runs.
    TStudyPlan plan;
    std::string error;
    ASSERT_TRUE(Read(
        "jobs = 1\n[options]\nship = \"C1.txt\"\n[[scenario]]\nname = \"a\"\nstudy = \"Other\"\n"
        "trials = \"C1.txt\"\n",
        plan, error))
        << error;
    // The name stays as it was written and is not turned into Other/C1.txt, since the run gets its
    // folder through --study.
    EXPECT_EQ(plan.Scenarios[0].Arguments, (std::vector<std::string>{"--ship", "C1.txt"}));
    EXPECT_EQ(plan.Jobs, 1);
    // A number of another kind is refused as such, whatever value it holds.
    EXPECT_FALSE(
        Read("[[scenario]]\nname = \"a\"\ntrials = \"Trials/A1.txt\"\nzoom = 2.5\n", plan, error));
    // Compared in full, because a check of the beginning would also accept the out-of-range
    // message, which goes on with "from 1 to 10".
    EXPECT_EQ(error, study / "study.toml:4: scenario a.zoom: takes a whole number");
}

// Values at the ends of their ranges are taken: 1 and 1024 threads, zooms of 1 and 10,
// intervals of 1 and 100, 64 jobs, eight scenarios, a name of 64 characters, names and result
// folders with a dot that are not reserved.
TEST_F(StudyFileTest, ValuesAtTheEndsOfTheirRangesAreTaken) {
    // The shared zoom and interval are at their lower ends. The first scenario overrides both with
    // the upper ends, so one text covers the two sides.
    std::string text = "jobs = 64\n[options]\nzoom = 1\ninterval = 1\ncoverage = 0.999\n";
    // Eight scenarios are the most a study may have. The second name is 59 letters and the five
    // characters of "-0_Z9", 64 in all, and also shows a dash, an underscore, a capital and digits
    // being taken. The others, v1.2 to v8.2, have a dot inside.
    for (int i = 1; i <= 8; ++i)
        text += "[[scenario]]\nname = \"" +
                (i == 2 ? std::string(59, 'x') + "-0_Z9" : "v" + std::to_string(i) + ".2") +
                "\"\ntrials = \"Trials/A1.txt\"\n" +
                (i == 1 ? "zoom = 10\ninterval = 100\nthreads = 1024\n" : "");
    // Added after the loop, so these keys belong to the eighth scenario. The folder names only
    // begin like the reserved earlier and .staging; a check by prefix would wrongly refuse them.
    text += "threads = 1\nresults = \"R/earlier.2/.staging-old\"\n";
    TStudyPlan plan;
    std::string error;
    ASSERT_TRUE(Read(text, plan, error)) << error;
    EXPECT_EQ(plan.Jobs, 64);
    ASSERT_EQ(plan.Scenarios.size(), 8u);
    EXPECT_EQ(plan.Scenarios[0].Name, "v1.2");
    EXPECT_EQ(plan.Scenarios[0].ResultsDir, "Results/v1.2");
    EXPECT_EQ(plan.Scenarios[1].Name, std::string(59, 'x') + "-0_Z9");
    // The shared zoom and interval of 1 are gone and not merely followed by the scenario's values,
    // as happens with feature roles. Coverage reads 0.999 here because its 17 digits end in zeros,
    // which are dropped.
    EXPECT_EQ(plan.Scenarios[0].Arguments,
              (std::vector<std::string>{"--coverage", "0.999", "--interval", "100", "--threads",
                                        "1024", "--zoom", "10"}));
    EXPECT_EQ(plan.Scenarios[7].ResultsDir, "R/earlier.2/.staging-old");
    // One thread asked for in the study file is still a request and must be told apart from no
    // threads key at all.
    EXPECT_TRUE(plan.Scenarios[7].ThreadsGiven);
    EXPECT_EQ(plan.Scenarios[7].Arguments,
              (std::vector<std::string>{"--coverage", "0.999", "--interval", "1", "--threads", "1",
                                        "--zoom", "1"}));
}

// A study that shares its processors out one thread to each scenario says so: --threads 1
// is passed on, not left to the run, which would take every processor.
TEST(ScenarioArgumentsTest, OneThreadEachIsPassedOn) {
    // Names no threads of its own, so the count handed to ScenarioArguments decides whether
    // --threads appears.
    TStudyScenario scenario;
    scenario.StudyDir = "/s";
    scenario.ResultsDir = "R";
    scenario.Trials = {"t.txt"};
    EXPECT_EQ(ScenarioArguments(scenario, 1, {}),
              (std::vector<std::string>{"--study", "/s", "--results", "R", "--quiet", "--threads",
                                        "1", "t.txt"}));
    // A count of 0 means that no share was worked out, and --threads is left out altogether.
    EXPECT_EQ(ScenarioArguments(scenario, 0, {}),
              (std::vector<std::string>{"--study", "/s", "--results", "R", "--quiet", "t.txt"}));
}

TEST(ShareProcessorsTest, EveryProcessorBusyNoneShared) {
    struct Case {
        std::size_t scenarios;
        // Processors and jobs go in, with jobs = 0 for a study that sets none; atOnce and threads
        // are the results expected.
        int processors, jobs, atOnce, threads;
    };
    // With no jobs set, the number at once is the smaller of scenarios and processors: 20
    // scenarios on 4 processors run 4 at once. A jobs value replaces the processors in that choice
    // but cannot exceed the scenarios, so 5 jobs for 2 scenarios give 2. Threads are the
    // processors divided by that number, rounded down: 15 / 2 = 7 and 15 / 8 = 1.
    const Case cases[] = {
        {2, 15, 0, 2, 7},  {8, 15, 0, 8, 1}, {20, 4, 0, 4, 1},
        {3, 15, 1, 1, 15}, {1, 1, 0, 1, 1},  {2, 15, 5, 2, 7},
    };
    for (const Case &c : cases) {
        // No case expects 0, so a result that ShareProcessors failed to set would show.
        int atOnce = 0, threads = 0;
        ShareProcessors(c.scenarios, c.processors, c.jobs, atOnce, threads);
        EXPECT_EQ(atOnce, c.atOnce) << c.scenarios << " on " << c.processors;
        EXPECT_EQ(threads, c.threads) << c.scenarios << " on " << c.processors;
    }
}

} // namespace
} // namespace navorel
