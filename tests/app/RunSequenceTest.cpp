#include "StudyFolder.h"
#include "TestHost.h"

#include "app/InputChecks.h"
#include "app/RunSequence.h"
#include "area/PassageSweep.h"
#include "io/WholeFile.h"
#include "publish/ResultsManifest.h"
#include "publish/ResultsPublication.h"
#include "state/RunError.h"
#include "state/RunRecords.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace navorel {
namespace {

using testing::StudyFolder;
using testing::TestHost;

// A configuration with the given axis lines (start x, stop x, start y, stop y, d) and
// no chart features.
std::string Configuration(const std::string &axisCount, const std::vector<std::string> &axes,
                          const std::string &features = "0\r\n") {
    std::string cfg =
        "Test area\r\n\r\n\r\n\r\n0 1000 0 window\r\n\r\n\r\n\r\n" + axisCount + " axes\r\n\r\n";
    for (const std::string &axis : axes)
        cfg += axis + "\r\n";
    cfg += "\r\n\r\n\r\n\r\n\r\n" + features;
    return cfg;
}

const char *const BoxShip = "box ship\r\nx y\r\n-5 -2\r\n5 -2\r\n5 2\r\n-5 2\r\n-5 -2\r\nend\r\n";

// A straight passage eastwards along y = 5, heading 90, one record per second.
std::string Passage(int records, double y = 5) {
    std::string text = "Time Heading Easting Northing\r\n";
    for (int i = 0; i < records; ++i)
        text += std::to_string(i) + " 90 " + std::to_string(10 + 10 * i) + " " + std::to_string(y) +
                "\r\n";
    return text;
}

// The lines of a text, without their CR LF ends.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class RunSequence : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test starts as the program does: no trials chosen yet.
        State.TrialCount = 0;
        State.ShipFile.clear();
        study.Write("viewer_Rirar10.cfg", Configuration("1", {"0 100 0 10 10"}));
        study.Write("ship.txt", BoxShip);
        study.Write("Trials/run1.txt", Passage(5, 5));
        study.Write("Trials/run2.txt", Passage(5, 8));
        study.Write("Trials/run3.txt", Passage(5, 2));
        host.Ship = {true, {study / "ship.txt"}};
        host.UtmCompass();
        study.Enter();
    }

    void ChooseTrials(std::initializer_list<const char *> names) {
        host.Trials = {true, {}};
        for (const char *name : names)
            host.Trials.Files.push_back(study / (std::string("Trials/") + name));
    }

    // Runs and returns the error message, "" when the run completed.
    std::string Run() {
        try {
            StartClick(host);
            return "";
        } catch (const RunError &e) {
            return e.what();
        }
    }

    StudyFolder study;
    struct Host : TestHost {
        void UtmCompass() {
            Coordinates = 0; // UTM
            Heading = 1;     // compass
        }
    } host;
};

TEST_F(RunSequence, ShowsItsStatusTextsInOrder) {
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    const std::vector<std::string> expected = {
        "Reading data and creating necessary files...",
        "Choose file with ship's parameters...",
        "Choose files with simulation trials...",
        "Calculating areas covered by individual passages...",
        "Finished with manoeuvring area calculation...",
    };
    EXPECT_EQ(host.StatusTexts(), expected);
    EXPECT_EQ(host.Calls.back(), "ShowPlotter");
    EXPECT_EQ(host.HullCount, 5);
    EXPECT_EQ(host.Passage, "Passage computed: run1.txt");
    EXPECT_EQ(host.Status, "Finished with manoeuvring area calculation...");
}

TEST_F(RunSequence, TwoPositionsAsksForTheStarboardFiles) {
    host.Heading = 0;
    host.Trials = {};
    ASSERT_EQ(Run(), "");
    const std::vector<std::string> texts = host.StatusTexts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[2], "Choose files with simulation trials...");
    EXPECT_EQ(texts[3], "Choose files with simulation trials starboard (S)...");
    const std::vector<std::string> dialogs = {"ChooseShipFile: " + study.Path(),
                                              "ChooseTrialFiles: " + study.Path() + "/Trials/"};
    std::vector<std::string> asked;
    for (const std::string &call : host.Calls)
        if (call.rfind("Choose", 0) == 0)
            asked.push_back(call);
    EXPECT_EQ(asked, dialogs);
}

