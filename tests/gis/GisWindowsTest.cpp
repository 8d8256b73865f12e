// The windows' side of the swept areas and the GIS export, offscreen: the plotter's
// "Swept area" check box and its export, and the main window's settings between sessions.

#include "GisStudy.h"
#include "GuiStudy.h"

#include "app/MainWindowSettings.h"
#include "app/TForm1.h"
#include "io/TrialFiles.h"
#include "plot/PlotDrawing.h"
#include "plotter/GisExportDialog.h"
#include "plotter/RadioGroup.h"
#include "plotter/TForm2.h"
#include "state/RunRecords.h"
#include "state/Variables_graph.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace navorel {
namespace {

const QColor Blue{0, 0, 255};

// A 904 m plot window from (0, 0): one pixel per metre, row 602 - y for northing y.
int Row(double y) { return 602 - static_cast<int>(y); }

QImage Plot(const PlotSettings &settings = PlotSettings()) {
    QImage image(settings.Width, settings.Height, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawPlot(painter, settings);
    return image;
}

class PlotterSweptArea : public ::testing::Test {
  protected:
    void SetUp() override {
        State.ViewWindow = {0, 904, 0, 452, 301};
        State.FeatureCount = 0;
        State.BoundaryRowCount = 0;
        // A 40 m by 20 m box sailing east in ten 10 m steps: it sweeps 380..510 by 340..360,
        // clear of the grid lines.
        State.AxisCount = 1;
        State.TrialCount = 1;
        State.HullCount = 5;
        State.RecordCount[1] = 10;
        for (std::size_t r = 1; r <= 10; ++r) {
            const double x = 400 + 10.0 * (r - 1);
            const TPoint box[5] = {
                {x - 20, 340}, {x + 20, 340}, {x + 20, 360}, {x - 20, 360}, {x - 20, 340}};
            for (std::size_t i = 1; i <= 5; ++i)
                State.PositionHistory[i][r][1] = box[i - 1];
        }
        // The axis copies lie off the picture.
        State.AxisLines[1] = {{-100, -100}, {-100, -100}};
        KeepCompletedRun({}); // as the run sequence does when the run completes
    }

    QCheckBox *Box() { return form.findChild<QCheckBox *>(QStringLiteral("SweptAreaCheckBox")); }

    TForm2 form;
};

TEST_F(PlotterSweptArea, CheckBoxOffLeavesThePlotAsItWasAndOnVeilsTheSweptArea) {
    form.ShowPlotter();
    QCheckBox *box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Swept area");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->geometry(), QRect(456, 12, 90, 17));
    const QImage plain = Plot();
    EXPECT_EQ(form.Picture(), plain);

    // Between the contours' edges, 5 m in from the stern of the first step: blue, then
    // veiled; outside the swept area blue in both.
    const QPoint inside(385, Row(350)), outside(385, Row(370));
    EXPECT_EQ(plain.pixelColor(inside), Blue);
    box->click();
    const QColor veiled = form.Picture().pixelColor(inside);
    EXPECT_NE(veiled, Blue);
    EXPECT_EQ(veiled.blue(), 255);
    EXPECT_GT(veiled.red(), 40);
    EXPECT_EQ(veiled.red(), veiled.green());
    EXPECT_EQ(form.Picture().pixelColor(outside), Blue);
    // The white outline runs along the union's west edge, beside the first contour.
    EXPECT_EQ(form.Picture().pixelColor(380, Row(350)), QColor(255, 255, 255));

    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(form.SavePicture(dir.filePath(QStringLiteral("swept.png")), error))
        << error.toStdString();
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("swept.png"))).pixelColor(inside), veiled);

    box->click();
    EXPECT_EQ(form.Picture(), plain);
}

