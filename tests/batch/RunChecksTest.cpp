// navorel-batch on settings that cannot match the study's files: refused before anything
// is written, with a message naming the file and what to do; what is likely wrong but can
// be meant warned on standard error (also with --quiet) and refused with --strict; one
// run's files in Results with the earlier run's moved into Results/earlier/; --check; the
// command line's own errors.

#include "BatchProcess.h"
#include "StudyFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace navorel {
namespace {

using testing::FilesUnder;
using testing::RunBatch;
using testing::StudyFolder;

// One axis of 200 m along y = 10, a fairway edge beside it, a 22 m ship; two compass
// trials in UTM that sail along the axis, and a two-antenna pair (S1 and P1).
void WriteStudy(StudyFolder &study) {
    // The axis line holds the two eastings, the two northings and the station spacing: "0 200 10
    // 10 10" runs from E 0 N 10 to E 200 N 10 with a station every 10 m. The first number after a
    // chart file's name equals the count of points written to that file below.
    study.Write("viewer_Rirar10.cfg", "Checks study\r\n\r\n\r\n\r\n0 400 0\r\n\r\n\r\n\r\n1\r\n\r\n"
                                      "0 200 10 10 10\r\n\r\n\r\n\r\n\r\n\r\n"
                                      "2\r\nchart/edge.txt 2 2\r\nchart/buoys.txt 2 3\r\n");
    study.Write("chart/edge.txt", "0 40\r\n200 40\r\n");
    study.Write("chart/buoys.txt", "50 20\r\n60 20\r\n");
    // The contour spans x from -12 to 14 and y from -3 to 3, which --check reports as length 26.00
    // and beam 6.00. Its five points do not repeat the first one, so the reported count is 5.
    study.Write("ship.txt", "ship\r\nx y\r\n-12 -3\r\n10 -3\r\n14 0\r\n10 3\r\n-12 3\r\n");
    std::string run1 = "Time Heading Easting Northing\r\n", run2 = run1;
    std::string s1 = "Time Easting Northing\r\n", p1 = s1;
    for (int i = 0; i < 20; ++i) {
        const std::string t = std::to_string(i), e = std::to_string(10 * i);
        // The heading of 90 and the constant northing make run1 sail exactly along the axis; run2
        // keeps 2.5 m beside it.
        run1 += t + " 90 " + e + " 10\r\n";
        run2 += t + " 90 " + e + " 12.5\r\n";
        // Three numbers a line, one fewer than a compass record's four, which is what makes S1.txt
        // unreadable with compass headings.
        s1 += t + " " + e + " 10\r\n";
        p1 += t + " " + e + " 13\r\n";
    }
    study.Write("Trials/run1.txt", run1);
    study.Write("Trials/run2.txt", run2);
    study.Write("Trials/S1.txt", s1);
    study.Write("Trials/P1.txt", p1);
}

// Ends with a space so that further options or trial names can be appended directly. With --quiet
// the output of a refused run begins with its message, which the refusal test checks by position.
const std::string Utm = "--quiet --ship ship.txt --coordinates utm ";

struct Refusal {
    const char *name;
    // A std::string because most cases build it by joining Utm with their own arguments.
    std::string arguments;
    // Changes the valid study before the run. A plain function pointer is enough, since the
    // lambdas given here capture nothing.
    void (*spoil)(StudyFolder &);
    const char *message; // expected after "navorel-batch: "
};

// For cases where the arguments alone are at fault: the loop calls spoil without testing it, so
// the field must not be null.
void Nothing(StudyFolder &) {}

TEST(RunChecks, RefuseBeforeAnythingIsWritten) {
    const Refusal cases[] = {
        // UTM trials read as latitudes and longitudes: the eastings are the latitudes, and the
        // first beyond 90 shows it.
        {"UTM trials read as latitude and longitude", "--quiet --ship ship.txt Trials/run2.txt",
         Nothing, "Trials/run2.txt, line 12: latitude 100, longitude 12.5 read as a geographic"},
        {"a compass file named without an S in two-antenna mode",
         Utm + "--heading positions Trials/run1.txt", Nothing,
         "Trials/run1.txt: with headings from 2 positions its port file would be the file itself"},
        {"a two-antenna file read with compass headings", Utm + "Trials/S1.txt", Nothing,
         "Trials/S1.txt: no data line holds the 4 numbers of a record"},
        {"no record reaches a station", Utm + "Trials/run1.txt",
         [](StudyFolder &s) {
             s.Write("viewer_Rirar10.cfg",
                     "Far axis\r\n\r\n\r\n\r\n0 400 0\r\n\r\n\r\n\r\n1\r\n\r\n"
                     "1000 1200 500 500 10\r\n\r\n\r\n\r\n\r\n\r\n0\r\n");
         },
         "No record of any trial reaches a station of any axis: the first position of run1.txt "
         "is E 0.00, N 10.00, the axes of viewer_Rirar10.cfg lie within E 1000.00 .. 1200.00, "
         "N 500.00 .. 500.00"},
        {"a folder without its area configuration", Utm + "Trials/run1.txt",
         [](StudyFolder &s) { std::filesystem::remove(s / "viewer_Rirar10.cfg"); },
         "viewer_Rirar10.cfg: not found; run in the study folder"},
        {"grid headings with UTM trials", Utm + "--grid-headings Trials/run1.txt", Nothing,
         "--grid-headings applies to latitude and longitude trials only"},
        {"a ship file that does not exist",
         "--quiet --ship nosuch.txt --coordinates utm Trials/run1.txt", Nothing,
         "nosuch.txt: not found (the ship file)"},
        {"the fairway edge missing with the collision probability",
         Utm + "--collision yes Trials/run1.txt",
         [](StudyFolder &s) { std::filesystem::remove(s / "chart/edge.txt"); },
         "chart/edge.txt: not found; the probability of collision needs this fairway edge"},
        // Never waited on: a FIFO without a writer would hold a reader for ever.
        {"a trial that is a FIFO", Utm + "Trials/fifo.txt",
         [](StudyFolder &s) { ASSERT_EQ(::mkfifo((s / "Trials/fifo.txt").c_str(), 0600), 0); },
         "Trials/fifo.txt: the trial file cannot be opened: not a regular file"},
        // Numbers that no grid or clock holds would overflow long after the first result
        // file is written (the grid labels, the areas); refused naming the file and line.
        {"an easting of 1e300", Utm + "Trials/run1.txt",
         [](StudyFolder &s) {
             s.Write("Trials/run1.txt",
                     "Time Heading Easting Northing\r\n0 90 0 10\r\n1 90 1e300 10\r\n"
                     "2 90 20 10\r\n3 90 1e300 10\r\n");
         },
         "Trials/run1.txt, line 3: easting 1e+300 m: a grid position lies within ±1e8 m; 2 "
         "records"},
        {"a northing beyond the extended range of a double", Utm + "Trials/run1.txt",
         [](StudyFolder &s) {
             s.Write("Trials/run1.txt", "0 90 0 10\r\n1 90 10 -1e400\r\n2 90 20 10\r\n");
         },
         "Trials/run1.txt, line 2: northing -1e+400 m: a grid position lies within ±1e8 m"},
        {"a time of 1e300 s", Utm + "Trials/run1.txt",
         [](StudyFolder &s) {
             s.Write("Trials/run1.txt", "0 90 0 10\r\n1 90 10 10\r\n1e300 90 20 10\r\n");
         },
         "Trials/run1.txt, line 3: time 1e+300 s: a time lies within ±1e10 s"},
        {"a port antenna beyond the grid", Utm + "--heading positions Trials/S1.txt",
         [](StudyFolder &s) {
             s.Write("Trials/P1.txt", "t e n\r\n0 0 13\r\n1 10 13\r\n2 20 3e9\r\n");
             s.Write("Trials/S1.txt", "t e n\r\n0 0 10\r\n1 10 10\r\n2 20 10\r\n");
         },
         "Trials/P1.txt, line 4: northing 3000000000 m: a grid position lies within ±1e8 m"},
        {"a ship file that is a FIFO", "--quiet --ship fifo --coordinates utm Trials/run1.txt",
         [](StudyFolder &s) { ASSERT_EQ(::mkfifo((s / "fifo").c_str(), 0600), 0); },
         "fifo: not a regular file (a FIFO or a device) (the ship file)"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        StudyFolder study;
        WriteStudy(study);
        c.spoil(study);
        const auto before = FilesUnder(study.Path());
        study.Enter();
        const testing::BatchOutcome outcome = RunBatch(c.arguments);
        study.Leave();
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("navorel-batch: "), 0u) << outcome.output;
        EXPECT_EQ(FilesUnder(study.Path()), before);
    }
}

// Runs the same study twice, first without and then with --strict: the same finding must let the
// first run complete and stop the second.
TEST(RunChecks, WarningsGoToStandardErrorAndStrictRefuses) {
    struct Case {
        const char *name;
        void (*spoil)(StudyFolder &);
        const char *warning;
    };
    // The damage is confined to run2.txt or a chart file; run1.txt stays good, so the run without
    // --strict still has a passage to compute.
    const Case cases[] = {
        {"a trial that reaches no station",
         [](StudyFolder &s) {
             // Five records at E 900 .. 904, N 300 replace run2 whole, far from the axis that ends
             // at E 200, N 10.
             std::string far = "Time Heading Easting Northing\r\n";
             for (int i = 0; i < 5; ++i)
                 far += std::to_string(i) + " 90 " + std::to_string(900 + i) + " 300\r\n";
             s.Write("Trials/run2.txt", far);
         },
         "Trials/run2.txt: no record reaches a station of any axis (first position E 900.00, "
         "N 300.00)"},
        {"a short data line",
         [](StudyFolder &s) {
             s.Write("Trials/run2.txt", s.Read("Trials/run2.txt") + "20 90\r\n");
         },
         "Trials/run2.txt, line 22: 1 data line holds fewer than the 4 numbers of a record"},
        {"time that goes backwards",
         [](StudyFolder &s) {
             // A complete record this time, so only its time is at fault: 3 follows the last
             // record's 19.
             s.Write("Trials/run2.txt", s.Read("Trials/run2.txt") + "3 90 200 12.5\r\n");
         },
         "Trials/run2.txt, line 22: 1 record whose time goes back or repeats the time before it"},
        {"a missing chart feature that is only drawn",
         [](StudyFolder &s) { std::filesystem::remove(s / "chart/buoys.txt"); },
         "chart/buoys.txt: not found; the chart is drawn without it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StudyFolder study;
        WriteStudy(study);
        c.spoil(study);
        study.Enter();
        const testing::BatchOutcome warned = RunBatch(Utm + "Trials/run1.txt Trials/run2.txt");
        // Includes the Results of the first run. Comparing with it after the strict run also shows
        // that a refusal comes before those files are moved into earlier/.
        const auto afterRun = FilesUnder(study.Path());
        const testing::BatchOutcome strict =
            RunBatch(Utm + "--strict Trials/run1.txt Trials/run2.txt");
        study.Leave();
        EXPECT_EQ(warned.status, 0) << warned.output;
        EXPECT_NE(warned.output.find("navorel-batch: warning: "), std::string::npos)
            << warned.output;
        EXPECT_NE(warned.output.find(c.warning), std::string::npos) << warned.output;
        // The warning is kept in the manifest too. A plain text search works because none of these
        // messages holds a character that JSON has to escape.
        EXPECT_NE(study.Read("Results/run.json").find(c.warning), std::string::npos);
        EXPECT_EQ(strict.status, 1) << strict.output;
        EXPECT_NE(strict.output.find(c.warning), std::string::npos) << strict.output;
        EXPECT_EQ(FilesUnder(study.Path()), afterRun) << "a strict refusal writes nothing";
    }
}

// A run with the collision probability and station statistics, then one of a single trial
// without them: Results holds the second run's files, each named in its manifest, and the
// first run's other files wait in Results/earlier/ unchanged; the one changed meanwhile is
// named in a warning.
TEST(RunChecks, OneRunsFilesInResultsAndTheEarlierOnesAside) {
    StudyFolder study;
    WriteStudy(study);
    study.Enter();
    ASSERT_EQ(
        RunBatch(Utm + "--collision yes --station-stats Trials/run1.txt Trials/run2.txt").status,
        0);
    // Must be read before the edit below: these are the bytes that the files moved aside are
    // compared with.
    const auto first = study.Results();
    // The content no longer matches what the first run wrote. The strict run has to refuse on
    // this, the plain one to warn and go on.
    study.Write("Results/l_s.txt", "edited\r\n");
    // With strict checks the changed file refuses the run before anything moves.
    const auto edited = FilesUnder(study.Path());
    const testing::BatchOutcome strict = RunBatch(Utm + "--strict Trials/run1.txt");
    EXPECT_EQ(strict.status, 1) << strict.output;
    EXPECT_EQ(FilesUnder(study.Path()), edited);
    const testing::BatchOutcome second = RunBatch(Utm + "Trials/run1.txt");
    study.Leave();
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("Results/l_s.txt: changed since the earlier run wrote it"),
              std::string::npos)
        << second.output;

    std::vector<std::string> names;
    for (const auto &[name, content] : study.Results())
        names.push_back(name);
    // Results() gives the names in sorted order and leaves out run.json and the earlier/ folder,
    // which are checked separately below. The spaces inside "passage  1.txt" belong to the name.
    EXPECT_EQ(names, (std::vector<std::string>{"nazwy.txt", "passage  1.txt", "pasy.txt",
                                               "run1.txt", "wod_zag.txt"}));
    const std::string manifest = study.Read("Results/run.json");
    // The search depends on the manifest's layout, with one space after the colon.
    for (const std::string &name : names)
        EXPECT_NE(manifest.find("\"name\": \"" + name + "\""), std::string::npos) << name;
    // Files that a run of run1 alone, without collision and statistics, does not write again. If
    // the first run had not produced one of them, at() would throw and fail the test.
    for (const char *moved :
         {"run2.txt", "passage  2.txt", "p.c   1.txt", "p.c.txt", "station_statistics.csv"})
        EXPECT_EQ(study.Read(std::string("Results/earlier/") + moved), first.at(moved)) << moved;
    // The edited bytes themselves are moved aside, neither dropped nor put back to what the run
    // wrote.
    EXPECT_EQ(study.Read("Results/earlier/l_s.txt"), "edited\r\n");
    EXPECT_TRUE(study.Exists("Results/earlier/run.json"));
}

// The manifest is outside input: a name in it that leads out of the result folder moves
// nothing, and a manifest that cannot be read leaves every file in place with a warning.
TEST(RunChecks, AManifestEditedByHandMovesNothingFromElsewhere) {
    StudyFolder study;
    WriteStudy(study);
    study.Write("Results/keep.txt", "kept\r\n");
    // The entries try a parent path, the parent folder itself, an absolute path and a name with a
    // folder in it. Of the absolute path just the last part, keep.txt, leads to a file in Results.
    // Its digest "0" cannot match, since a SHA-256 in hexadecimal has 64 digits, hence the warning
    // that the file changed.
    study.Write("Results/run.json",
                R"({"results": [{"name": "../ship.txt"}, {"name": ".."}, {"path": "/x/keep.txt",)"
                R"( "sha256": "0"}, {"name": "Trials/run1.txt"}]})");
    study.Enter();
    const testing::BatchOutcome first = RunBatch(Utm + "Trials/run1.txt");
    study.Write("Results/run.json", "{ not json");
    // The first run moved keep.txt into earlier/, so it is written again for the second run to
    // find.
    study.Write("Results/keep.txt", "kept\r\n");
    const testing::BatchOutcome second = RunBatch(Utm + "Trials/run1.txt");
    study.Leave();
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(study.Exists("ship.txt"));
    EXPECT_TRUE(study.Exists("Trials/run1.txt"));
    // The one plain name of the folder moved, and was named as changed.
    EXPECT_EQ(study.Read("Results/earlier/keep.txt"), "kept\r\n");
    EXPECT_NE(first.output.find("Results/keep.txt: changed since the earlier run"),
              std::string::npos)
        << first.output;
    // An unreadable manifest is a warning, not a refusal: the run still completes.
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("run.json: the earlier run's manifest cannot be read"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(study.Read("Results/keep.txt"), "kept\r\n");
}

TEST(RunChecks, ResultsAndStudyFolders) {
    StudyFolder study;
    WriteStudy(study);
    const testing::BatchOutcome outcome =
        RunBatch("--study " + study.Path() + " --results out " + Utm + "Trials/run1.txt");
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_FALSE(study.Exists("Results"));
    EXPECT_NE(study.Read("out/pasy.txt"), "");
    EXPECT_NE(study.Read("out/run.json").find("\"results_folder\": \"" + study.Path() + "/out/\""),
              std::string::npos);
    // A result folder that is, or lies in, a folder that a result folder keeps for itself
    // would be removed or moved by the next run into the folder that holds it.
    for (const char *reserved :
         {"out/.staging", "out/earlier", "out/earlier/x/", "earlier", "out/./.staging/"}) {
        const testing::BatchOutcome refused = RunBatch("--study " + study.Path() + " --results " +
                                                       reserved + " " + Utm + "Trials/run1.txt");
        EXPECT_EQ(refused.status, 2) << reserved << "\n" << refused.output;
        EXPECT_NE(refused.output.find(std::string("navorel-batch: --results ") + reserved + ": "),
                  std::string::npos)
            << refused.output;
        EXPECT_NE(refused.output.find("is the name of a result folder's own folder"),
                  std::string::npos)
            << refused.output;
    }
    EXPECT_FALSE(study.Exists("out/.staging"));
    EXPECT_FALSE(study.Exists("out/earlier"));
    EXPECT_FALSE(study.Exists("earlier"));
}

TEST(RunChecks, CheckPrintsTheSummaryAndWritesNothing) {
    StudyFolder study;
    WriteStudy(study);
    const auto before = FilesUnder(study.Path());
    study.Enter();
    // Utm carries --quiet, so this also shows that the summary of --check is printed in spite of
    // it.
    const testing::BatchOutcome ok =
        RunBatch("--check " + Utm + "--collision yes Trials/run1.txt Trials/run2.txt");
    // Without --coordinates utm the eastings are read as latitudes, and the record at easting 100
    // refuses the check as it would refuse a run.
    const testing::BatchOutcome refused =
        RunBatch("--check --quiet --ship ship.txt Trials/run2.txt");
    study.Leave();
    EXPECT_EQ(ok.status, 0) << ok.output;
    // The station count includes both ends of the axis: 200 / 10 + 1 = 21. The 20 records give
    // times 0 .. 19 and eastings up to 190. The line end in each text makes sure that nothing
    // follows on that line.
    for (const char *line :
         {"1 axis (E 0.00 .. 200.00, N 10.00 .. 10.00)\n",
          "  axis 1: E 0.00 N 10.00 to E 200.00 N 10.00, 200.00 m, 21 stations every 10 m\n",
          "2 trials\n",
          "  run1.txt: 20 records, time 0 .. 19 s, E 0.00 .. 190.00, N 10.00 .. 10.00\n",
          "Ship ship.txt: length 26.00 m, beam 6.00 m, 5 contour points\n", "No warnings.\n"})
        EXPECT_NE(ok.output.find(line), std::string::npos) << line << ok.output;
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("read as a geographic position"), std::string::npos);
    // One snapshot serves both calls: neither the accepted nor the refused check may leave a
    // change.
    EXPECT_EQ(FilesUnder(study.Path()), before);
    EXPECT_FALSE(study.Exists("Results"));
}

TEST(RunChecks, CommandLine) {
    StudyFolder study;
    WriteStudy(study);
    study.Enter();
    struct Case {
        const char *arguments;
        // 2 marks an error in the command line itself, while a study that is refused gives 1, as
        // in the tests above.
        int status;
        const char *output;
    };
    // For --foo=1 the expected text ends its line right after --foo: the message names the option
    // without the value attached to it.
    const Case cases[] = {
        {"", 2, "usage: navorel-batch"},
        {"--version", 0, "navorel-batch 0."},
        {"--foo", 2, "navorel-batch: unknown option --foo\nusage: navorel-batch"},
        {"--foo=1 --ship ship.txt", 2, "unknown option --foo\n"},
        {"--zoom", 2, "--zoom needs a value"},
        {"--zoom=4 --coordinates=utm --ship=ship.txt --quiet Trials/run1.txt", 0, ""},
        {"--help", 0, "The run:"},
    };
    // The cases share one study, unlike the loops above. The run with --zoom=4 completes and
    // leaves a Results folder, which has to be removed before the check at the end can mean
    // anything.
    for (const Case &c : cases) {
        const testing::BatchOutcome outcome = RunBatch(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.output), std::string::npos) << c.arguments << "\n"
                                                                    << outcome.output;
    }
    study.Leave();
    // Neither the usage nor the version makes a Results folder.
    std::filesystem::remove_all(study / "Results");
    study.Enter();
    // The outcomes are ignored because the loop has already checked them; what counts here is what
    // the two calls leave on disk.
    RunBatch("");
    RunBatch("--version");
    study.Leave();
    EXPECT_FALSE(study.Exists("Results"));
}

} // namespace
} // namespace navorel
