// START pressed twice in the main window, on the offscreen platform: a large study, then a
// small one in another folder. The small study's Results must be those that navorel-batch
// writes for it in a fresh process, for every combination of the options.

#include "BatchProcess.h"
#include "GuiStudy.h"
#include "RepeatedRunsStudy.h"
#include "StudyFolder.h"

#include "app/TForm1.h"
#include "plotter/RadioGroup.h"
#include "plotter/TForm2.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

namespace navorel {
namespace {

using namespace navorel::testing;

class RepeatedStart : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        form.SetPlotter(&plotter);
        State.TrialCount = 0;
        answerer.On(QStringLiteral("OpenDialog1"), [](QWidget *dialog) {
            ModalAnswerer::Choose(dialog, QStringLiteral("ship.txt"));
        });
        answerer.On(QStringLiteral("OpenDialog2"),
                    [this](QWidget *dialog) { ModalAnswerer::Choose(dialog, typedTrials); });
        answerer.On(QStringLiteral("ErrorBox"), [this](QWidget *box) {
            errorText = qobject_cast<QMessageBox *>(box)->text();
            qobject_cast<QMessageBox *>(box)->accept();
        });
        form.show();
    }

    void Click(const char *group, bool firstItem) {
        auto *radio = form.findChild<RadioGroup *>(QString::fromLatin1(group));
        ASSERT_NE(radio, nullptr) << group;
        QTest::mouseClick(radio->Item(firstItem ? 0 : 1), Qt::LeftButton);
    }

    // Sets the options and the north orientation, makes folder the working directory and
    // presses START, choosing the ship and every trial of the layout in the dialogs.
    void Start(StudyFolder &folder, const StudyShape &shape, const Options &o, const char *north) {
        Click("RadioGroup1", o.extra);
        Click("RadioGroup2", o.twoPositions);
        Click("RadioGroup3", !o.latLon);
        Click("RadioGroup4", o.collision);
        form.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QString::fromLatin1(north));
        UseAsTrials(folder, o.twoPositions, o.latLon);
        typedTrials.clear();
        for (int t = 1; t <= shape.trials; ++t)
            typedTrials += QStringLiteral("\"%1\" ").arg(
                QString::fromStdString(NamePart(TrialPath(o.twoPositions, o.latLon, t))));
        errorText.clear();
        folder.Enter();
        QSignalSpy finished(&form, &TForm1::RunFinished);
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Start")), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(60000));
        folder.Leave();
        ASSERT_EQ(errorText, "");
    }

    TForm1 form;
    TForm2 plotter;
    ModalAnswerer answerer;
    QString typedTrials, errorText;
};

TEST_P(RepeatedStart, SmallStudyAfterALargeOneWritesWhatAFreshProcessWrites) {
    const Options options = Options::FromBits(GetParam());
    StudyFolder large, small, fresh;
    StudyWriter(large).Write(LargeStudy());
    StudyWriter(small).Write(SmallStudy());
    StudyWriter(fresh).Write(SmallStudy());

    fresh.Enter();
    const BatchOutcome outcome = RunBatch(BatchArguments(SmallStudy(), options, "-3"));
    fresh.Leave();
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const auto expected = fresh.Results();
    ASSERT_GE(expected.size(), 5u);

    ASSERT_NO_FATAL_FAILURE(Start(large, LargeStudy(), options.Flipped(), "7"));
    ASSERT_NO_FATAL_FAILURE(Start(small, SmallStudy(), options, "-3"));
    EXPECT_EQ(DifferingFiles(small.Results(), expected), "");
}

INSTANTIATE_TEST_SUITE_P(EveryOptionCombination, RepeatedStart, ::testing::Range(0, 16),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return Name(Options::FromBits(info.param));
                         });

} // namespace
} // namespace navorel