TEST_F(PlotterSweptArea, ANewRunShowsItsOwnSweptArea) {
    form.ShowPlotter();
    Box()->click();
    const QPoint before(385, Row(350)), after(385, Row(250));
    EXPECT_NE(form.Picture().pixelColor(before), Blue);

    form.SetRunInProgress(true);
    ResetRunRecords(); // the run's first step
    EXPECT_FALSE(Box()->isEnabled());
    for (std::size_t r = 1; r <= 10; ++r)
        for (std::size_t i = 1; i <= 5; ++i)
            State.PositionHistory[i][r][1].y -= 100;
    KeepCompletedRun({});
    form.ShowPlotter(); // the run's last step
    EXPECT_TRUE(Box()->isChecked());
    EXPECT_EQ(form.Picture().pixelColor(before), Blue);
    EXPECT_NE(form.Picture().pixelColor(after), Blue);
}

TEST(PlotterExport, WritesTheStudyOnlyWithItsZone) {
    testing::StudyFolder study;
    testing::WriteStudy(study, false);
    testing::RunStudy(study, false);
    TForm2 form;
    form.ShowPlotter();
    const QString path = QString::fromStdString(study / "plotter.gpkg");
    QString error;

    EXPECT_FALSE(form.ExportForGis(path, QString(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("give the zone"))) << error.toStdString();
    EXPECT_FALSE(form.ExportForGis(path, QStringLiteral("33X"), error));
    form.SetRunInProgress(true);
    ResetRunRecords(); // the run's first step
    EXPECT_FALSE(form.ExportForGis(path, QStringLiteral("33N"), error));
    form.SetRunInProgress(false);
    EXPECT_FALSE(form.ExportForGis(path, QStringLiteral("33N"), error))
        << "a run that did not complete leaves nothing to export";
    EXPECT_FALSE(study.Exists("plotter.gpkg"));

    KeepCompletedRun(TrackFileNames()); // as the run sequence does when the run completes
    form.ShowPlotter();
    ASSERT_TRUE(form.ExportForGis(path, QStringLiteral("33N"), error)) << error.toStdString();
    GDALAllRegister();
    auto *data = static_cast<GDALDataset *>(GDALOpenEx(QFile::encodeName(path).constData(),
                                                       GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                                       nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetLayerCount(), 11);
    GDALClose(data);
}

// The dialog takes a GeoPackage or GeoJSON name and a zone; the trials' own zone stands
// fixed in its field.
TEST(PlotterExport, DialogAcceptsAGisFileAndAZoneOnly) {
    const struct {
        const char *name;
        const char *trialZone, *path, *zone;
        bool accepted;
    } cases[] = {
        {"GeoPackageAndZone", "", "/tmp/a.gpkg", "33N", true},
        {"GeoJsonAndSouthernZone", "", "/tmp/a.GeoJSON", " 7s ", true},
        {"NoZone", "", "/tmp/a.gpkg", "", false},
        {"NotAZone", "", "/tmp/a.gpkg", "33", false},
        {"OtherFormat", "", "/tmp/a.shp", "33N", false},
        {"NoFile", "", "", "33N", false},
        {"ZoneOfTheTrials", "34N", "/tmp/a.gpkg", "", true},
    };
    for (const auto &c : cases) {
        GisExportDialog dialog(QString::fromLatin1(c.trialZone), QString(), QString(),
                               QString::fromLatin1(c.path));
        auto *zone = dialog.findChild<QLineEdit *>(QStringLiteral("ZoneEdit"));
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->isReadOnly(), *c.trialZone != '\0') << c.name;
        if (!zone->isReadOnly())
            zone->setText(QString::fromLatin1(c.zone));
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("ProblemLabel"))->isHidden(),
                  c.accepted)
            << c.name;
    }
}

// The button of a dialog's button box with the given role.
QAbstractButton *Button(QWidget *dialog, QDialogButtonBox::ButtonRole role) {
    auto *box = dialog->findChild<QDialogButtonBox *>();
    for (QAbstractButton *button : box->buttons())
        if (box->buttonRole(button) == role)
            return button;
    return nullptr;
}