TEST_F(RunSequence, ListsTheChosenTrialsInDialogOrderAtEveryStart) {
    ChooseTrials({"run3.txt", "run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    ASSERT_EQ(Run(), "");
    const std::vector<std::string> expected = {"run3.txt", "run1.txt", "run2.txt",
                                               "run3.txt", "run1.txt", "run2.txt"};
    EXPECT_EQ(host.TrialNames, expected);
    EXPECT_EQ(study.Read("Results/nazwy.txt"),
              "ship.txt\r\n3\r\n1 run3.txt\r\n2 run1.txt\r\n3 run2.txt\r\n");
}

TEST_F(RunSequence, CancelledShipDialogReadsTheSameShipAgain) {
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    const auto first = study.Results();
    host.Ship = {};
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(host.HullCount, 5);
    EXPECT_EQ(study.Results(), first);
}

// A configuration without axes gives nothing to measure: the run is refused before it
// writes anything, and the plotter is not shown.
TEST_F(RunSequence, ZeroAxesAreRefusedBeforeAnythingIsWritten) {
    study.Write("viewer_Rirar10.cfg", Configuration("0", {}));
    ChooseTrials({"run1.txt"});
    EXPECT_EQ(Run(), "viewer_Rirar10.cfg, line 9: 0 axes, at least 1: the run measures the area "
                     "along the axes");
    EXPECT_FALSE(study.Exists("Results/pasy.txt"));
    EXPECT_EQ(host.PlotterShown, 0);
}

// Three axes over four passages, the collision option on: a passage with no record, one
// with a single record, two passages of the same name in different folders (one track
// file), stations that no passage reaches, and axes whose edge sampling takes few stations
// or none. A ship of 4 m by 2 m; the fairway edge along y = 30.
TEST_F(RunSequence, BoundaryRowsProbabilitiesAndTrackFilesOfAWholeRun) {
    study.Write("viewer_Rirar10.cfg",
                Configuration("3", {"0 100 0 0 10", "50 50 -50 50 10", "100 0 5 5 10"},
                              "1\r\nchart/edge.txt 2 2\r\n"));
    study.Write("chart/edge.txt", "0 30\r\n100 30\r\n");
    study.Write("ship.txt", "ship\r\nx y\r\n2 1\r\n2 -1\r\n-2 -1\r\n-2 1\r\n");
    std::string a = "Time Heading Easting Northing\r\n", d = a;
    for (int i = 0; i < 10; ++i)
        a += std::to_string(i) + ".5 90 " + std::to_string(10 * i + 5) + " 2\r\n";
    for (int i = 0; i < 5; ++i)
        d += std::to_string(i) + " 90 " + std::to_string(20 * i + 3) + " -6\r\n";
    study.Write("Trials/A.txt", a);
    study.Write("Trials/B.txt", "Time Heading Easting Northing\r\n");
    study.Write("Trials/C.txt", "T H E N\r\n12.5 90 50 -3\r\n");
    study.Write("Trials/sub/A.txt", d);
    ChooseTrials({"A.txt", "B.txt", "C.txt", "sub/A.txt"});
    host.Collision = 0;
    ASSERT_EQ(Run(), "");

    EXPECT_EQ(study.Read("Results/nazwy.txt"),
              "ship.txt\r\n4\r\n1 A.txt\r\n2 B.txt\r\n3 C.txt\r\n4 A.txt\r\n");
    // Times rounded half away from zero; per axis the first passage's lines, then the
    // fourth's, in the one track file they share.
    std::string perAxis;
    for (int i = 0; i < 10; ++i)
        perAxis +=
            std::to_string(i + 1) + " 90.000 " + std::to_string(10 * i + 5) + ".000 2.000\r\n";
    for (int i = 0; i < 5; ++i)
        perAxis += std::to_string(i) + " 90.000 " + std::to_string(20 * i + 3) + ".000 -6.000\r\n";
    const std::string header = "Time[s] Hdg[deg] E[m] N[m]\r\n";
    EXPECT_EQ(study.Read("Results/A.txt"), header + perAxis + perAxis + perAxis);
    EXPECT_EQ(study.Read("Results/B.txt"), header);
    EXPECT_EQ(study.Read("Results/C.txt"), header + "13 90.000 50.000 -3.000\r\n"
                                                    "13 90.000 50.000 -3.000\r\n"
                                                    "13 90.000 50.000 -3.000\r\n");

    const auto rows = Lines(study.Read("Results/pasy.txt"));
    ASSERT_EQ(rows.size(), 31u);
    // Axis 1 eastwards, min first. Station 1 (0, 10]: passage 1 (3, 1) and passage 4
    // (-5, -7): means -1 and -3, both deviations sqrt(32), bounds -1 + 2 sqrt(32) = 10.31
    // and -3 - 2 sqrt(32) = -14.31.
    EXPECT_EQ(rows[1], "10.00 -7.00 10.00 3.00 10.00 -3.00 10.00 -1.00 10.00 -14.31 10.00 10.31");
    // Station 2: passage 1 alone, no deviation.
    EXPECT_EQ(rows[2], "20.00 1.00 20.00 3.00 20.00 1.00 20.00 3.00 20.00 1.00 20.00 3.00");
    // Axis 2 northwards from (50, -50): stations 1 to 4 are reached by no passage.
    EXPECT_EQ(rows[11], "50.00 -40.00 50.00 -40.00 50.00 -40.00 50.00 -40.00 50.00 -40.00 "
                        "50.00 -40.00");
    // Station 6, (0, 10] north of y = 0: passage 1 alone, from x = 3 to 97.
    EXPECT_EQ(rows[16], "3.00 10.00 97.00 10.00 3.00 10.00 97.00 10.00 3.00 10.00 97.00 10.00");
    // Axis 3 westwards along y = 5, max first: station 1 at x = 90, passage 1 alone,
    // offsets -2 / -4.
    EXPECT_EQ(rows[21], "90.00 3.00 90.00 1.00 90.00 3.00 90.00 1.00 90.00 3.00 90.00 1.00");

    // Axis 1 samples the edge at every station (30 m off); axis 2 (the edge crosses it
    // beyond its first band) samples none and keeps axis 1's distances; axis 3, against
    // the edge's direction, takes station 1 only, from the edge point (90, 30), 25 m off.
    const auto p1 = Lines(study.Read("Results/p.c   1.txt"));
    const auto p2 = Lines(study.Read("Results/p.c   2.txt"));
    const auto p3 = Lines(study.Read("Results/p.c   3.txt"));
    ASSERT_EQ(p1.size(), 10u);
    ASSERT_EQ(p2.size(), 10u);
    ASSERT_EQ(p3.size(), 10u);
    EXPECT_EQ(p1[1], "2 30.00 0.00000000000000000000 ");
    EXPECT_EQ(p1[0].substr(0, 10), "1 30.00 0.");
    EXPECT_EQ(p1[0].size(), 31u);
    EXPECT_EQ(p2[0], "1 30.00 0.00000000000000000000 ");
    EXPECT_EQ(p3[0], "1 25.00 0.00000000000000000000 ");
    EXPECT_EQ(p3[2].substr(0, 8), "3 30.00 ");
    EXPECT_EQ(study.Read("Results/l_s.txt"), "10.00\r\n");
    EXPECT_EQ(study.Read("Results/p.c.txt"), "");
}

// A floating-point fault in the middle of a run leaves the results as a pass per axis that
// writes line by line leaves them where the fault ends it. Axis 1 runs east along y = 0
// from x 0 to 100, axis 2 north along x = 20 from y 0 to 100, stations every 10 m (files
// 1..11 per axis). The box ship heads east: a record at (E, N) puts its hull corners at
// E +- 5, N +- 2. Passage 1 (E = 10, 20, 30 at N = 5) gives stations 1..4 of axis 1 the
// extents 3 / 7 (right-hand, south side first) and station 1 of axis 2 the extents -15
// / 15 (east positive). Record 2 of passage 2 carries the fault.
TEST_F(RunSequence, FaultInTheMiddleOfARunLeavesWhatWasWrittenBeforeIt) {
    study.Write("viewer_Rirar10.cfg", Configuration("2", {"0 100 0 0 10", "20 20 0 100 10"}));
    const std::string header = "Time[s] Hdg[deg] E[m] N[m]\r\n";
    const std::string p1Track = "0 90.000 10.000 5.000\r\n1 90.000 20.000 5.000\r\n"
                                "2 90.000 30.000 5.000\r\n";
    const auto hull = [](const std::string &e1, const std::string &e2, const std::string &n1,
                         const std::string &n2) {
        return e1 + " " + e2 + " " + e2 + " " + e1 + " " + e1 + "\r\n" + n1 + " " + n1 + " " + n2 +
               " " + n2 + " " + n1 + "\r\n";
    };
    const std::string p1Contour = hull("5.000", "15.000", "3.000", "7.000") +
                                  hull("15.000", "25.000", "3.000", "7.000") +
                                  hull("25.000", "35.000", "3.000", "7.000");
    const std::string record1 = hull("5.000", "15.000", "3.000", "7.000");
    // 1e306 and 1e39 with 18 significant digits: as read (extended) in the track line, as
    // placed (a double, 1.000000000000000017e306 and 9.99999999999999939e38) in the contour.
    const std::string read306 = "1" + std::string(306, '0') + ".000";
    const std::string placed306 = "100000000000000002" + std::string(289, '0') + ".000";
    const std::string read39 = "1" + std::string(39, '0') + ".000";
    const std::string placed39 = "999999999999999940" + std::string(21, '0') + ".000";
    const std::string reached = "3.00 7.00\r\n", none = "0.00 0.00\r\n";

    struct Case {
        const char *name;
        const char *record2;
        const char *message;
        std::string run2, passage2;
        int axis1Stations; // stations of axis 1 with passage 2's line
        bool axis2Files;   // written, with passage 1's line alone
        std::size_t boundaryLines;
    } cases[] = {
        // Placing the hull of record 2 overflows: record 1 alone is written, and the
        // station files of axis 1 hold passage 1. The message is the overflow's, where the
        // run ends, not the invalid operation that the infinite points would raise later
        // in the station update.
        {"hull of record 2 on axis 1", "1 90 1e309 5", "Floating point overflow",
         header + "0 90.000 10.000 5.000\r\n", record1, 0, false, 1},
        // The foot on axis 2 overflows (1e4 * 1e306), on axis 1 the point lies beyond the
        // axis's end: axis 1 is complete, axis 2's pass writes record 2's lines and ends in
        // its station update.
        {"station update of record 2 on axis 2 alone", "1 90 500 1e306", "Floating point overflow",
         header + "0 90.000 10.000 5.000\r\n1 90.000 500.000 " + read306 +
             "\r\n2 90.000 30.000 5.000\r\n0 90.000 10.000 5.000\r\n1 90.000 500.000 " + read306 +
             "\r\n",
         record1 + hull("495.000", "505.000", placed306, placed306), 10, true, 11},
        // An offset of 1e39 from axis 1 at stations 5 and 6 is beyond single precision:
        // the store of passage 2 fails at station 5, after stations 1..4 got its line.
        {"store of passage 2 at station 5 of axis 1", "1 90 50 1e39", "Floating point overflow",
         header + "0 90.000 10.000 5.000\r\n1 90.000 50.000 " + read39 +
             "\r\n2 90.000 30.000 5.000\r\n",
         record1 + hull("45.000", "55.000", placed39, placed39) +
             hull("25.000", "35.000", "3.000", "7.000"),
         4, false, 1},
    };
    study.Write("Trials/run1.txt", Passage(3, 5));
    ChooseTrials({"run1.txt", "run2.txt"});
    host.Extra = 0; // extra files saved
    for (const Case &c : cases) {
        for (int threads : {1, 4}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            std::filesystem::remove_all(study / "Results");
            // A station file of axis 2 from an earlier run: a run that ends before axis 2
            // leaves it as it was.
            study.Write("Results/pasy   2.   1", "earlier\r\n");
            // The input checks refuse a record that no grid holds, naming it: the trial
            // takes it after them, as a file that changes while the run reads it, so that
            // the fault arises where the run computes.
            study.Write("Trials/run2.txt", "T H E N\r\n0 90 10 5\r\n1 90 20 5\r\n2 90 30 5\r\n");
            host.OnTrialName = [&](const std::string &name) {
                if (name == "run2.txt")
                    study.Write("Trials/run2.txt", std::string("T H E N\r\n0 90 10 5\r\n") +
                                                       c.record2 + "\r\n2 90 30 5\r\n");
            };
            SetPassageThreads(threads);
            EXPECT_EQ(Run(), c.message);
            SetPassageThreads(0);
            host.OnTrialName = nullptr;
            // The run published what it wrote, with the error in its manifest.
            EXPECT_FALSE(study.Exists(std::string("Results/") + ResultsStagingName));
            EXPECT_NE(study.Read("Results/run.json")
                          .find(std::string("\"error\": \"") + c.message + "\""),
                      std::string::npos);

            EXPECT_EQ(study.Read("Results/run1.txt"),
                      header + p1Track + (c.axis2Files ? p1Track : ""));
            EXPECT_EQ(study.Read("Results/run2.txt"), c.run2);
            EXPECT_EQ(study.Read("Results/passage  1.txt"), p1Contour);
            EXPECT_EQ(study.Read("Results/passage  2.txt"), c.passage2);
            EXPECT_EQ(Lines(study.Read("Results/pasy.txt")).size(), c.boundaryLines);
            for (int j = 1; j <= 11; ++j) {
                const std::string station = (j < 10 ? "   " : "  ") + std::to_string(j);
                const std::string passage1 = j > 10 ? "" : j <= 4 ? reached : none;
                const std::string passage2 = j > c.axis1Stations ? "" : passage1;
                EXPECT_EQ(study.Read("Results/pasy   1." + station), passage1 + passage2) << j;
                const std::string axis2 = "Results/pasy   2." + station;
                if (c.axis2Files)
                    EXPECT_EQ(study.Read(axis2), j > 10  ? ""
                                                 : j > 1 ? none
                                                         : "-15.00 15.00\r\n")
                        << j;
                else if (j == 1)
                    EXPECT_EQ(study.Read(axis2), "earlier\r\n");
                else
                    EXPECT_FALSE(study.Exists(axis2)) << j;
            }
        }
    }
}

TEST_F(RunSequence, CancelledTrialDialogAfterARunWithTrialsWritesNothing) {
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    const auto before = study.Results();
    host.Trials = {};
    EXPECT_EQ(Run(), "No trial files were chosen.");
    EXPECT_EQ(study.Results(), before);
    EXPECT_EQ(host.TrialNames.size(), 2u);
    EXPECT_EQ(host.PlotterShown, 1);
}

TEST_F(RunSequence, CancelledTrialDialogAtTheFirstStartRunsWithoutTrials) {
    host.Trials = {};
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(study.Read("Results/nazwy.txt"), "ship.txt\r\n0\r\n");
    EXPECT_EQ(host.PlotterShown, 1);
}

TEST_F(RunSequence, NorthOrientationMustBeAnInteger) {
    struct Case {
        const char *text;
        int orientation; // or the error when the text is no integer
    };
    const Case valid[] = {{"12", 12}, {"-5", -5}, {"70000", 4464}, {"+7", 7}, {"-70000", -4464}};
    for (const Case &c : valid)
        EXPECT_EQ(NorthOrientationFromText(c.text), c.orientation) << c.text;
    for (const char *text : {"12.5", "", " 12", "12 ", "1e3", "-", "4294967296", "0x10"}) {
        try {
            NorthOrientationFromText(text);
            ADD_FAILURE() << "'" << text << "' accepted";
        } catch (const RunError &e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(text) + "' is not a valid integer value");
        }
    }
    host.NorthText = "12.5";
    EXPECT_EQ(Run(), "'12.5' is not a valid integer value");
    EXPECT_FALSE(study.Exists("Results/nazwy.txt"));
}

TEST_F(RunSequence, WorkingDirectoryIsBaseDirAgainAfterARunThatEndsWithAnError) {
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    // The dialogs move the current directory to the folder of the chosen file; the run
    // then ends with an error after them.
    host.DuringDialogs = [this] { std::filesystem::current_path(study / "Trials"); };
    host.Trials = {};
    EXPECT_EQ(Run(), "No trial files were chosen.");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(study.Path()));
    host.DuringDialogs = nullptr;
    ChooseTrials({"run2.txt"});
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(State.BaseDir, study.Path());
}

