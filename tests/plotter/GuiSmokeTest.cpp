// The program's two windows under a real X server: the main window and the hidden
// plotter are created as the program creates them, a study is run through START with the
// dialogs answered, and both windows are grabbed from the screen into PNG files.
// Exit status 0 when the run completed and the grabbed plotter shows the plot.

#include "GuiStudy.h"
#include "PlotPixels.h"
#include "StudyFolder.h"

#include "app/TForm1.h"
#include "plotter/RadioGroup.h"
#include "plotter/TForm2.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>

#include <cstdio>

namespace {

using namespace navorel::testing;

int Fail(const char *what) {
    std::fprintf(stderr, "gui_smoke: %s\n", what);
    return 1;
}

// What the X server shows of a window; the plotter lies on top of the main window.
QImage GrabScreen(QWidget &window) {
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The window as it paints itself, also where another window covers it.
QImage GrabWidget(QWidget &window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setQuitOnLastWindowClosed(false);

    navorel::TForm1 form1;
    navorel::TForm2 form2;
    form1.SetPlotter(&form2);
    form1.show();
    if (!QTest::qWaitForWindowExposed(&form1))
        return Fail("the main window did not appear");

    StudyFolder study;
    WriteGuiStudy(study);
    study.Enter();
    ModalAnswerer answerer;
    answerer.On(QStringLiteral("OpenDialog1"),
                [](QWidget *dialog) { ModalAnswerer::Choose(dialog, QStringLiteral("ship.txt")); });
    QImage running;
    answerer.On(QStringLiteral("OpenDialog2"), [&form1, &running](QWidget *dialog) {
        running = GrabWidget(form1); // START disabled, the progress bar below the list
        ModalAnswerer::Choose(dialog, QStringLiteral("\"run1.txt\" \"run2.txt\" \"run3.txt\""));
    });
    bool errorShown = false;
    answerer.On(QStringLiteral("ErrorBox"), [&errorShown](QWidget *box) {
        errorShown = true;
        std::fprintf(stderr, "gui_smoke: error box: %s\n",
                     qPrintable(qobject_cast<QMessageBox *>(box)->text()));
        qobject_cast<QMessageBox *>(box)->accept();
    });

    // The study's positions are UTM.
    QTest::mouseClick(
        form1.findChild<navorel::RadioGroup *>(QStringLiteral("RadioGroup3"))->Item(0),
        Qt::LeftButton);
    QSignalSpy finished(&form1, &navorel::TForm1::RunFinished);
    QTest::mouseClick(form1.findChild<QPushButton *>(QStringLiteral("Start")), Qt::LeftButton);
    if (!finished.wait(60000))
        return Fail("the run did not finish");
    if (errorShown)
        return Fail("the run ended with an error");
    if (!QTest::qWaitForWindowExposed(&form2))
        return Fail("the plotter was not shown");
    QTest::qWait(300); // let both windows paint

    const QImage main = GrabWidget(form1);
    const QImage plot = GrabScreen(form2);
    const QString folder = QStringLiteral(NAVOREL_SCREENSHOTS);
    QDir().mkpath(folder);
    main.save(folder + QStringLiteral("/main-window.png"));
    running.save(folder + QStringLiteral("/main-window-running.png"));
    plot.save(folder + QStringLiteral("/plotter.png"));
    std::fprintf(stderr, "gui_smoke: screenshots in %s\n", qPrintable(folder));

    if (main.pixelColor(3, 3) != Blue)
        return Fail("the main window is not blue");
    if (form1.findChild<QLineEdit *>(QStringLiteral("Edit7"))->text() != QStringLiteral("25.0"))
        return Fail("the axis is not shown");
    if (CountColour(plot, Red) < 2 * 36)
        return Fail("the grabbed plotter shows neither buoys nor boundaries");
    if (CountColour(plot, Grey) == 0)
        return Fail("the grabbed plotter shows no grid");
    return 0;
}