// The context menu's "Export for GIS..." after a run of grid trials: the file chosen in the
// file dialog, the zone typed (the dialog refuses to export before it is), the GeoPackage
// written there in that zone's grid; cancelled, the export writes nothing.
TEST(PlotterExport, ContextMenuExportWritesTheChosenFileInTheTypedZone) {
    testing::StudyFolder study;
    testing::WriteStudy(study, false);
    testing::RunStudy(study, false);
    TForm2 form;
    form.ShowPlotter();
    ASSERT_EQ(form.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *exportForGis = nullptr;
    for (QAction *action : form.actions())
        if (action->text() == QStringLiteral("Export for GIS..."))
            exportForGis = action;
    ASSERT_NE(exportForGis, nullptr);

    testing::ModalAnswerer answerer;
    QString warning;
    answerer.On(QString(), [&warning](QWidget *modal) { // the plotter's message boxes
        const auto *box = qobject_cast<QMessageBox *>(modal);
        warning = box != nullptr ? box->text() : modal->metaObject()->className();
        modal->close();
    });

    // Filled in and cancelled.
    int asked = 0;
    answerer.On(QStringLiteral("GisExportDialog"), [&](QWidget *dialog) {
        ++asked;
        dialog->findChild<QLineEdit *>(QStringLiteral("FileEdit"))
            ->setText(QString::fromStdString(study / "cancelled.gpkg"));
        dialog->findChild<QLineEdit *>(QStringLiteral("ZoneEdit"))->setText(QStringLiteral("33N"));
        Button(dialog, QDialogButtonBox::RejectRole)->click();
    });
    exportForGis->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(study.Exists("cancelled.gpkg"));
    EXPECT_FALSE(study.Exists("cancelled.gpkg.part"));

    // Chosen through "Choose..." by a name without its suffix. The file dialog runs inside the
    // export dialog, which the answerer meets again when the file dialog closes: only its
    // first meeting answers it.
    answerer.On(QStringLiteral("GisFileDialog"), [&study](QWidget *dialog) {
        testing::ModalAnswerer::Choose(dialog, QString::fromStdString(study / "plotter"));
    });
    asked = 0;
    bool zoneAsked = false, refusedWithoutZone = false;
    answerer.On(QStringLiteral("GisExportDialog"), [&](QWidget *dialog) {
        if (asked++ > 0)
            return;
        auto *zone = dialog->findChild<QLineEdit *>(QStringLiteral("ZoneEdit"));
        zoneAsked = !zone->isReadOnly() && zone->text().isEmpty();
        QTimer::singleShot(0, dialog, [dialog, zone, &refusedWithoutZone] {
            dialog->findChild<QPushButton *>(QStringLiteral("ChooseFileButton"))->click();
            QAbstractButton *exportButton = Button(dialog, QDialogButtonBox::AcceptRole);
            const auto *problem = dialog->findChild<QLabel *>(QStringLiteral("ProblemLabel"));
            exportButton->click();
            refusedWithoutZone = dialog->isVisible() && !problem->isHidden();
            zone->setText(QStringLiteral("33S"));
            exportButton->click();
            if (dialog->isVisible()) { // refused still: give up rather than wait
                ADD_FAILURE() << problem->text().toStdString();
                dialog->close();
            }
        });
    });
    exportForGis->trigger();
    EXPECT_EQ(warning, QString());
    EXPECT_TRUE(zoneAsked) << "grid trials name no zone: the field waits for the user's";
    EXPECT_TRUE(refusedWithoutZone);

    GDALAllRegister();
    auto *data = static_cast<GDALDataset *>(GDALOpenEx((study / "plotter.gpkg").c_str(),
                                                       GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                                       nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->GetDriver()->GetDescription(), "GPKG");
    EXPECT_EQ(data->GetLayerCount(), 11);
    for (OGRLayer *layer : data->GetLayers()) {
        const OGRSpatialReference *grid = layer->GetSpatialRef();
        ASSERT_NE(grid, nullptr) << layer->GetName();
        EXPECT_STREQ(grid->GetAuthorityName(nullptr), "EPSG") << layer->GetName();
        EXPECT_STREQ(grid->GetAuthorityCode(nullptr), "32733") << layer->GetName();
    }
    GDALClose(data);
}

class MainWindowSettings : public ::testing::Test {
  protected:
    void SetUp() override { start = QDir::currentPath(); }
    void TearDown() override { QDir::setCurrent(start); }

    static void Choose(TForm1 &form, int extra, int heading, int coordinates, int collision,
                       const char *north) {
        const int items[4] = {extra, heading, coordinates, collision};
        for (int g = 0; g < 4; ++g)
            form.findChild<RadioGroup *>(QStringLiteral("RadioGroup%1").arg(g + 1))
                ->SetItemIndex(items[g]);
        form.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QString::fromLatin1(north));
    }
    static std::vector<int> Items(TForm1 &form) {
        std::vector<int> items;
        for (int g = 1; g <= 4; ++g)
            items.push_back(
                form.findChild<RadioGroup *>(QStringLiteral("RadioGroup%1").arg(g))->ItemIndex());
        return items;
    }

    QString start;
};

TEST_F(MainWindowSettings, RestoreTheOptionsShownAndStartTakesThemAsShown) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("navorel.conf")), QSettings::IniFormat);
    {
        TForm1 first;
        Choose(first, 0, 0, 0, 0, "12");
        first.findChild<QCheckBox *>(QStringLiteral("ClearancesCheckBox"))->setChecked(true);
        SaveMainWindow(first, settings);
    }
    State.RunOptions = {false, true, true, false, 0};
    TForm1 second;
    EXPECT_EQ(Items(second), (std::vector<int>{1, 1, 1, 1})) << "a fresh window's defaults";
    RestoreMainWindow(second, settings);
    EXPECT_EQ(Items(second), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(second.NorthOrientationText(), "12");
    EXPECT_TRUE(second.findChild<QCheckBox *>(QStringLiteral("ClearancesCheckBox"))->isChecked())
        << "Clearances is kept";
    // Restoring runs no handler: the switches change only when START applies the options.
    EXPECT_TRUE(State.RunOptions.HeadingFromCompass);
    EXPECT_FALSE(State.RunOptions.SaveExtraFiles);
    second.ApplyOptions();
    EXPECT_TRUE(State.RunOptions.SaveExtraFiles);
    EXPECT_FALSE(State.RunOptions.HeadingFromCompass);
    EXPECT_FALSE(State.RunOptions.LatLonInput);
    EXPECT_TRUE(State.RunOptions.CollisionProbability);

    // Values a window cannot show are left alone.
    settings.setValue(QStringLiteral("options/heading"), 7);
    settings.setValue(QStringLiteral("options/coordinates"), QStringLiteral("UTM"));
    TForm1 third;
    RestoreMainWindow(third, settings);
    EXPECT_EQ(Items(third), (std::vector<int>{0, 1, 1, 0}));
}

