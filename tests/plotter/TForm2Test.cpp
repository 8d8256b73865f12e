/*
 * Drives the plotter window as a user would and checks what it shows, what it saves and how it
 * moves the view. Controls are found by object name and worked with simulated clicks, wheel turns
 * and drags, and the outcome is read back from the labels, the picture or the view window in the
 * global State. That State is shared with the form: panning and dragging write its centre, and a
 * redraw reads it. The label and picture checks after a user action rely on ShowPlotter having
 * been called first.
 */
#include "GuiStudy.h"
#include "PlotPixels.h"
#include "StudyFolder.h"

#include "plotter/RadioGroup.h"
#include "plotter/TForm2.h"
#include "plotter/UpDownPair.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace navorel {
namespace {

using namespace navorel::testing;

// GoogleTest builds a new fixture, and so a new form, for each test, but State outlives them all.
// SetUp resets only the plot part of it; a test that sets anything else, such as BaseDir, has to
// put it back itself.
class TForm2Test : public ::testing::Test {
  protected:
    void SetUp() override {
        PlainPlotState();
        // A UTM window 1000 m wide at its configured centre.
        State.ViewWindow = {408000, 409000, 6098000, 408500,
                            static_cast<double>(6098000 + static_cast<Extended>(602) / 904 * 500)};
    }

    // Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. A wrong
    // name therefore still returns null, and a caller that dereferences it at once crashes after
    // the failure is reported.
    template <typename T> T *Child(const char *name) {
        T *child = form.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString LabelText(const char *name) { return Child<QLabel>(name)->text(); }

    void ChooseZoom(int zoom) {
        QTest::mouseClick(Child<RadioGroup>("Zoom")->Item(zoom - 1), Qt::LeftButton);
    }

    // Delivers the event straight to the form and returns after it is handled, whatever child lies
    // under the point. As in Qt, buttons are those held after the event and button is the one that
    // caused it, so a release passes NoButton and LeftButton, and a move leaves the last argument
    // out.
    void SendMouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
                   Qt::MouseButton button = Qt::NoButton) {
        QMouseEvent event(type, at, form.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
    }

    // Built before SetUp runs, so its constructor sees the State left by the test before.
    TForm2 form;
};

// For the labels the width in geometry is a lower bound, as they may grow with their text; for the
// other controls the rectangle must match exactly.
struct ControlCase {
    const char *name;
    QRect geometry;
};

TEST_F(TForm2Test, WindowAndControlsStandWhereDesigned) {
    EXPECT_EQ(form.windowTitle(), "Plotter");
    EXPECT_EQ(form.size(), QSize(904, 602));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the window cannot be resized";
    EXPECT_EQ(form.pos(), QPoint(345, 225));
    EXPECT_FALSE(form.isVisible()) << "created hidden";

    const ControlCase controls[] = {
        {"Zoom", {2, 0, 329, 33}},
        {"Interval", {336, 0, 113, 33}},
        {"Scroll_Interval", {7, 13, 100, 16}},
        {"UpDown", {880, 2, 18, 36}},
        {"LeftRight", {843, 2, 36, 18}},
    };
    for (const ControlCase &c : controls) {
        const QWidget *control = form.findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->geometry(), c.geometry) << c.name;
    }
    // A label keeps its place and grows to the right when its text needs more room, but
    // stays within the client area.
    const ControlCase labels[] = {
        {"Grid_label", {730, 586, 167, 13}},
        {"UTM_edge_x", {2, 574, 59, 13}},
        {"UTM_edge_y", {2, 586, 65, 13}},
    };
    for (const ControlCase &c : labels) {
        const QLabel *label = Child<QLabel>(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), c.geometry.topLeft()) << c.name;
        EXPECT_EQ(label->height(), c.geometry.height()) << c.name;
        EXPECT_GE(label->width(), c.geometry.width()) << c.name;
        // QRect::right() is left + width - 1, so 903 is the last column of the 904-pixel client
        // area.
        EXPECT_LE(label->geometry().right(), 903) << c.name;
    }