TEST_F(RunSequence, UnwritableResultsAreReportedAtTheEndOfTheRun) {
    study.Write("Results", "a file where the folder belongs");
    ChooseTrials({"run1.txt"});
    const std::string message = Run();
    EXPECT_EQ(message.rfind("Results could not be written: " + study.Path() + "/Results/", 0), 0u)
        << message;
    // nazwy.txt, the track file, pasy.txt, wod_zag.txt and the passage file, each counted
    // once however often it was written to.
    EXPECT_NE(message.find(" (5 files failed)"), std::string::npos) << message;
    EXPECT_EQ(host.PlotterShown, 1);
    EXPECT_EQ(study.Read("Results"), "a file where the folder belongs");
}

// The manifest of a run is written whole: a full disk at its flush to disk leaves the
// earlier manifest as it was, no temporary beside it, and the run reports the failure.
TEST_F(RunSequence, AFullDiskLeavesTheEarlierManifestWhole) {
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    const std::string earlier = study.Read("Results/run.json");
    ASSERT_NE(earlier, "");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(study / "Results"))
        ++entries;
    InjectedFileFaults.FailFlush = true;
    const std::string message = Run();
    InjectedFileFaults.Clear();
    EXPECT_EQ(message, "Results could not be written: " + study.Path() + "/Results/run.json");
    EXPECT_EQ(study.Read("Results/run.json"), earlier);
    std::size_t after = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(study / "Results"))
        ++after;
    EXPECT_EQ(after, entries);
}

// Every file under Results but the staging folder, by its path there; each run.json
// without its creation time and its warnings, which say what a run cleared.
std::map<std::string, std::string> WholeResults(const StudyFolder &study) {
    std::map<std::string, std::string> files;
    const std::filesystem::path results = study / "Results";
    for (auto it = std::filesystem::recursive_directory_iterator(results);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string name = std::filesystem::relative(it->path(), results).string();
        if (name == ResultsStagingName) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        std::string text = study.Read("Results/" + name);
        if (it->path().filename() == "run.json") {
            std::string kept;
            bool inWarnings = false;
            std::size_t start = 0;
            while (start < text.size()) {
                const std::size_t end = text.find('\n', start);
                const std::string line = text.substr(start, end - start);
                start = end == std::string::npos ? text.size() : end + 1;
                if (line.rfind("  \"warnings\": [", 0) == 0)
                    inWarnings = line != "  \"warnings\": [],";
                else if (inWarnings)
                    inWarnings = line != "  ],";
                else if (line.rfind("  \"created_utc\": ", 0) != 0)
                    kept += line + "\n";
            }
            text = kept;
        }
        files[name] = text;
    }
    return files;
}

