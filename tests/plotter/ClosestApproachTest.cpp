// "Closest approach:" in the plotter: after a run that computed the clearances, the chosen
// passage's closest approach to each chart feature as a short line with its distance, where
// the hand-computed hull and feature points put it; nothing of it without the check box,
// and no control at all after a run without clearances.

#include "PlotPixels.h"
#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "gis/Clearances.h"
#include "gis/CompletedRun.h"
#include "plotter/TForm2.h"
#include "state/ExtraOptions.h"
#include "stats/RunExtras.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QSpinBox>

#include <string>

namespace navorel {
namespace {

using namespace navorel::testing;

const QColor Magenta{255, 0, 255};

// The plot window 0 .. 904 m east from northing 0: at zoom 1 the pixel column of x is x and
// the row of y is 602 - y. A 20 m x 6 m box ship sails due east at 10 m per record along
// northing 300 (passage 1) and 310 (passage 2), past a green mark at (405, 320): the hull
// (y +- 3) comes within 17 m and 7 m of it, straight below the mark.
void WriteApproachStudy(StudyFolder &study) {
    study.Write("viewer_Rirar10.cfg", "approach\r\n\r\n\r\n\r\n0 904 0\r\n\r\n\r\n"
                                      "\r\n1\r\n\r\n100 800 300 300 50\r\n"
                                      "\r\n\r\n\r\n\r\n\r\n1\r\nchart/buoy.txt 1 4\r\n");
    study.Write("chart/buoy.txt", "405 320\r\n");
    study.Write("ship.txt", "box\r\nx y\r\n10 3\r\n-10 3\r\n-10 -3\r\n10 -3\r\n10 3\r\n");
    for (const int northing : {300, 310}) {
        std::string trial = "Time Heading Easting Northing\r\n";
        for (int t = 0; t <= 20; ++t)
            trial += std::to_string(t) + " 90 " + std::to_string(300 + 10 * t) + " " +
                     std::to_string(northing) + "\r\n";
        study.Write("Trials/run" + std::to_string(northing) + ".txt", trial);
    }
}

class ClosestApproachTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = ExtraOptions;
        WriteApproachStudy(study_);
    }
    void TearDown() override {
        ExtraOptions = saved_;
        SetClearanceComputation(nullptr);
    }

    void Run(bool clearances) {
        State.TrialCount = 0;
        ExtraOptions.Clearances = clearances;
        SetClearanceComputation(clearances ? RunClearances : nullptr);
        TestHost host;
        host.Coordinates = 0; // UTM
        host.Ship = {true, {study_ / "ship.txt"}};
        host.Trials = {true, {study_ / "Trials/run300.txt", study_ / "Trials/run310.txt"}};
        form.SetRunInProgress(true);
        study_.Enter();
        ForgetCompletedRun();
        ASSERT_NO_THROW(StartClick(host));
        study_.Leave();
        form.ShowPlotter();
    }

    QGroupBox *Group() { return form.findChild<QGroupBox *>(QStringLiteral("ApproachGroupBox")); }
    QCheckBox *Show() { return form.findChild<QCheckBox *>(QStringLiteral("ApproachCheckBox")); }
    QSpinBox *Passage() {
        return form.findChild<QSpinBox *>(QStringLiteral("ApproachPassageSpinBox"));
    }

    // The magenta pixels of column 405 between the rows of two northings, both included.
    int LinePixels(int fromY, int toY) {
        return CountColour(form.Picture(), Magenta, QRect(405, Row(fromY), 1, fromY - toY + 1));
    }
    // Pixels of the distance label, magenta text blended over the blue: right of the line.
    int LabelPixels(int middleY) {
        int count = 0;
        for (int y = Row(middleY) - 8; y <= Row(middleY) + 8; ++y)
            for (int x = 410; x < 470; ++x) {
                const QColor c = form.Picture().pixelColor(x, y);
                count += c.red() > 100 && c.green() == 0 && c.blue() == 255;
            }
        return count;
    }

    StudyFolder study_;
    ExtraOptionSettings saved_;
    TForm2 form;
};

TEST_F(ClosestApproachTest, LineOfTheChosenPassageFromTheMarkToTheHull) {
    Run(true);
    ASSERT_NE(Group(), nullptr);
    EXPECT_FALSE(Group()->isHidden()) << "shown after a run that computed the clearances";
    EXPECT_FALSE(Show()->isChecked()) << "off until asked for";
    EXPECT_EQ(Passage()->maximum(), 2);
    const QImage off = form.Picture();
    EXPECT_EQ(CountColour(off, Magenta), 0);

    // Passage 1: from the mark (405, 320) down to the hull's side at (405, 303), 17 m.
    Show()->setChecked(true);
    EXPECT_EQ(LinePixels(319, 304), 16);
    EXPECT_EQ(LinePixels(302, 290), 0) << "the line ends at the hull";
    EXPECT_GT(LabelPixels(311), 10) << "the distance beside the line's middle";

    // Passage 2: the hull's side at 313, 7 m below the mark.
    Passage()->setValue(2);
    EXPECT_EQ(LinePixels(319, 314), 6);
    EXPECT_EQ(LinePixels(312, 304), 0);

    // Off again: the picture of the plot alone, pixel for pixel.
    Show()->setChecked(false);
    EXPECT_EQ(form.Picture(), off);
}

TEST_F(ClosestApproachTest, NoControlAfterARunWithoutClearances) {
    Run(true);
    Show()->setChecked(true);
    ASSERT_GT(CountColour(form.Picture(), Magenta), 0);
    Run(false);
    EXPECT_TRUE(Group()->isHidden());
    EXPECT_EQ(CountColour(form.Picture(), Magenta), 0)
        << "the last run's approaches are not drawn over this one";
}

} // namespace
} // namespace navorel