    const RadioGroup *zoom = Child<RadioGroup>("Zoom");
    EXPECT_EQ(zoom->title(), "Zoom:");
    ASSERT_EQ(zoom->Count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(zoom->Item(i)->text(), QString::number(i + 1));
    EXPECT_EQ(zoom->ItemIndex(), 0);
    EXPECT_EQ(Child<QGroupBox>("Interval")->title(), "Interval:");

    const QScrollBar *interval = Child<QScrollBar>("Scroll_Interval");
    EXPECT_EQ(interval->orientation(), Qt::Horizontal);
    EXPECT_EQ(interval->minimum(), 1);
    EXPECT_EQ(interval->maximum(), 100);
    EXPECT_EQ(interval->value(), 1);
    EXPECT_EQ(interval->singleStep(), 5);
    EXPECT_EQ(interval->pageStep(), 10);
    EXPECT_EQ(Child<UpDownPair>("UpDown")->Position(), 100);
    EXPECT_EQ(Child<UpDownPair>("LeftRight")->Position(), 100);

    EXPECT_EQ(LabelText("Grid_label"), "Grid: UTM WGS-84 / 100m x 100m");
    // ShowPlotter has not been called, so the edge labels still hold their placeholder zeros
    // although State already has a UTM window.
    EXPECT_EQ(LabelText("UTM_edge_x"), " x=000000.0");
    EXPECT_EQ(LabelText("UTM_edge_y"), " y=0000000.0");
    EXPECT_EQ(Child<QLabel>("Grid_label")->palette().color(QPalette::WindowText), Grey);
    EXPECT_EQ(form.palette().color(QPalette::Window), Blue);
}

TEST_F(TForm2Test, ThreeClicksEastAtZoomFourMoveTheCentre150Metres) {
    form.ShowPlotter();
    EXPECT_EQ(LabelText("UTM_edge_x"), " x=408000.0");
    EXPECT_EQ(LabelText("UTM_edge_y"), " y=6098000.0");
    ChooseZoom(4);
    EXPECT_EQ(form.ZoomLevel(), 4);
    // At zoom 4 the view is 1000 / 4 = 250 m wide, so its left edge lies 125 m west of the centre:
    // 408500 - 125 = 408375.
    EXPECT_EQ(LabelText("UTM_edge_x"), " x=408375.0") << "zoom keeps the centre";

    UpDownPair *leftRight = Child<UpDownPair>("LeftRight");
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(leftRight->RaiseButton(), Qt::LeftButton);
    // Each click pans 200 / 4 = 50 m, three of them 150 m. The pair must spring back to 100 after
    // each click, since its offset from there gives the direction of the next one.
    EXPECT_EQ(State.ViewWindow.CentreX, 408650);
    EXPECT_EQ(leftRight->Position(), 100);
    EXPECT_EQ(LabelText("UTM_edge_x"), " x=408525.0");

    // Back to zoom 1 after a click south: 200 m lower than the first view.
    ChooseZoom(1);
    QTest::mouseClick(Child<UpDownPair>("UpDown")->LowerButton(), Qt::LeftButton);
    EXPECT_EQ(LabelText("UTM_edge_y"), " y=6097800.0");
    EXPECT_EQ(LabelText("UTM_edge_x"), " x=408150.0");
}

TEST_F(TForm2Test, RedrawsFromTheStateOnlyWhenNoRunIsInProgress) {
    form.ShowPlotter();
    form.SetRunInProgress(true);
    EXPECT_FALSE(Child<RadioGroup>("Zoom")->isEnabled());
    EXPECT_FALSE(Child<UpDownPair>("LeftRight")->isEnabled());

    // The run changes the state; the window keeps its last picture meanwhile.
    State.FeatureCount = 1;
    State.FeatureTable[1].TypeCode = 3;
    State.FeatureTable[1].PointCount = 1;
    State.FeaturePoints[1] = {408500, 6098300};
    const double centre = State.ViewWindow.CentreX;
    // Called directly because the disabled group would swallow a mouse click; the handler itself
    // must also leave the picture alone during a run.
    form.ZoomClick();
    SendMouse(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, {450, 300}, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {450, 300}, Qt::NoButton, Qt::LeftButton);
    // The only red thing in State is the feature added after the last drawing, so one red pixel
    // would mean that the window had redrawn in mid-run.
    EXPECT_EQ(CountColour(form.Picture(), Red), 0);
    EXPECT_EQ(State.ViewWindow.CentreX, centre) << "no dragging during a run";

    form.ShowPlotter(); // the run's last step
    EXPECT_FALSE(form.RunInProgress());
    EXPECT_TRUE(Child<RadioGroup>("Zoom")->isEnabled());
    EXPECT_EQ(CountColour(form.Picture(), Red), 36);
}

TEST_F(TForm2Test, WheelStepsTheZoomAndDraggingMovesTheView) {
    form.ShowPlotter();
    // A wheel notch is 120 units of angle delta, so 240 is two steps, from zoom 1 to 3. The five
    // notches back would reach -2 and must stop at 1.
    QWheelEvent forward({450, 300}, form.mapToGlobal(QPointF(450, 300)), {}, {0, 240}, Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form, &forward);
    EXPECT_EQ(form.ZoomLevel(), 3);
    EXPECT_TRUE(Child<RadioGroup>("Zoom")->Item(2)->isChecked());
    QWheelEvent back({450, 300}, form.mapToGlobal(QPointF(450, 300)), {}, {0, -120 * 5},
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form, &back);
    EXPECT_EQ(form.ZoomLevel(), 1) << "no zoom below 1";

    // 0.904 pixels per metre at zoom 1: dragging 90.4 px east and 45.2 px down shows
    // what lies 100 m west and 50 m north.
    const TViewWindow before = State.ViewWindow;
    SendMouse(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, {490.4, 345.2}, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {490.4, 345.2}, Qt::NoButton, Qt::LeftButton);
    // Compared with a tolerance because the pixel distance is divided by a scale of 0.904, which
    // binary floating point cannot hold exactly.
    EXPECT_NEAR(State.ViewWindow.CentreX, before.CentreX - 100, 1e-6);
    EXPECT_NEAR(State.ViewWindow.CentreY, before.CentreY + 50, 1e-6);

    // The pointer's grid coordinates: column 452 is the centre's easting.
    State.ViewWindow = before;
    // State was written behind the form's back; this makes it take up the restored view before the
    // pointer position is converted. Row 602 is the bottom edge, hence northing 6098000.
    form.ZoomClick();
    SendMouse(QEvent::MouseMove, {452, 602}, Qt::NoButton);
    EXPECT_EQ(LabelText("PointerLabel"), " x=408500.0  y=6098000.0");
}

TEST_F(TForm2Test, SavedPictureIsThePlotAsShown) {
    form.ShowPlotter();
    ChooseZoom(3);
    QTest::mouseClick(Child<UpDownPair>("UpDown")->RaiseButton(), Qt::LeftButton);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.png"));
    QString error;
    ASSERT_TRUE(form.SavePicture(path, error)) << error.toStdString();
    const QImage saved(path);
    // Above the labels, the file holds the window's picture pixel for pixel.
    const QRect plot(0, 0, 904, 570);
    // QImage equality also depends on the pixel format, so the picture is converted to the format
    // the file was loaded in.
    EXPECT_EQ(saved.copy(plot), form.Picture().copy(plot).convertToFormat(saved.format()));
    EXPECT_FALSE(form.SavePicture(dir.filePath(QStringLiteral("view.gif")), error));
}

// The scroll bar shows no number: the interval chosen stands beside the group's title.
TEST_F(TForm2Test, IntervalShowsItsValue) {
    EXPECT_EQ(LabelText("Interval_value"), "1");
    Child<QScrollBar>("Scroll_Interval")->setValue(7);
    EXPECT_EQ(LabelText("Interval_value"), "7");
}

// The save dialog starts in the result folder of the run with a suggested name, and what
// it wrote is announced for the status line.
TEST_F(TForm2Test, SaveDialogStartsInResultsWithASuggestedName) {
    StudyFolder study;
    study.Write("Results/nazwy.txt", "ship.txt\r\n0\r\n");
    State.BaseDir = study.Path();
    ModalAnswerer answerer;
    QString directory, name;
    // Registered before the trigger, because the dialog is answered while trigger() is still
    // running.
    answerer.On(QStringLiteral("SavePictureDialog"), [&](QWidget *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        directory = fileDialog->directory().absolutePath();
        // fileNameEdit is the object name inside Qt's own file dialog; a native platform dialog
        // has no such child.
        name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        // accept() is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(fileDialog, "accept", Qt::DirectConnection);
    });
    QSignalSpy written(&form, &TForm2::FileWritten);
    form.ShowPlotter();
    Child<QAction>("SavePicture")->trigger();
    // Cleared before the checks, so that a failing ASSERT cannot leave later tests with the path
    // of a deleted folder.
    State.BaseDir.clear();
    EXPECT_EQ(QDir(directory), QDir(QString::fromStdString(study / "Results")));
    EXPECT_EQ(name, "plot.png");
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0).at(0).toString(),
              QString::fromStdString("Picture written: " + study.Path() + "/Results/plot.png"));
    EXPECT_TRUE(study.Exists("Results/plot.png"));
}

} // namespace
} // namespace navorel