// A publication cut short at any of its steps, after its journal: the run that comes
// next (or a recovery alone) finishes it, and Results is exactly what the uninterrupted
// publication gives, the earlier run's other files in earlier/ included.
TEST_F(RunSequence, APublicationCutShortIsFinishedByTheNextRun) {
    host.Extra = 0; // extra files saved, so that the runs differ in many files
    // A picture made from each run, as the batch runner makes one, staged with the run's
    // other files: a cut publication never leaves one run's picture beside another's
    // files.
    const std::string picture = study / "Results/plot.png";
    PlanRunOutput(picture);
    host.Outputs = [&] {
        study.Write(StagedResultPath(picture).substr(study.Path().size() + 1),
                    "picture of " + std::to_string(State.TrialCount) + " trials");
        WrittenResults.Record(StagedResultPath(picture));
        return true;
    };
    ChooseTrials({"run1.txt", "run2.txt", "run3.txt"});
    ASSERT_EQ(Run(), "");
    std::filesystem::copy(study / "Results", study / "none",
                          std::filesystem::copy_options::recursive);
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    const auto publishedSecond = WholeResults(study);
    // earlier/ holds what the first run left, which the publication then replaces.
    ASSERT_TRUE(study.Exists("Results/earlier/run3.txt"));
    std::filesystem::copy(study / "Results", study / "first",
                          std::filesystem::copy_options::recursive);
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    const auto publishedThird = WholeResults(study);
    ASSERT_TRUE(study.Exists("Results/earlier/run2.txt"));
    ASSERT_FALSE(study.Exists("Results/earlier/run3.txt"));
    ASSERT_EQ(publishedThird.at("plot.png"), "picture of 1 trials");
    // The third run's publication, earlier/ there before it, and the second's, the first
    // to make earlier/.
    struct Start {
        const char *before; // the copy of Results before the publication
        std::initializer_list<const char *> trials;
        const std::map<std::string, std::string> &published;
    };
    const Start starts[] = {{"first", {"run1.txt"}, publishedThird},
                            {"none", {"run1.txt", "run2.txt"}, publishedSecond}};
    long cut = 1;
    for (const Start &start : starts) {
        SCOPED_TRACE(std::string("from ") + start.before);
        ChooseTrials(start.trials);
        const auto &published = start.published;
        bool whole = false;
        cut = 1;
        for (; !whole && cut < 1000; ++cut) {
            SCOPED_TRACE("cut after " + std::to_string(cut - 1) + " renames");
            std::filesystem::remove_all(study / "Results");
            std::filesystem::copy(study / start.before, study / "Results",
                                  std::filesystem::copy_options::recursive);
            CutPublicationAfter = cut;
            try {
                Run();
                whole = true; // fewer steps than the cut: the publication ran to its end
            } catch (const PublicationCut &) {
            }
            EXPECT_EQ(CutPublicationAfter, 0);
            if (!whole) {
                EXPECT_TRUE(study.Exists(std::string("Results/") + ResultsStagingName));
                // The staged files that the cut left to take their places.
                long long left = 0;
                bool journal = false;
                for (const auto &entry : std::filesystem::directory_iterator(
                         study / (std::string("Results/") + ResultsStagingName))) {
                    journal |= entry.path().filename() == PublicationJournalName;
                    left += entry.path().filename() != PublicationJournalName &&
                            entry.path().filename() != OlderEarlierName;
                }
                // The manifest takes its place last of the run's files.
                if (left > 0) {
                    EXPECT_TRUE(study.Exists(std::string("Results/") + ResultsStagingName + "/" +
                                             RunManifestName));
                }
                // Every other cut is finished by a run of its own, the others by a recovery;
                // what the cut had moved already is no warning (a file not found to move).
                std::vector<std::string> warnings;
                if (cut % 2 == 0) {
                    EXPECT_EQ(Run(), "");
                    const auto manifest = nlohmann::json::parse(study.Read("Results/run.json"));
                    for (const auto &warning : manifest["warnings"])
                        warnings.push_back(warning);
                } else {
                    RecoverResultsFolder();
                    warnings = RunWarnings();
                }
                EXPECT_EQ(EarlierFilesNotMoved(), 0);
                ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
                // Cut after its journal was removed, the publication had ended but for its
                // folder.
                EXPECT_NE(warnings[0].find(journal ? "interrupted while it published its result "
                                                     "files; its publication was finished now (" +
                                                         std::to_string(left) + " files)"
                                                   : std::string("the empty staging folder of an "
                                                                 "interrupted run was removed")),
                          std::string::npos)
                    << warnings[0];
            }
            EXPECT_FALSE(study.Exists(std::string("Results/") + ResultsStagingName));
            EXPECT_EQ(WholeResults(study), published);
        }
    }
    // The journal, the earlier files, the staged files and the manifest: many steps.
    EXPECT_GT(cut, 20);
    ForgetPlannedRunOutputs();
}

// A run stopped before its files were complete leaves its staging folder without a
// journal: Results keeps the run before it, byte for byte, and the next run (or a
// recovery) removes the staging folder and says so, in its manifest too.
TEST_F(RunSequence, AStagingFolderWithoutJournalIsRemovedAndNamed) {
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    const auto earlier = WholeResults(study);
    const std::string earlierManifest = study.Read("Results/run.json");
    study.Write(std::string("Results/") + ResultsStagingName + "/pasy.txt", "cut short");
    study.Write(std::string("Results/") + ResultsStagingName + "/run1.txt", "");
    RecoverResultsFolder();
    EXPECT_FALSE(study.Exists(std::string("Results/") + ResultsStagingName));
    EXPECT_EQ(WholeResults(study), earlier);
    EXPECT_EQ(study.Read("Results/run.json"), earlierManifest);
    ASSERT_EQ(RunWarnings().size(), 1u);
    EXPECT_NE(RunWarnings()[0].find("interrupted before it finished were removed"),
              std::string::npos)
        << RunWarnings()[0];

    study.Write(std::string("Results/") + ResultsStagingName + "/pasy.txt", "cut short");
    ChooseTrials({"run3.txt"});
    ASSERT_EQ(Run(), "");
    EXPECT_FALSE(study.Exists(std::string("Results/") + ResultsStagingName));
    EXPECT_NE(study.Read("Results/run.json").find("interrupted before it finished were removed"),
              std::string::npos);
    EXPECT_NE(study.Read("Results/pasy.txt"), "cut short");
    EXPECT_EQ(study.Read("Results/earlier/run1.txt"), earlier.at("run1.txt"));
    // A sound run after it says nothing of the kind.
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(study.Read("Results/run.json").find("interrupted"), std::string::npos);
}

