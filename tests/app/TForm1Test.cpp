#include "GuiStudy.h"
#include "PlotPixels.h"
#include "StudyFolder.h"

#include "app/FeatureRolesDialog.h"
#include "app/TForm1.h"
#include "plotter/RadioGroup.h"
#include "plotter/TForm2.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace navorel {
namespace {

using namespace navorel::testing;

// Holds a window connected to a plotter but never started, so the control groups stand on their
// initial items unless a test clicks them.
class TForm1Test : public ::testing::Test {
  protected:
    // Form and plotter are already constructed when this runs, so the window was built with
    // whatever State the previous test left. RunOptions is not reset here; a test that checks a
    // switch after a click or ApplyOptions gives it a known value first.
    void SetUp() override {
        form.SetPlotter(&plotter);
        State.BaseDir.clear();
        State.TrialCount = 0;
    }

    // Both the object name and the type T must match. A miss is recorded as a failure but does not
    // stop the test, since a fatal assertion cannot be used in a function that returns a value.
    // The caller then gets null, which is why the loops below assert on the pointer before using
    // it.
    template <typename T> T *Child(const char *name) {
        T *child = form.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString EditText(const char *name) { return Child<QLineEdit>(name)->text(); }
    // Sends a mouse click instead of setting the index, so the handlers connected to the group run
    // as they do for a user. Items count from 0: item 0 of RadioGroup1 is "yes", item 1 is "no".
    void ClickItem(const char *group, int item) {
        QTest::mouseClick(Child<RadioGroup>(group)->Item(item), Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the plotter goes before the form that was given
    // its address. Nothing the form does while being destroyed may rely on the plotter.
    TForm1 form;
    TForm2 plotter;
};

// Serves both edits and labels, but geometry is read differently: edits must match it exactly,
// while for labels the width is a lower bound.
struct ControlCase {
    const char *name;
    QRect geometry;
    const char *text;
};

TEST_F(TForm1Test, ControlsStandWhereDesignedWithTheirTexts) {
    EXPECT_EQ(form.windowTitle(), "Navorel");
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed size";
    EXPECT_EQ(form.pos(), QPoint(830, 121));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 0, 255));

    const ControlCase edits[] = {
        {"Edit1", {48, 128, 30, 21}, "0"},  {"Edit2", {8, 10, 483, 21}, ""},
        {"Edit3", {347, 206, 65, 21}, "0"}, {"Edit4", {347, 244, 65, 21}, "0"},
        {"Edit5", {424, 206, 65, 21}, "0"}, {"Edit6", {424, 244, 65, 21}, "0"},
        {"Edit7", {387, 282, 65, 21}, "0"}, {"Edit8", {387, 346, 65, 21}, "0"},
    };
    for (const ControlCase &c : edits) {
        const QLineEdit *edit = Child<QLineEdit>(c.name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->geometry(), c.geometry) << c.name;
        EXPECT_EQ(edit->text(), c.text) << c.name;
    }
    EXPECT_EQ(Child<QListWidget>("ListBox1")->geometry(), QRect(8, 165, 329, 361));
    EXPECT_EQ(Child<QListWidget>("ListBox1")->count(), 0);
    EXPECT_EQ(Child<QPlainTextEdit>("Memo1")->geometry(), QRect(8, 38, 483, 65));

    const QPushButton *start = Child<QPushButton>("Start");
    EXPECT_EQ(start->geometry(), QRect(381, 495, 81, 33));
    EXPECT_EQ(start->text(), "START");
    EXPECT_TRUE(start->font().bold());
    EXPECT_EQ(start->palette().color(QPalette::ButtonText), QColor(0, 0, 0));

    struct GroupCase {
        const char *name;
        QRect geometry;
        const char *caption, *first, *second;
    };
    const GroupCase groups[] = {
        {"RadioGroup1", {135, 112, 130, 41}, " Save extra files to disk: ", "yes", "no"},
        {"RadioGroup2", {295, 104, 90, 49}, "Heading from: ", "2 positions", "compass"},
        {"RadioGroup3", {400, 104, 89, 49}, "Coordinates:", "UTM", "Lat Lon"},
        {"RadioGroup4", {359, 392, 130, 41}, "Probability of collision: ", "yes", "no"},
    };
    for (const GroupCase &c : groups) {
        const RadioGroup *group = Child<RadioGroup>(c.name);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->geometry(), c.geometry) << c.name;
        EXPECT_EQ(group->title(), c.caption) << c.name;
        // Fatal, because the lines below access items 0 and 1 and must not run on a group with
        // fewer.
        ASSERT_EQ(group->Count(), 2) << c.name;
        EXPECT_EQ(group->Item(0)->text(), c.first) << c.name;
        EXPECT_EQ(group->Item(1)->text(), c.second) << c.name;
        // Index 1 in the four groups means no extra files, compass headings, Lat Lon and no
        // collision probability. The ApplyOptions test below relies on this start.
        EXPECT_EQ(group->ItemIndex(), 1) << c.name << " starts on its second item";
        EXPECT_EQ(group->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }

    // Labels: caption, place and white text (a label may be wider than designed when
    // its text needs it).
    const ControlCase labels[] = {
        {"Label1", {8, 112, 83, 13}, "North Orientation:"},
        {"Label2", {85, 131, 18, 13}, "deg"},
        {"Label3", {347, 171, 73, 13}, "Parallel to axis::"},
        {"Label4", {347, 190, 35, 13}, "Start X:"},
        {"Label5", {419, 190, 35, 13}, "Start Y:"},
        {"Label6", {347, 228, 35, 13}, "Stop X:"},
        {"Label7", {419, 228, 35, 13}, "Stop Y:"},
        {"Label8", {387, 266, 66, 13}, "Discretization:"},
        {"Label9", {371, 314, 105, 26}, "No. of points in model ship's contour:"},
    };
    for (const ControlCase &c : labels) {
        const QLabel *label = Child<QLabel>(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.text) << c.name;
        EXPECT_EQ(label->pos(), c.geometry.topLeft()) << c.name;
        EXPECT_EQ(label->height(), c.geometry.height()) << c.name;
        EXPECT_GE(label->width(), c.geometry.width()) << c.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    }
    EXPECT_TRUE(Child<QLabel>("Label9")->wordWrap());
}

TEST_F(TForm1Test, ApplyOptionsTakesTheStartItemsOfTheGroups) {
    // The four switches start opposite to what the groups say, so one that ApplyOptions failed to
    // write would show up: true, false, false, true must become false, true, true, false.
    State.RunOptions = {true, false, false, true, 0};
    form.ApplyOptions();
    EXPECT_FALSE(State.RunOptions.SaveExtraFiles);
    EXPECT_TRUE(State.RunOptions.HeadingFromCompass);
    EXPECT_TRUE(State.RunOptions.LatLonInput);
    EXPECT_FALSE(State.RunOptions.CollisionProbability);
}

// The second and fourth groups run the first group's handler; the third has none. Every
// case starts from SaveExtraFiles on, with the first group on "no".
TEST_F(TForm1Test, GroupClicksRunTheFirstGroupsHandler) {
    struct ClickCase {
        const char *name;
        const char *group;
        int item;
        bool saveExtraFiles;
    };
    const ClickCase cases[] = {
        {"second group: the first group's no", "RadioGroup2", 0, false},
        {"fourth group: the first group's no", "RadioGroup4", 0, false},
        {"third group: no handler", "RadioGroup3", 0, true},
        {"first group's yes", "RadioGroup1", 0, true},
    };
    for (const ClickCase &c : cases) {
        // A new window per case puts the groups back on their second items, so an earlier click
        // cannot influence the next case. State is assigned after construction, which makes the
        // switches independent of anything the constructor does.
        TForm1 fresh;
        State.RunOptions = {true, true, true, false, 0};
        // For RadioGroup2, item 0 is clicked while RadioGroup1 still stands on "no"; the shared
        // handler reads RadioGroup1 and turns SaveExtraFiles from true to false. A click on
        // RadioGroup3 leaves it true.
        QTest::mouseClick(fresh.findChild<RadioGroup *>(QString::fromLatin1(c.group))->Item(c.item),
                          Qt::LeftButton);
        EXPECT_EQ(State.RunOptions.SaveExtraFiles, c.saveExtraFiles) << c.name;
        // The other switches follow their groups only at START.
        EXPECT_TRUE(State.RunOptions.HeadingFromCompass) << c.name;
        EXPECT_TRUE(State.RunOptions.LatLonInput) << c.name;
        EXPECT_FALSE(State.RunOptions.CollisionProbability) << c.name;
    }
}

// Before the first START there is no study folder: a click on the first group sets its
// switch and makes no Results folder, neither in the working directory nor at the root
// (the Results path of an empty study folder). Once a START has taken the study folder, a
// click makes the Results there.
TEST_F(TForm1Test, GroupClickMakesResultsOnlyInTheStudyFolderOfAStart) {
    namespace fs = std::filesystem;
    // Two separate folders tell apart a path relative to the working directory from one built on
    // State.BaseDir; with one folder both would give the same Results.
    StudyFolder working, started;
    working.Enter();
    // A /Results may already exist on the machine, so the test compares with this earlier state
    // instead of requiring absence, and the cleanup leaves an existing one alone.
    const bool rootHadResults = fs::exists("/Results");
    State.RunOptions.SaveExtraFiles = false;
    ClickItem("RadioGroup1", 0);
    EXPECT_TRUE(State.RunOptions.SaveExtraFiles);
    EXPECT_FALSE(working.Exists("Results"));
    EXPECT_EQ(fs::exists("/Results"), rootHadResults);
    if (!rootHadResults)
        fs::remove("/Results"); // made by a faulty click

    State.BaseDir = started.Path(); // as START leaves it
    // This click chooses "no", yet Results is expected: making the folder depends on BaseDir being
    // set, not on the switch being turned on.
    ClickItem("RadioGroup1", 1);
    EXPECT_FALSE(State.RunOptions.SaveExtraFiles);
    EXPECT_TRUE(fs::is_directory(started / "Results"));
    EXPECT_FALSE(working.Exists("Results"));
    // Keeps the path of this test's own folder from remaining in State after the test.
    State.BaseDir.clear();
}

TEST_F(TForm1Test, WindowOperationsWriteTheirControls) {
    // The arguments go start X, stop X, start Y, stop Y, step, which matches Edit3 to Edit7 in
    // order. The values pin the rounding: 409000.5 must give 409001, where rounding half to even
    // would give 409000, and -0.2 keeps its sign as "-0". The step has one decimal.
    form.ShowAxis(408568.434, 409000.5, 6098400.49, -0.2, 25);
    EXPECT_EQ(EditText("Edit3"), "408568");
    EXPECT_EQ(EditText("Edit4"), "409001");
    EXPECT_EQ(EditText("Edit5"), "6098400");
    EXPECT_EQ(EditText("Edit6"), "-0");
    EXPECT_EQ(EditText("Edit7"), "25.0");
    form.ShowHullCount(254);
    EXPECT_EQ(EditText("Edit8"), "254");
    form.ShowStatus("Reading data and creating necessary files...");
    EXPECT_EQ(EditText("Edit2"), "Reading data and creating necessary files...");
    form.ShowPassage("Passage computed: run1.txt");
    EXPECT_EQ(Child<QPlainTextEdit>("Memo1")->toPlainText(), "Passage computed: run1.txt");
    // An empty text clears the memo, so ShowPassage replaces what was there; AddTrialName below
    // appends instead.
    form.ShowPassage("");
    EXPECT_EQ(Child<QPlainTextEdit>("Memo1")->toPlainText(), "");
    form.AddTrialName("run1.txt");
    form.AddTrialName("run2.txt");
    ASSERT_EQ(Child<QListWidget>("ListBox1")->count(), 2);
    EXPECT_EQ(Child<QListWidget>("ListBox1")->item(1)->text(), "run2.txt");
    // The text comes back as typed. Whether it is a valid integer is decided by the run, as the
    // error test below shows.
    Child<QLineEdit>("Edit1")->setText("-5");
    EXPECT_EQ(form.NorthOrientationText(), "-5");
}

TEST_F(TForm1Test, ClosingTheMainWindowClosesThePlotter) {
    form.show();
    plotter.ShowPlotter();
    ASSERT_TRUE(plotter.isVisible());
    // With no run in progress close() succeeds; during a run it returns false although the windows
    // disappear.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(plotter.isVisible());
}

// What the user sees of the dialogs of one run.
struct DialogSeen {
    // An empty title means that the dialog was never recorded, which later tests use as proof that
    // it did not open.
    QString title, directory;
    QFileDialog::FileMode mode{};
    // The defaults are the opposite of what is expected during a run, so a dialog that was never
    // recorded cannot pass those checks.
    bool startEnabled = true, progressShown = false, plotterWaits = false;
};

// The answerer plays the user: a modal dialog holds up the run until someone closes it, so a
// handler is registered under each expected dialog's object name. Tests register a name again to
// replace the default answer.
class TForm1RunTest : public TForm1Test {
  protected:
    void SetUp() override {
        // The base set-up comes first because it connects the plotter and empties BaseDir. The
        // study is then written before its folder becomes the working directory, which is where
        // the ship dialog is expected to open.
        TForm1Test::SetUp();
        WriteGuiStudy(study);
        study.Enter();
        ClickItem("RadioGroup3", 0); // the study's positions are UTM
        answerer.On(QStringLiteral("OpenDialog1"), [this](QWidget *dialog) {
            Record(dialog, ship);
            ModalAnswerer::Choose(dialog, QStringLiteral("ship.txt"));
        });
        // Several files are chosen by typing their names in quotes, separated by spaces, the form
        // a file dialog accepts for multiple selection.
        answerer.On(QStringLiteral("OpenDialog2"), [this](QWidget *dialog) {
            Record(dialog, trials);
            ModalAnswerer::Choose(dialog, QStringLiteral("\"run1.txt\" \"run2.txt\" \"run3.txt\""));
        });
        // The texts are saved before accept() closes the box and lets the run end. An errorText
        // still empty after a run means that no error box was answered.
        answerer.On(QStringLiteral("ErrorBox"), [this](QWidget *box) {
            errorTitle = box->windowTitle();
            errorText = qobject_cast<QMessageBox *>(box)->text();
            qobject_cast<QMessageBox *>(box)->accept();
        });
    }

