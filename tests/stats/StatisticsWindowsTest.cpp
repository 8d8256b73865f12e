// The statistics options in the two windows: the main window's options reach the run, the
// plotter draws the tolerance bounds and saves the report; and the tolerance bounds in the
// batch runner's picture and GIS file.

#include "StatisticsStudy.h"

#include "app/TForm1.h"
#include "plotter/RadioGroup.h"
#include "plotter/TForm2.h"
#include "state/ExtraOptions.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace navorel {
namespace {

using testing::StudyFolder;

// Pixels of the tolerance lines' green; no feature of the study has that colour.
int GreenPixels(const QImage &image) {
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 255, 0))
                ++green;
    return green;
}

class StatisticsWindows : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = ExtraOptions; }
    void TearDown() override { ExtraOptions = saved_; }
    ExtraOptionSettings saved_;
};

TEST_F(StatisticsWindows, MainWindowHandsItsOptionsToTheRun) {
    TForm1 form;
    auto *statistics = form.findChild<RadioGroup *>(QStringLiteral("StationStatisticsGroup"));
    auto *grid = form.findChild<QCheckBox *>(QStringLiteral("GridHeadingsCheckBox"));
    auto *clearances = form.findChild<QCheckBox *>(QStringLiteral("ClearancesCheckBox"));
    ASSERT_NE(statistics, nullptr);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(clearances, nullptr);
    // All start off.
    form.ApplyOptions();
    EXPECT_FALSE(ExtraOptions.StationStatistics);
    EXPECT_FALSE(ExtraOptions.GridHeadings);
    EXPECT_FALSE(ExtraOptions.Clearances);
    statistics->SetItemIndex(0);
    grid->setChecked(true);
    clearances->setChecked(true);
    form.ApplyOptions();
    EXPECT_TRUE(ExtraOptions.StationStatistics);
    EXPECT_TRUE(ExtraOptions.GridHeadings);
    EXPECT_TRUE(ExtraOptions.Clearances);
}

TEST_F(StatisticsWindows, PlotterDrawsTheToleranceBoundsAndSavesTheReport) {
    StudyFolder study;
    testing::RunStatisticsStudy(study, false);
    TForm2 plotter;
    plotter.ShowPlotter();
    const int before = GreenPixels(plotter.Picture());
    auto *show = plotter.findChild<QCheckBox *>(QStringLiteral("ToleranceBoundsCheckBox"));
    auto *coverage = plotter.findChild<QDoubleSpinBox *>(QStringLiteral("CoverageSpinBox"));
    ASSERT_NE(show, nullptr);
    ASSERT_NE(coverage, nullptr);
    EXPECT_FALSE(show->isChecked());
    show->setChecked(true);
    EXPECT_TRUE(ExtraOptions.ToleranceLines);
    const int shown = GreenPixels(plotter.Picture());
    EXPECT_EQ(before, 0);
    EXPECT_GT(shown, 200);
    // Another coverage draws other bounds, and is the coverage of the next run.
    const QImage at95 = plotter.Picture();
    coverage->setValue(50);
    EXPECT_EQ(ExtraOptions.Coverage, 0.5);
    EXPECT_NE(plotter.Picture(), at95);

    QAction *save = plotter.findChild<QAction *>(QStringLiteral("SaveReport"));
    ASSERT_NE(save, nullptr);
    QString error;
    EXPECT_TRUE(plotter.SaveReport(QString::fromStdString(study / "plotter.pdf"), error))
        << error.toStdString();
    EXPECT_TRUE(study.Exists("plotter.pdf"));
    EXPECT_TRUE(study.Exists("plotter.json"));
    // While a run is in progress nothing is saved.
    plotter.SetRunInProgress(true);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(plotter.SaveReport(QString::fromStdString(study / "again.pdf"), error));
    EXPECT_FALSE(study.Exists("again.pdf"));
}

// Runs navorel-batch on the study in its folder; returns its exit status.
int Batch(StudyFolder &study, const std::string &arguments) {
    study.Enter();
    const int status = std::system(
        (std::string(NAVOREL_BATCH) + " --quiet --ship ship.txt --coordinates utm " + arguments +
         " Trials/run1.txt Trials/run2.txt Trials/run3.txt Trials/run4.txt Trials/run5.txt"
         " Trials/run6.txt 2>/dev/null")
            .c_str());
    study.Leave();
    return WEXITSTATUS(status);
}

int ToleranceFeatures(const std::string &geojson) {
    QFile file(QString::fromStdString(geojson));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const auto feature : QJsonDocument::fromJson(file.readAll())["features"].toArray()) {
        const QJsonObject properties = feature.toObject()["properties"].toObject();
        if (properties["layer"].toString() == QStringLiteral("boundaries") &&
            properties["kind"].toString() == QStringLiteral("tolerance"))
            ++count;
    }
    return count;
}

TEST_F(StatisticsWindows, BatchPictureAndGisFileCarryTheToleranceBoundsWhenAsked) {
    StudyFolder plain, tolerance;
    testing::WriteStatisticsStudy(plain);
    testing::WriteStatisticsStudy(tolerance);
    ASSERT_EQ(Batch(plain, "--utm-zone 33N --plot plot.png --gis study.geojson"), 0);
    ASSERT_EQ(
        Batch(tolerance, "--utm-zone 33N --plot plot.png --gis study.geojson --tolerance-lines"),
        0);
    EXPECT_EQ(GreenPixels(QImage(QString::fromStdString(plain / "plot.png"))), 0);
    EXPECT_GT(GreenPixels(QImage(QString::fromStdString(tolerance / "plot.png"))), 200);
    // A line on each side of each of the three axes.
    EXPECT_EQ(ToleranceFeatures(plain / "study.geojson"), 0);
    EXPECT_EQ(ToleranceFeatures(tolerance / "study.geojson"), 6);
    EXPECT_EQ(plain.Results(), tolerance.Results());
}

} // namespace
} // namespace navorel