// A journal that cannot be followed, made by hand or spoilt, moves nothing and throws
// nothing: its staging folder is taken for that of a run stopped before its files were
// complete, Results keeps the run before it, the study's files stay where they are, and
// the warning names the journal.
TEST_F(RunSequence, AJournalThatCannotBeFollowedMovesNothing) {
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    study.Write("outside/file.txt", "beside the results");
    const auto earlier = WholeResults(study);
    // Every file of the study outside Results, with its content.
    const auto outsideResults = [&] {
        std::map<std::string, std::string> files;
        for (auto it = std::filesystem::recursive_directory_iterator(study.Path());
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            const std::string name = std::filesystem::relative(it->path(), study.Path());
            if (name == "Results")
                it.disable_recursion_pending();
            else if (it->is_regular_file())
                files[name] = study.Read(name);
        }
        return files;
    };
    const auto studyFiles = outsideResults();
    const std::string staging = std::string("Results/") + ResultsStagingName + "/";
    const std::string journal = staging + PublicationJournalName;
    const std::string header = "navorel publication 1\n";
    using namespace std::string_literals;
    // Why each is not followed, as its warning says.
    const std::string notAFile = "which is not a file of the result folder";
    const std::string keptForItself = "which the result folder keeps for itself";
    const std::string noCount = "its second line is no count of names";
    const std::string notTheNumber = "is not the number of names it holds";
    const std::string beyondTheFile = "is more than the file holds";
    const std::string tooLarge = "bytes, more than any journal holds";
    struct Case {
        const char *description;
        std::string text; // of the journal; "" for the cases made below
        std::string reason;
    };
    const Case cases[] = {
        {"a name of the study folder", header + "1\n../Trials\0"s, notAFile},
        {"the configuration", header + "2\nrun1.txt\0../viewer_Rirar10.cfg\0"s, notAFile},
        {"a file beside the results", header + "1\n../outside/file.txt\0"s, notAFile},
        {"a name with a folder", header + "1\nsub/run1.txt\0"s, notAFile},
        {"the folder itself", header + "1\n..\0"s, notAFile},
        {"an empty name", header + "1\n\0"s, beyondTheFile},
        {"an empty name and more", header + "1\n\0\0"s, notAFile},
        {"the manifest", header + "1\nrun.json\0"s, keptForItself},
        {"the earlier files' folder", header + "1\nearlier\0"s, keptForItself},
        {"the staging folder", header + "1\n.staging\0"s, keptForItself},
        {"a name longer than a file name", header + "1\n" + std::string(300, 'a') + '\0', notAFile},
        {"a name of the longest length", header + "1\n" + std::string(255, 'a') + '\0' + "1\n",
         notTheNumber},
        {"a count beyond any number", header + "99999999999999999999999\nrun1.txt\0"s, noCount},
        {"a count of twenty digits", header + "18446744073709551616\nrun1.txt\0"s, noCount},
        {"a count of nineteen digits", header + "1000000000000000000\nrun1.txt\0"s, beyondTheFile},
        {"a count beyond the file's names", header + "3\nrun1.txt\0"s, notTheNumber},
        {"a count beyond what the file can hold", header + "5\nrun1.txt\0"s, beyondTheFile},
        {"a count below them", header + "0\nrun1.txt\0"s, notTheNumber},
        {"a count below them, one of them spoilt", header + "1\nrun1.txt\0../x\0"s, notTheNumber},
        {"a negative count", header + "-1\nrun1.txt\0"s, noCount},
        {"a count with a sign", header + "+1\nrun1.txt\0"s, noCount},
        {"a count and more on its line", header + "1 \nrun1.txt\0"s, noCount},
        {"a name without its end", header + "1\nrun1.txt", notTheNumber},
        {"no count line", header, noCount},
        // Read as a count of none, it would publish the staged file.
        {"an empty count line", header + "\n", noCount},
        {"an empty count line before a name", header + "\nrun1.txt\0"s, noCount},
        {"another header", "navorel publication 2\n1\nrun1.txt\0"s, "no journal of a publication"},
        {"an empty file", "", "no journal of a publication"},
        {"a link to a whole journal", "", "a link, not a journal"},
        {"a folder", "", "not a regular file"},
        // Sparse files of zero bytes after the header: the largest is read and refused for
        // its names, one byte more is refused unread.
        {"a journal of 64 MiB", "", notAFile},
        {"a journal over 64 MiB", "", std::to_string((64 << 20) + 1) + " " + tooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        study.Write(staging + "pasy.txt", "staged");
        const std::string name = c.description;
        if (name == "a link to a whole journal") {
            study.Write("whole.journal", header + "1\nrun1.txt\0"s);
            std::filesystem::create_symlink(study / "whole.journal", study / journal);
        } else if (name == "a folder") {
            std::filesystem::create_directory(study / journal);
        } else if (name.rfind("a journal ", 0) == 0) {
            study.Write(journal, header + "1\n");
            ASSERT_EQ(::truncate((study / journal).c_str(),
                                 (off_t{64} << 20) + (name == "a journal over 64 MiB" ? 1 : 0)),
                      0);
        } else {
            study.Write(journal, c.text);
        }
        EXPECT_NO_THROW(RecoverResultsFolder());
        EXPECT_FALSE(study.Exists(staging));
        EXPECT_EQ(WholeResults(study), earlier);
        std::filesystem::remove(study / "whole.journal");
        EXPECT_EQ(outsideResults(), studyFiles);
        ASSERT_EQ(RunWarnings().size(), 2u);
        EXPECT_EQ(RunWarnings()[0].rfind(study / journal + ": ", 0), 0u) << RunWarnings()[0];
        EXPECT_NE(RunWarnings()[0].find("; the journal was not followed"), std::string::npos)
            << RunWarnings()[0];
        EXPECT_NE(RunWarnings()[0].find(c.reason), std::string::npos) << RunWarnings()[0];
    }
    // A run after such a journal is not refused and says what it found.
    study.Write(journal, header + "99999999999999999999999\n");
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    EXPECT_NE(study.Read("Results/run.json").find("is no count of names"), std::string::npos);
    EXPECT_EQ(study.Read("Results/earlier/run2.txt"), earlier.at("run2.txt"));
}

// A staged file that cannot take its place (a folder of files stands at its name): the
// run's other files are published, the run fails naming that file, its manifest does not
// list it and says why; a recovery says so too and publishes the rest.
TEST_F(RunSequence, AStagedFileThatCannotTakeItsPlaceIsAFailureAndAWarning) {
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    std::filesystem::remove(study / "Results/pasy.txt");
    study.Write("Results/pasy.txt/inside", "a file of the user's");
    ChooseTrials({"run1.txt", "run2.txt"});
    EXPECT_EQ(Run(), "Results could not be written: " + study / "Results/pasy.txt");
    EXPECT_FALSE(study.Exists(std::string("Results/") + ResultsStagingName));
    EXPECT_EQ(study.Read("Results/pasy.txt/inside"), "a file of the user's");
    EXPECT_EQ(study.Read("Results/nazwy.txt"), "ship.txt\r\n2\r\n1 run1.txt\r\n2 run2.txt\r\n");
    const nlohmann::json manifest = nlohmann::json::parse(study.Read("Results/run.json"));
    std::vector<std::string> listed;
    for (const auto &entry : manifest["results"])
        listed.push_back(entry["name"]);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "pasy.txt"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "run2.txt"), 1);
    ASSERT_EQ(manifest["warnings"].size(), 1u) << manifest["warnings"];
    EXPECT_EQ(
        manifest["warnings"][0].get<std::string>().rfind(
            study / "Results/pasy.txt" + ": a file of the run that could not take its place (", 0),
        0u)
        << manifest["warnings"];

    // The same left by a run cut short after its journal, which had nothing to set aside.
    const std::string staging = std::string("Results/") + ResultsStagingName + "/";
    study.Write(staging + PublicationJournalName, "navorel publication 1\n0\n");
    study.Write(staging + "pasy.txt", "staged");
    study.Write(staging + "plot.png", "staged picture");
    RecoverResultsFolder();
    EXPECT_FALSE(study.Exists(staging));
    EXPECT_EQ(study.Read("Results/plot.png"), "staged picture");
    EXPECT_EQ(study.Read("Results/pasy.txt/inside"), "a file of the user's");
    EXPECT_EQ(RunWarnings(),
              (std::vector<std::string>{
                  study / "Results/pasy.txt" +
                      ": a file of the interrupted run that could not take its place (" +
                      std::strerror(EISDIR) + ")",
                  study / (std::string("Results/") + ResultsStagingName) +
                      ": the previous run was interrupted while it published its result files; "
                      "its publication was finished now (1 files)"}));
}