    // Called while the dialog is open, so the button, the progress bar and the plotter are caught
    // in their mid-run state. The progress bar counts as visible only if the main window itself is
    // shown, so a test that checks progressShown must show the form first.
    void Record(QWidget *dialog, DialogSeen &seen) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        seen.title = fileDialog->windowTitle();
        seen.directory = fileDialog->directory().absolutePath();
        seen.mode = fileDialog->fileMode();
        seen.startEnabled = Child<QPushButton>("Start")->isEnabled();
        seen.progressShown = Child<QProgressBar>("RunProgressBar")->isVisible();
        seen.plotterWaits = plotter.RunInProgress();
    }

    // Presses START and waits until the run has ended.
    void RunThroughStart() {
        // The spy is created before the click so that no signal is missed. The wait needs a signal
        // emitted after it begins, so it depends on the click returning while the run goes on in
        // the event loop. It gives up after 60 seconds; that failure leaves this helper, not the
        // calling test.
        QSignalSpy finished(&form, &TForm1::RunFinished);
        QTest::mouseClick(Child<QPushButton>("Start"), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(60000));
    }

    StudyFolder study;
    ModalAnswerer answerer;
    DialogSeen ship, trials;
    QString errorTitle, errorText;
};

TEST_F(TForm1RunTest, TwoRunsThroughStartFillTheWindowAndShowThePlotter) {
    form.show();
    RunThroughStart();
    EXPECT_EQ(errorText, "");

    EXPECT_EQ(ship.title, "Choose file with ship's parameters...");
    EXPECT_EQ(QDir(ship.directory), QDir(QString::fromStdString(study.Path())));
    EXPECT_EQ(ship.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(trials.title, "Choose files with simulation trials...");
    EXPECT_EQ(QDir(trials.directory), QDir(QString::fromStdString(study / "Trials")));
    EXPECT_EQ(trials.mode, QFileDialog::ExistingFiles);
    EXPECT_FALSE(ship.startEnabled) << "START is disabled while the run is in progress";
    EXPECT_TRUE(ship.progressShown);
    EXPECT_TRUE(trials.plotterWaits) << "the plotter keeps away from the state meanwhile";

    // Start and stop share X, so the axis runs along Y alone: 6098600 - 6098400 = 200 m in steps
    // of 25 m.
    EXPECT_EQ(EditText("Edit3"), "408568");
    EXPECT_EQ(EditText("Edit4"), "408568");
    EXPECT_EQ(EditText("Edit5"), "6098400");
    EXPECT_EQ(EditText("Edit6"), "6098600");
    EXPECT_EQ(EditText("Edit7"), "25.0");
    EXPECT_EQ(EditText("Edit8"), "5");
    EXPECT_EQ(EditText("Edit2"), "Finished with manoeuvring area calculation...");
    // Three passages were computed, but each text replaces the one before it, so the last one
    // remains.
    EXPECT_EQ(Child<QPlainTextEdit>("Memo1")->toPlainText(), "Passage computed: run3.txt");
    EXPECT_TRUE(Child<QPushButton>("Start")->isEnabled());
    EXPECT_FALSE(Child<QProgressBar>("RunProgressBar")->isVisible());

    // The plotter shows the run: the buoys' red squares and the boundary lines through the
    // 200 m / 25 m = 8 reported stations.
    EXPECT_TRUE(plotter.isVisible());
    EXPECT_FALSE(plotter.RunInProgress());
    EXPECT_EQ(State.BoundaryRowCount, 8);
    // A lower bound of 72 red pixels, not an exact count, so small changes in drawing do not break
    // the test.
    EXPECT_GT(CountColour(plotter.Picture(), Red), 2 * 36);

    // The second run appends its three names to the first three, so entry i must be expected[i %
    // 3]; entry 4, for example, is run2.txt again.
    RunThroughStart();
    const QListWidget *list = Child<QListWidget>("ListBox1");
    ASSERT_EQ(list->count(), 6) << "the list is never cleared";
    const char *const expected[] = {"run1.txt", "run2.txt", "run3.txt"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list->item(i)->text(), expected[i % 3]) << i;
}

// A run cannot be cut short: closing the window hides both windows at once, and the run
// ends without asking anything more or showing anything.
TEST_F(TForm1RunTest, ClosingDuringARunAsksNothingMore) {
    // Should the dialog open after all, recording it makes the title check fail, and rejecting it
    // lets the run end instead of waiting for an answer.
    answerer.On(QStringLiteral("OpenDialog1"), [this](QWidget *dialog) {
        Record(dialog, ship);
        qobject_cast<QDialog *>(dialog)->reject();
    });
    form.show();
    QSignalSpy finished(&form, &TForm1::RunFinished);
    QTest::mouseClick(Child<QPushButton>("Start"), Qt::LeftButton);
    // Depends on the run still being in progress right after the click. The refused close and the
    // hidden window belong together: the window object must survive until RunFinished.
    EXPECT_FALSE(form.close()) << "the window waits for the run";
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(ship.title, "") << "no dialog after the window was closed";
    EXPECT_EQ(errorText, "");
    EXPECT_FALSE(plotter.isVisible());
    EXPECT_FALSE(form.RunInProgress());
}

TEST_F(TForm1RunTest, ErrorEndsTheRunInAMessageBoxAndTheWindowStaysUsable) {
    // A number, but not an integer, so it is rejected before a file is asked for. The later checks
    // make sure that the error path also enables START again and releases the plotter.
    Child<QLineEdit>("Edit1")->setText("12.5");
    RunThroughStart();
    EXPECT_EQ(errorTitle, "Navorel");
    EXPECT_EQ(errorText, "'12.5' is not a valid integer value.");
    EXPECT_EQ(ship.title, "") << "the run ended before the dialogs";
    EXPECT_TRUE(Child<QPushButton>("Start")->isEnabled());
    EXPECT_FALSE(plotter.isVisible());
    EXPECT_FALSE(plotter.RunInProgress());
}

// A cancelled dialog is no error: no error box, the run does not start, and the status
// line says why; nothing is written.
TEST_F(TForm1RunTest, ACancelledDialogEndsTheRunWithItsReasonInTheStatusLine) {
    struct Case {
        const char *dialog;
        const char *status;
    };
    // The trial dialog first: the ship dialog cancelled stays so.
    const Case cases[] = {{"OpenDialog2", "No trial files were chosen."},
                          {"OpenDialog1", "No ship file was chosen."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        // Removes what an earlier pass may have left, so the emptiness check speaks for this run
        // alone; a missing folder is no error here.
        std::filesystem::remove_all(study / "Results");
        // The replaced handler stays for the next pass. The ship file is asked for first, so
        // cancelling it first would keep the second case from reaching the trial dialog.
        answerer.On(QString::fromLatin1(c.dialog),
                    [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
        RunThroughStart();
        EXPECT_EQ(errorText, "");
        EXPECT_EQ(EditText("Edit2"), c.status);
        EXPECT_FALSE(plotter.isVisible());
        EXPECT_TRUE(study.Results().empty());
    }
}

// The ship file is checked when it is chosen: a FIFO (which a reader would wait on for
// ever) brings the dialog back with the reason, and the next choice runs.
TEST_F(TForm1RunTest, AShipFileThatCannotBeReadBringsTheDialogBack) {
    ASSERT_EQ(::mkfifo((study / "fifo").c_str(), 0600), 0);
    int asked = 0;
    QString reason;
    // The first request gets the FIFO, later ones ship.txt, so a final count of 2 means exactly
    // one repeat. The handlers refer to local variables and may run only while this test body
    // does.
    answerer.On(QStringLiteral("OpenDialog1"), [&asked](QWidget *dialog) {
        ModalAnswerer::Choose(dialog,
                              ++asked == 1 ? QStringLiteral("fifo") : QStringLiteral("ship.txt"));
    });
    // The refusal has its own box, apart from ErrorBox, so errorText stays empty and the run goes
    // on.
    answerer.On(QStringLiteral("ShipFileBox"), [&reason](QWidget *box) {
        reason = qobject_cast<QMessageBox *>(box)->text();
        qobject_cast<QMessageBox *>(box)->accept();
    });
    RunThroughStart();
    EXPECT_EQ(asked, 2);
    // Only the end is compared because the message begins with the path of the test's folder,
    // which varies.
    EXPECT_TRUE(reason.endsWith("fifo: not a regular file (a FIFO or a device) (the ship file)"))
        << reason.toStdString();
    EXPECT_EQ(errorText, "");
    // The hull count of ship.txt shows that the second choice was the one read.
    EXPECT_EQ(EditText("Edit8"), "5");
    EXPECT_TRUE(plotter.isVisible());
}

// What is likely wrong but can be meant: a line under the passage and a note at the end of
// the run, not an error box. The status line's tooltip says where the results went.
TEST_F(TForm1RunTest, WarningsStandUnderThePassageAndAtTheEnd) {
    // The chart configuration still names this file, so the run has something to warn about but
    // can finish.
    std::filesystem::remove(study / "buoys.txt");
    RunThroughStart();
    EXPECT_EQ(errorText, "");
    const QString memo = Child<QPlainTextEdit>("Memo1")->toPlainText();
    // The memo is checked from both ends, since the warning has the varying folder path in its
    // middle.
    EXPECT_TRUE(memo.startsWith("Passage computed: run3.txt\nWarning: viewer_Rirar10.cfg: "
                                "chart feature 2 "))
        << memo.toStdString();
    EXPECT_TRUE(memo.endsWith("buoys.txt: not found; the chart is drawn without it"))
        << memo.toStdString();
    EXPECT_EQ(EditText("Edit2"),
              "Finished with manoeuvring area calculation... 1 warning (in the passage list).");
    EXPECT_EQ(Child<QLineEdit>("Edit2")->toolTip(),
              QString::fromStdString("Results in " + study.Path() + "/Results/"));
}

// Grid headings turn true headings at geographic positions: under UTM the box is greyed
// and the run takes it as off.
TEST_F(TForm1Test, GridHeadingsBoxIsGreyedUnderUtm) {
    auto *box = Child<QCheckBox>("GridHeadingsCheckBox");
    EXPECT_TRUE(box->isEnabled()) << "Lat Lon at start";
    box->setChecked(true);
    // The click alone greys the box, before ApplyOptions is called. Its tick remains, and
    // ApplyOptions must still store false because the coordinates are UTM.
    ClickItem("RadioGroup3", 0);
    EXPECT_FALSE(box->isEnabled());
    form.ApplyOptions();
    EXPECT_FALSE(ExtraOptions.GridHeadings);
    // The box is not ticked again: returning to Lat Lon makes the earlier tick count once more, so
    // GridHeadings becomes true.
    ClickItem("RadioGroup3", 1);
    EXPECT_TRUE(box->isEnabled());
    form.ApplyOptions();
    EXPECT_TRUE(ExtraOptions.GridHeadings);
    // The fixture's set-up does not reset ExtraOptions, so the defaults are restored here for the
    // tests that follow.
    ExtraOptions = ExtraOptionSettings();
}

// The checklist of the chart features' roles: reached with the clearances only, it lists
// the features of types 1 to 5 of the study in the current folder at their roles, and START
// takes the roles that differ from the defaults (none with the defaults, none without the
// clearances).
TEST_F(TForm1Test, FeatureRolesChecklistGivesTheRunItsRoles) {
    StudyFolder study;
    study.Write("viewer_Rirar10.cfg", "roles\r\n\r\n\r\n\r\n0 1000 0\r\n\r\n\r\n\r\n1\r\n\r\n"
                                      "0 100 0 0 10\r\n\r\n\r\n\r\n\r\n\r\n4\r\n"
                                      "coast.txt 2 1\r\nedge.txt 2 2\r\nlead.txt 2 5\r\n"
                                      "other.txt 2 7\r\n");
    study.Enter();
    auto *button = Child<QPushButton>("FeatureRolesButton");
    auto *clearances = Child<QCheckBox>("ClearancesCheckBox");
    EXPECT_FALSE(button->isEnabled());
    clearances->setChecked(true);
    EXPECT_TRUE(button->isEnabled());
    // Opens the checklist and returns its table.
    const auto open = [&]() -> QTableWidget * {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(button, Qt::LeftButton);
        for (auto *dialog : form.findChildren<FeatureRolesDialog *>())
            if (dialog->isVisible())
                return dialog->findChild<QTableWidget *>(QStringLiteral("FeatureRoleTable"));
        return nullptr;
    };
    const auto accept = [&](QTableWidget *table) {
        qobject_cast<QDialog *>(table->parentWidget())->accept();
        form.ApplyOptions();
    };
    QTableWidget *table = open();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3) << "type 7 is drawn by no one";
    const char *files[] = {"coast.txt", "edge.txt", "lead.txt"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(table->item(row, 0)->text(), files[row]);
        EXPECT_EQ(table->item(row, 0)->checkState(), Qt::Checked) << "measured";
        EXPECT_EQ(table->item(row, 2)->checkState(), row == 2 ? Qt::Checked : Qt::Unchecked);
    }
    accept(table);
    EXPECT_TRUE(ExtraOptions.FeatureRoles.empty()) << "the defaults change nothing";

    table = open();
    ASSERT_NE(table, nullptr);
    table->item(0, 0)->setCheckState(Qt::Unchecked);
    table->item(1, 2)->setCheckState(Qt::Checked);
    table->item(2, 2)->setCheckState(Qt::Unchecked);
    accept(table);
    const auto roles = [] {
        std::vector<std::pair<std::string, FeatureRole>> list;
        for (const FeatureRoleSetting &setting : ExtraOptions.FeatureRoles)
            list.emplace_back(setting.File, setting.Role);
        return list;
    };
    const std::vector<std::pair<std::string, FeatureRole>> chosen = {
        {"coast.txt", FeatureRole::Off},
        {"edge.txt", FeatureRole::Line},
        {"lead.txt", FeatureRole::Obstacle}};
    EXPECT_EQ(roles(), chosen);
    EXPECT_EQ(EditText("Edit2"), "Chart features with a role of their own: 3");

    // Opened again, the checklist shows them; cancelled, they stay.
    table = open();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(table->item(1, 2)->checkState(), Qt::Checked);
    EXPECT_EQ(table->item(2, 2)->checkState(), Qt::Unchecked);
    qobject_cast<QDialog *>(table->parentWidget())->reject();
    form.ApplyOptions();
    EXPECT_EQ(roles(), chosen);

    clearances->setChecked(false);
    form.ApplyOptions();
    EXPECT_TRUE(ExtraOptions.FeatureRoles.empty()) << "without the clearances";
    study.Leave();
    ExtraOptions = ExtraOptionSettings();
}

// A picture saved from the plotter into Results after a run joins that run's manifest;
// the next START sets it aside into earlier/ with that manifest, and does not list it as
// its own.
TEST_F(TForm1RunTest, APictureSavedAfterARunJoinsItsManifest) {
    answerer.On(QStringLiteral("SavePictureDialog"), [](QWidget *dialog) {
        QMetaObject::invokeMethod(qobject_cast<QFileDialog *>(dialog), "accept",
                                  Qt::DirectConnection);
    });
    const auto listed = [this](const std::string &manifest) {
        return study.Read(manifest).find("\"name\": \"plot.png\"") != std::string::npos;
    };
    form.show();
    RunThroughStart();
    ASSERT_EQ(errorText, "");
    plotter.findChild<QAction *>(QStringLiteral("SavePicture"))->trigger();
    ASSERT_TRUE(study.Exists("Results/plot.png"));
    EXPECT_TRUE(listed("Results/run.json"));
    const std::string picture = study.Read("Results/plot.png");
    RunThroughStart();
    ASSERT_EQ(errorText, "");
    EXPECT_FALSE(listed("Results/run.json"));
    EXPECT_EQ(study.Read("Results/earlier/plot.png"), picture);
    EXPECT_TRUE(listed("Results/earlier/run.json"));
}

} // namespace
} // namespace navorel
