#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST_F(RunSequence, ZeroAxesLeavesTheBoundaryHeaderAloneAndShowsThePlotter) {
    study.Write("viewer_Rirar10.cfg", Configuration("0", {}));
    ChooseTrials({"run1.txt"});
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(study.Read("Results/pasy.txt"),
              "xmax ymax xmax ymax xave yave xave yave x95% y95% x95% y95%\r\n");
    EXPECT_EQ(host.PlotterShown, 1);
    EXPECT_EQ(State.BoundaryRowCount, 0);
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

} // namespace
} // namespace navorel