// A publication cut once "earlier/" was emptied, finished by a recovery that cannot move
// one of the run before's files (a folder of files at its place in earlier/): that file
// alone stays, is a warning, and is the first file not moved; the others go as ever.
TEST_F(RunSequence, AnEarlierFileThatCannotBeMovedIsNamedAlone) {
    for (const std::string blocked : {"run2.txt", "run.json"}) {
        SCOPED_TRACE(blocked);
        std::filesystem::remove_all(study / "Results");
        ChooseTrials({"run1.txt", "run2.txt"});
        ASSERT_EQ(Run(), "");
        ChooseTrials({"run1.txt"});
        // After the journal and the older earlier/ set aside, before the first file.
        CutPublicationAfter = 3;
        EXPECT_THROW(Run(), PublicationCut);
        ASSERT_TRUE(std::filesystem::is_empty(study / "Results/earlier"));
        study.Write("Results/earlier/" + blocked + "/inside", "a file of the user's");
        RecoverResultsFolder();
        EXPECT_EQ(EarlierFilesNotMoved(), 1);
        EXPECT_EQ(FirstEarlierFileNotMoved().rfind(study / ("Results/" + blocked) + ": ", 0), 0u)
            << FirstEarlierFileNotMoved();
        EXPECT_EQ(MovedToEarlier(), blocked == "run.json" ? 2 : 1);
        ASSERT_EQ(RunWarnings().size(), 2u) << ::testing::PrintToString(RunWarnings());
        EXPECT_EQ(RunWarnings()[0].rfind(study / ("Results/" + blocked) + ": ", 0), 0u)
            << RunWarnings()[0];
        EXPECT_NE(RunWarnings()[0].find("could not be moved into " + study / "Results/earlier/"),
                  std::string::npos)
            << RunWarnings()[0];
        EXPECT_TRUE(study.Exists("Results/" + blocked));
        EXPECT_TRUE(study.Exists("Results/earlier/passage  2.txt"));
        EXPECT_FALSE(study.Exists(std::string("Results/") + ResultsStagingName));
        // A recovery with nothing to do names no file of the one before it.
        RecoverResultsFolder();
        EXPECT_EQ(EarlierFilesNotMoved(), 0);
    }
}

// A link at the staging folder's name is removed as a link: a journal in the folder it
// leads to is never read, nothing moves from there, and what it led to stays as it was.
TEST_F(RunSequence, ALinkAtTheStagingFolderIsRemovedUnfollowed) {
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    const auto earlier = WholeResults(study);
    const std::string staging = study / (std::string("Results/") + ResultsStagingName);
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "an empty folder" : "a folder with a journal");
        std::filesystem::create_directory(study / "elsewhere");
        if (!empty) {
            study.Write(std::string("elsewhere/") + PublicationJournalName,
                        std::string("navorel publication 1\n1\nrun1.txt") + '\0');
            study.Write("elsewhere/pasy.txt", "not of this study");
        }
        std::filesystem::create_directory_symlink(study / "elsewhere", staging);
        RecoverResultsFolder();
        EXPECT_FALSE(std::filesystem::is_symlink(staging));
        EXPECT_FALSE(study.Exists(std::string("Results/") + ResultsStagingName));
        EXPECT_EQ(WholeResults(study), earlier);
        EXPECT_EQ(std::filesystem::is_empty(study / "elsewhere"), empty);
        if (!empty) {
            EXPECT_EQ(study.Read("elsewhere/pasy.txt"), "not of this study");
        }
        EXPECT_EQ(RunWarnings(), std::vector<std::string>{
                                     staging + ": the files of a run that was interrupted before "
                                               "it finished were removed; the result folder "
                                               "holds the run before it"});
        std::filesystem::remove_all(study / "elsewhere");
    }
}

// The folder of the earlier files as a link to a folder outside the results: the link is
// replaced by a folder of the result folder, and nothing moves to where it led.
TEST_F(RunSequence, ALinkAtTheEarlierFilesFolderIsReplaced) {
    ChooseTrials({"run1.txt", "run2.txt", "run3.txt"});
    ASSERT_EQ(Run(), "");
    const auto first = WholeResults(study);
    std::filesystem::create_directory(study / "elsewhere");
    std::filesystem::create_directory_symlink(study / "elsewhere", study / "Results/earlier");
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    EXPECT_TRUE(std::filesystem::is_empty(study / "elsewhere"));
    EXPECT_FALSE(std::filesystem::is_symlink(study / "Results/earlier"));
    EXPECT_EQ(study.Read("Results/earlier/run2.txt"), first.at("run2.txt"));
    EXPECT_EQ(study.Read("Results/earlier/run3.txt"), first.at("run3.txt"));
    EXPECT_NE(study.Read("Results/run.json").find("earlier: a link, replaced by a folder"),
              std::string::npos);
}

// A file saved after the run (the window's picture, report or GIS file) is refused over
// the run's inputs and result files; a link at its place is replaced, so it is not.
TEST_F(RunSequence, FilesSavedAfterTheRunSpareItsInputsAndResults) {
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(OutputOverStudyFile(study / "ship.txt"),
              study / "ship.txt" + ": would be written over the ship contour " +
                  (study / "ship.txt") + " of the run; name another file");
    EXPECT_EQ(OutputOverStudyFile(study / "Trials/run1.txt")
                  .find(": would be written over the "
                        "trial 1 "),
              (study / "Trials/run1.txt").size());
    EXPECT_NE(OutputOverStudyFile(study / "Results/pasy.txt").find("over the result file"),
              std::string::npos);
    EXPECT_EQ(OutputOverStudyFile(study / "picture.png"), "");
    std::filesystem::create_symlink(study / "ship.txt", study / "link.png");
    EXPECT_EQ(OutputOverStudyFile(study / "link.png"), "");
}

// Messages give true figures: an axis whose station count is beyond any count the run can
// hold is said to have more than 4000, not a saturated figure; a thread count in the
// environment that is no count is refused, not passed over.
TEST_F(RunSequence, MessagesGiveTrueFigures) {
    study.Write("viewer_Rirar10.cfg", Configuration("1", {"0 1e15 0 0 10"}));
    ChooseTrials({"run1.txt"});
    EXPECT_EQ(Run(), "viewer_Rirar10.cfg: axis 1: more than 4000 stations, at most 4000");
    study.Write("viewer_Rirar10.cfg", Configuration("1", {"0 100 0 10 10"}));
    for (const char *value : {"abc", "0", "1025", "-2"}) {
        ::setenv("NAVOREL_THREADS", value, 1);
        EXPECT_EQ(Run(), std::string("NAVOREL_THREADS takes a whole number from 1 to 1024, not '") +
                             value + "'; set it so, or unset it to use every processor");
    }
    ::setenv("NAVOREL_THREADS", "3", 1);
    EXPECT_EQ(Run(), "");
    ::unsetenv("NAVOREL_THREADS");
}

// A START while another run holds the result folder, as the main window runs it, is
// refused at once naming the process that holds it, and writes nothing.
TEST_F(RunSequence, AStartOnAFolderAnotherRunWritesIsRefused) {
    std::filesystem::create_directory(study / "Results");
    const int held = ::open((study / "Results").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ChooseTrials({"run1.txt"});
    EXPECT_EQ(Run(), "another run is writing " + study.Path() + "/Results (process " +
                         std::to_string(::getpid()) + ")");
    EXPECT_TRUE(std::filesystem::is_empty(study / "Results"));
    ::close(held);
    EXPECT_EQ(Run(), "");
}

// Every file under Results, exactly as it is, by its path there.
std::map<std::string, std::string> EveryResultFile(const StudyFolder &study) {
    std::map<std::string, std::string> files;
    const std::filesystem::path results = study / "Results";
    for (const auto &entry : std::filesystem::recursive_directory_iterator(results))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), results).string()] =
                study.Read("Results/" + std::filesystem::relative(entry.path(), results).string());
    return files;
}