TEST_F(MainWindowSettings, ReturnToTheLastStudyFolderOnlyFromAFolderWithoutAStudy) {
    QTemporaryDir dir, home, other;
    QSettings settings(dir.filePath(QStringLiteral("navorel.conf")), QSettings::IniFormat);
    const QString study = QDir(dir.path()).filePath(QStringLiteral("study"));
    QDir().mkpath(study);
    QFile(QDir(study).filePath(QStringLiteral("viewer_Rirar10.cfg"))).open(QIODevice::WriteOnly);
    QFile(QDir(other.path()).filePath(QStringLiteral("viewer_Rirar10.cfg")))
        .open(QIODevice::WriteOnly);

    TForm1 form;
    QDir::setCurrent(study);
    SaveMainWindow(form, settings);
    QDir::setCurrent(home.path());
    SaveMainWindow(form, settings); // no study here: the last one stays remembered

    RestoreMainWindow(form, settings);
    EXPECT_EQ(QDir::currentPath(), QDir(study).canonicalPath());

    // Started in a study folder, the program stays there.
    QDir::setCurrent(other.path());
    RestoreMainWindow(form, settings);
    EXPECT_EQ(QDir::currentPath(), QDir(other.path()).canonicalPath());
}

} // namespace
} // namespace navorel
