// "Compare with results..." in the plotter: another result folder's outermost boundaries
// over the plot in the palette's colours, listed and removable; a folder whose axes differ
// from the completed run's is refused.

#include "GisStudy.h"
#include "PlotPixels.h"

#include "plot/ScenarioPalette.h"
#include "plotter/TForm2.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <fstream>

namespace navorel {
namespace {

namespace fs = std::filesystem;
using namespace navorel::testing;

// A copy of the run's result folder whose manifest names another study folder.
void CopyResults(const StudyFolder &from, const std::string &to, const std::string &studyOf) {
    fs::copy(from / "Results", to, fs::copy_options::recursive);
    std::string manifest = from.Read("Results/run.json");
    const std::string own = "\"study_folder\": \"" + from.Path() + "\"";
    const auto at = manifest.find(own);
    ASSERT_NE(at, std::string::npos);
    manifest.replace(at, own.size(), "\"study_folder\": \"" + studyOf + "\"");
    std::ofstream(to + "/run.json", std::ios::binary) << manifest;
}

TEST(ComparedResultsTest, OverlaysTakeTheNextColourAndComeOffAgain) {
    TForm2 form;
    QString error;
    EXPECT_FALSE(form.AddComparedResults(QStringLiteral("/nowhere"), error));
    EXPECT_EQ(error, QStringLiteral("Results can be compared after a completed run."));

    StudyFolder study, other;
    WriteStudy(study, false);
    form.SetRunInProgress(true);
    RunStudy(study, false);
    form.SetRunInProgress(false);
    form.ZoomClick();
    const QImage before = form.Picture();
    EXPECT_EQ(CountColour(before, ScenarioColour(0)), 0);

    CopyResults(study, other / "flood", study.Path());
    CopyResults(study, other / "ebb", study.Path());
    ASSERT_TRUE(form.AddComparedResults(QString::fromStdString(other / "flood"), error))
        << error.toStdString();
    ASSERT_TRUE(form.AddComparedResults(QString::fromStdString(other / "ebb"), error));
    ASSERT_EQ(form.ComparedResults().size(), 2u);
    EXPECT_EQ(form.ComparedResults()[0].Name, QStringLiteral("flood"));
    EXPECT_EQ(form.ComparedResults()[1].Colour, ScenarioColour(1));
    // Two axes, two sides each.
    EXPECT_EQ(form.ComparedResults()[0].Lines.size(), 4u);
    // The same boundaries as the run's: the last overlay drawn covers the others, and the
    // legend shows every colour.
    EXPECT_GT(CountColour(form.Picture(), ScenarioColour(1)), 50);
    EXPECT_GT(CountColour(form.Picture(), ScenarioColour(0)), 10);

    QAction *remove = form.findChild<QAction *>(QStringLiteral("RemoveComparedResults"));
    ASSERT_NE(remove, nullptr);
    ASSERT_EQ(remove->menu()->actions().size(), 2);
    remove->menu()->actions().at(0)->trigger();
    ASSERT_EQ(form.ComparedResults().size(), 1u);
    EXPECT_EQ(form.ComparedResults()[0].Name, QStringLiteral("ebb"));
    // The colour freed is the next one given.
    ASSERT_TRUE(form.AddComparedResults(QString::fromStdString(other / "flood"), error));
    EXPECT_EQ(form.ComparedResults()[1].Colour, ScenarioColour(0));
    form.RemoveComparedResults(1);
    form.RemoveComparedResults(0);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(form.Picture(), before);
}

TEST(ComparedResultsTest, AFolderWithOtherAxesIsRefused) {
    TForm2 form;
    StudyFolder study, widened;
    WriteStudy(study, false);
    form.SetRunInProgress(true);
    RunStudy(study, false);
    form.SetRunInProgress(false);
    // The same study with its second axis 10 m further east.
    WriteStudy(widened, false);
    std::string config = widened.Read("viewer_Rirar10.cfg");
    config.replace(config.find("424550 424550"), 13, "424560 424560");
    widened.Write("viewer_Rirar10.cfg", config);
    CopyResults(study, widened / "Results-copy", widened.Path());

    QString error;
    EXPECT_FALSE(form.AddComparedResults(QString::fromStdString(widened / "Results-copy"), error));
    EXPECT_NE(error.indexOf(QStringLiteral("axis 2 runs from (424560.000")), -1)
        << error.toStdString();
    EXPECT_TRUE(form.ComparedResults().empty());

    // An overlay is read again after every run, and dropped once its axes no longer match.
    ASSERT_TRUE(form.AddComparedResults(QString::fromStdString(study / "Results"), error));
    form.SetRunInProgress(true);
    RunStudy(widened, false);
    form.SetRunInProgress(false);
    EXPECT_TRUE(form.ComparedResults().empty());
}

} // namespace
} // namespace navorel