// A full disk in the middle of a run, at its first write, within its files, at its
// manifest: the run names the file that failed, and the result folder keeps the run before
// it byte for byte, its manifest and earlier/ included; nothing of the cut run is left,
// staged or published. The next sound run publishes as ever.
TEST_F(RunSequence, ARunWhoseWritesFailedKeepsTheRunBefore) {
    host.Extra = 0;
    ChooseTrials({"run1.txt", "run2.txt", "run3.txt"});
    ASSERT_EQ(Run(), "");
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    const auto before = EveryResultFile(study);
    ASSERT_EQ(before.count("earlier/run3.txt"), 1u);
    ChooseTrials({"run1.txt"});
    int shown = host.PlotterShown;
    for (long write : {1L, 4L, 12L}) {
        SCOPED_TRACE("write " + std::to_string(write) + " fails");
        InjectedFileFaults.FailWriteIn = write;
        const std::string message = Run();
        InjectedFileFaults.Clear();
        EXPECT_EQ(message.rfind("Results could not be written: " + study.Path() + "/Results/", 0),
                  0u)
            << message;
        EXPECT_EQ(EveryResultFile(study), before);
        ASSERT_FALSE(RunWarnings().empty());
        EXPECT_NE(RunWarnings().back().find("not published"), std::string::npos)
            << RunWarnings().back();
        EXPECT_EQ(host.PlotterShown, shown + 1) << "the plotter shows the run";
        shown = host.PlotterShown;
    }
    // The manifest's flush to disk fails: the run's files stay unpublished too.
    InjectedFileFaults.FailFlush = true;
    EXPECT_EQ(Run(), "Results could not be written: " + study.Path() + "/Results/run.json");
    InjectedFileFaults.Clear();
    EXPECT_EQ(EveryResultFile(study), before);
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(study.Read("Results/earlier/run2.txt"), before.at("run2.txt"));
    EXPECT_EQ(study.Read("Results/nazwy.txt"), "ship.txt\r\n1\r\n1 run1.txt\r\n");
}

// A run's manifest lists the files the run made, not those whose time is recent: a picture
// saved into Results after a run (as the window saves one) joins that run's manifest, and
// the next run, started at once, does not take it for its own when it did not draw it
// again; saved again after it, it joins the second run's.
TEST_F(RunSequence, TheManifestListsTheFilesTheRunWrote) {
    const std::string picture = study / "Results/plot.png";
    PlanRunOutput(picture);
    const auto listed = [this] {
        return study.Read("Results/run.json").find("\"name\": \"plot.png\"") != std::string::npos;
    };
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    study.Write("Results/plot.png", "picture of the first run");
    AddWrittenResult(picture);
    EXPECT_TRUE(listed());
    ASSERT_EQ(Run(), "");
    EXPECT_FALSE(listed());
    study.Write("Results/plot.png", "picture of the second run");
    AddWrittenResult(picture);
    EXPECT_TRUE(listed());
    ForgetPlannedRunOutputs();
}

// The front end's outputs of a completed run (the batch runner's picture, report and GIS
// file) are written into the staging folder while Results still holds the run before, and
// published with the run's files; an output in Results that fails leaves the run
// unpublished, the run before whole.
TEST_F(RunSequence, AfterRunOutputsArePublishedWithTheRun) {
    const std::string picture = study / "Results/plot.png";
    PlanRunOutput(picture);
    std::string drawn;
    bool fails = false;
    host.Outputs = [&] {
        // Results still holds the run before it, picture included.
        EXPECT_EQ(study.Read("Results/plot.png"), drawn);
        if (fails)
            return false;
        drawn = "picture of " + std::to_string(State.TrialCount) + " trials";
        study.Write(StagedResultPath(picture).substr(study.Path().size() + 1), drawn);
        WrittenResults.Record(StagedResultPath(picture));
        return true;
    };
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(study.Read("Results/plot.png"), "picture of 2 trials");
    EXPECT_NE(study.Read("Results/run.json").find("\"name\": \"plot.png\""), std::string::npos);
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(study.Read("Results/plot.png"), "picture of 1 trials");
    const auto before = EveryResultFile(study);
    fails = true;
    ChooseTrials({"run2.txt"});
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(EveryResultFile(study), before);
    EXPECT_FALSE(study.Exists(std::string("Results/") + ResultsStagingName));
    EXPECT_FALSE(CompletedRun().Completed) << "no exports of a run whose files are not there";
    // A run published after it has its exports again.
    fails = false;
    EXPECT_EQ(Run(), "");
    EXPECT_TRUE(CompletedRun().Completed);
    ForgetPlannedRunOutputs();
}

// After three runs of 3, 2 and 1 trials, earlier/ holds the second run's files that the
// third did not write again, and the second run's manifest, which lists each of them with
// its digest: every earlier file can be traced to its run. What the first run left there is
// gone. A run that sets nothing aside leaves earlier/ as it is.
TEST_F(RunSequence, EarlierHoldsTheRunBeforeWithItsManifest) {
    host.Extra = 0;
    ChooseTrials({"run1.txt", "run2.txt", "run3.txt"});
    ASSERT_EQ(Run(), "");
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    const auto second = EveryResultFile(study);
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    const auto files = EveryResultFile(study);
    std::map<std::string, std::string> earlier;
    for (const auto &[name, content] : files)
        if (name.rfind("earlier/", 0) == 0)
            earlier[name.substr(8)] = content;
    const std::map<std::string, std::string> expected = {
        {"run2.txt", second.at("run2.txt")},
        {"passage  2.txt", second.at("passage  2.txt")},
        {"run.json", second.at("run.json")}};
    EXPECT_EQ(earlier, expected);
    const nlohmann::json manifest = nlohmann::json::parse(earlier.at("run.json"));
    std::map<std::string, std::string> digests;
    for (const auto &entry : manifest["results"])
        digests[entry["name"]] = entry["sha256"];
    for (const auto &[name, content] : earlier) {
        if (name == "run.json")
            continue;
        EXPECT_EQ(digests[name], DescribeFile("", study / ("Results/earlier/" + name)).Sha256)
            << name;
    }
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(EveryResultFile(study).at("earlier/run.json"), second.at("run.json"));
}

// A publication of thousands of files shares its renames among threads: each file is
// renamed once, the staged ones and the earlier ones, and none is said to have failed.
TEST_F(RunSequence, ThousandsOfFilesArePublishedOnThreads) {
    study.Write("viewer_Rirar10.cfg", Configuration("1", {"0 25000 0 0 10"}));
    ChooseTrials({"run1.txt"});
    SetPassageThreads(4);
    host.Extra = 0; // a station file for each of 2500 stations
    ASSERT_EQ(Run(), "");
    const auto first = EveryResultFile(study);
    ASSERT_GT(first.size(), 2500u);
    EXPECT_TRUE(RunWarnings().empty()) << ::testing::PrintToString(RunWarnings());
    host.Extra = 1; // none: every station file goes into earlier/
    ASSERT_EQ(Run(), "");
    SetPassageThreads(0);
    EXPECT_TRUE(RunWarnings().empty()) << ::testing::PrintToString(RunWarnings());
    EXPECT_EQ(EarlierFilesNotMoved(), 0);
    EXPECT_GT(MovedToEarlier(), 2500);
    std::size_t earlier = 0;
    for (const auto &[name, content] : EveryResultFile(study))
        if (name.rfind("earlier/", 0) == 0 && name != "earlier/run.json") {
            ++earlier;
            EXPECT_EQ(content, first.at(name.substr(8))) << name;
        }
    EXPECT_EQ(earlier, static_cast<std::size_t>(MovedToEarlier()));
}

// An earlier manifest edited by hand: a name listed twice is set aside once, with no
// warning; a name_bytes that is no text falls back to the name; a manifest that cannot be
// read keeps every file in place, and refuses the run under strict checks.
TEST_F(RunSequence, AnEarlierManifestEditedByHand) {
    const std::string sha2 = [&] {
        ChooseTrials({"run1.txt", "run2.txt"});
        EXPECT_EQ(Run(), "");
        return DescribeFile("", study / "Results/run2.txt").Sha256;
    }();
    const std::string entry = "{\"name\": \"run2.txt\", \"sha256\": \"" + sha2 + "\"}";
    struct Case {
        const char *description;
        std::string manifest;
        bool setAside;
    } cases[] = {
        {"a name listed twice", "{\"results\": [" + entry + ", " + entry + "]}", true},
        {"name_bytes no text",
         "{\"results\": [{\"name_bytes\": 5, \"name\": \"run2.txt\", "
         "\"sha256\": \"" +
             sha2 + "\"}]}",
         true},
        {"no manifest to read", "{\"results\": ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        std::filesystem::remove_all(study / "Results");
        ChooseTrials({"run1.txt", "run2.txt"});
        ASSERT_EQ(Run(), "");
        study.Write("Results/run.json", c.manifest);
        ChooseTrials({"run1.txt"});
        ASSERT_EQ(Run(), "");
        EXPECT_EQ(study.Exists("Results/earlier/run2.txt"), c.setAside);
        EXPECT_EQ(study.Exists("Results/run2.txt"), !c.setAside);
        EXPECT_EQ(RunWarnings().size(), c.setAside ? 0u : 1u)
            << ::testing::PrintToString(RunWarnings());
    }
    // Under strict checks the unreadable manifest refuses the run before it writes.
    study.Write("Results/run.json", "{\"results\": ");
    StrictChecks = true;
    const std::string message = Run();
    StrictChecks = false;
    EXPECT_NE(message.find("run.json: the earlier run's manifest cannot be read"),
              std::string::npos)
        << message;
    EXPECT_EQ(study.Read("Results/run.json"), "{\"results\": ");
}

// The paths that Results/run.json lists as the run's files.
std::set<std::string> ListedResults(const StudyFolder &study) {
    std::set<std::string> paths;
    const nlohmann::json manifest = nlohmann::json::parse(study.Read("Results/run.json"));
    for (const auto &entry : manifest["results"])
        paths.insert(entry["path"].get<std::string>());
    return paths;
}

// A file saved after the run is listed only when it is a file of Results that is there: not
// one outside Results, not one that is not there, never the manifest itself, even planned.
TEST_F(RunSequence, AFileSavedAfterTheRunIsListedWhenItIsThereInResults) {
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    study.Write("Results/report.pdf", "report");
    study.Write("plot.png", "outside");
    AddWrittenResult(study / "Results/report.pdf");
    AddWrittenResult(study / "Results/gone.png");
    AddWrittenResult(study / "plot.png");
    PlanRunOutput(study / "Results/run.json");
    AddWrittenResult(study / "Results/run.json");
    ForgetPlannedRunOutputs();
    const std::set<std::string> listed = ListedResults(study);
    EXPECT_EQ(listed.count(study / "Results/report.pdf"), 1u);
    EXPECT_EQ(listed.count(study / "Results/run1.txt"), 1u);
    for (const char *name : {"Results/gone.png", "plot.png", "Results/run.json"})
        EXPECT_EQ(listed.count(study / name), 0u) << name;
}

// With no study folder a file saved is no result of a run: the manifest is not written.
TEST_F(RunSequence, AFileSavedWithoutAStudyFolderIsNoResult) {
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    const std::string manifest = study.Read("Results/run.json");
    const std::string baseDir = State.BaseDir;
    ResultsFolder = study / "Results";
    State.BaseDir.clear();
    study.Write("Results/report.pdf", "report");
    AddWrittenResult(study / "Results/report.pdf");
    State.BaseDir = baseDir;
    ResultsFolder.clear();
    EXPECT_EQ(study.Read("Results/run.json"), manifest);
}

// An output planned outside Results is never a result of the run: it is not listed, and
// an earlier result of its name is set aside all the same.
TEST_F(RunSequence, AnOutputOutsideResultsIsNoResultOfTheRun) {
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    const std::string inside = study / "Results/plot.png";
    const std::string outside = study / "out/plot.png";
    const std::string outsideRun2 = study / "out/run2.txt";
    PlanRunOutput(inside);
    PlanRunOutput(outside);
    PlanRunOutput(outsideRun2);
    host.Outputs = [&] {
        study.Write(StagedResultPath(inside).substr(study.Path().size() + 1), "picture");
        WrittenResults.Record(StagedResultPath(inside));
        study.Write("out/plot.png", "picture elsewhere");
        WrittenResults.Record(outside);
        return true;
    };
    ChooseTrials({"run1.txt"});
    const std::string error = Run();
    ForgetPlannedRunOutputs();
    EXPECT_TRUE(PlannedRunOutputs().empty());
    ASSERT_EQ(error, "");
    const std::set<std::string> listed = ListedResults(study);
    EXPECT_EQ(listed.count(inside), 1u);
    EXPECT_EQ(listed.count(outside), 0u);
    EXPECT_TRUE(study.Exists("Results/earlier/run2.txt"));
    EXPECT_FALSE(study.Exists("Results/run2.txt"));
}

// A folder at the name of an earlier result is no file of that run: it stays in place.
TEST_F(RunSequence, AFolderAtAnEarlierResultsNameStaysInPlace) {
    ChooseTrials({"run1.txt", "run2.txt"});
    ASSERT_EQ(Run(), "");
    std::filesystem::remove(study / "Results/run2.txt");
    study.Write("Results/run2.txt/inside.txt", "kept");
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(study.Read("Results/run2.txt/inside.txt"), "kept");
    EXPECT_FALSE(study.Exists("Results/earlier/run2.txt"));
}

// A name from a manifest or journal that leads out of the result folder is no plain name.
TEST(ResultsManifest, PlainFileNameRefusesNamesLeadingElsewhere) {
    const std::pair<std::string, bool> cases[] = {
        {"run2.txt", true},
        {"", false},
        {".", false},
        {"..", false},
        {"sub/run2.txt", false},
        {std::string("run\0.txt", 8), false},
    };
    for (const auto &[name, plain] : cases)
        EXPECT_EQ(PlainFileName(name), plain) << ::testing::PrintToString(name);
}

// A link at a result path is removed, not followed: its target is untouched, and a
// result file that is no link stays.
TEST_F(RunSequence, ALinkAtAResultPathIsReplacedItsTargetUntouched) {
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    study.Write("target.txt", "elsewhere");
    std::filesystem::create_symlink(study / "target.txt", study / "Results/linked.txt");
    const std::string run1 = study.Read("Results/run1.txt");
    EXPECT_EQ(ReplaceLinksAtResultPaths({study / "Results/linked.txt", study / "Results/run1.txt",
                                         study / "Results/missing.txt"}),
              1);
    EXPECT_FALSE(std::filesystem::is_symlink(study / "Results/linked.txt"));
    EXPECT_FALSE(std::filesystem::exists(study / "Results/linked.txt"));
    EXPECT_EQ(study.Read("target.txt"), "elsewhere");
    EXPECT_EQ(study.Read("Results/run1.txt"), run1);
}

} // namespace
} // namespace navorel
