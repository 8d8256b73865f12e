// The desktop program under a real X server, started as its main function starts it, with
// its settings in an INI file of a temporary folder: the bundled example study is run
// through START with the dialogs answered, both windows are grabbed from the screen into
// PNG files, the Results are compared with those that navorel-batch writes for the same
// study and options, and closing the main window ends the event loop.
// Exit status 0 when every check holds.

#include "BatchProcess.h"
#include "GuiStudy.h"
#include "PlotPixels.h"
#include "StudyFolder.h"

#include "app/Program.h"
#include "plotter/RadioGroup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace navorel::testing;

int Fail(const char *what) {
    std::fprintf(stderr, "gui_smoke: %s\n", what);
    return 1;
}

// The example study as it is committed, without the Results of an earlier run.
void CopyExampleStudy(const StudyFolder &study) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry &entry : fs::directory_iterator(NAVOREL_EXAMPLE))
        if (entry.path().filename() != "Results")
            fs::copy(entry.path(), fs::path(study.Path()) / entry.path().filename(),
                     fs::copy_options::recursive);
}

// What the X server shows of a window.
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

bool OneColour(const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
    return true;
}

QString CanonicalPath(const QString &folder) { return QFileInfo(folder).canonicalFilePath(); }

// The Results files that differ between the two runs, by name.
std::string DifferingResults(const StudyFolder &actual, const StudyFolder &expected) {
    const auto actualFiles = actual.Results(), expectedFiles = expected.Results();
    std::string names;
    for (const auto &[name, content] : expectedFiles) {
        const auto it = actualFiles.find(name);
        names += it == actualFiles.end() ? " missing:" + name
                 : it->second != content ? " differs:" + name
                                         : "";
    }
    for (const auto &[name, content] : actualFiles)
        if (expectedFiles.count(name) == 0)
            names += " extra:" + name;
    return names;
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);

    // The options of a user who ran the example study before, as scripts/example.sh runs it:
    // UTM positions and the probability of collision. The study folder is not kept yet.
    QTemporaryDir settingsFolder;
    const QString settingsFile = settingsFolder.filePath(QStringLiteral("navorel.conf"));
    {
        QSettings seed(settingsFile, QSettings::IniFormat);
        seed.setValue(QStringLiteral("options/coordinates"), 0);
        seed.setValue(QStringLiteral("options/collision"), 0);
    }
    QSettings settings(settingsFile, QSettings::IniFormat);

    // The program starts in the study folder, as from a terminal in examples/fairway.
    StudyFolder study;
    CopyExampleStudy(study);
    study.Enter();
    navorel::Program program(settings);
    navorel::TForm1 &form1 = program.MainWindow();
    navorel::TForm2 &form2 = program.Plotter();

    if (QApplication::applicationName() != QStringLiteral("Navorel") ||
        QGuiApplication::desktopFileName() != QStringLiteral("navorel"))
        return Fail("the program does not name itself after its desktop entry");
    if (QApplication::style()->name().compare(QStringLiteral("Fusion"), Qt::CaseInsensitive) != 0)
        return Fail("the program is not in the Fusion style");
    if (QGuiApplication::quitOnLastWindowClosed())
        return Fail("the program would end with its last visible window");
    if (form1.findChild<navorel::RadioGroup *>(QStringLiteral("RadioGroup3"))->ItemIndex() != 0 ||
        form1.findChild<navorel::RadioGroup *>(QStringLiteral("RadioGroup4"))->ItemIndex() != 0)
        return Fail("the options of the settings file are not shown");

    program.Show();
    if (!QTest::qWaitForWindowExposed(&form1))
        return Fail("the main window did not appear");
    if (form2.isVisible())
        return Fail("the plotter is shown before a run");

    ModalAnswerer answerer;
    answerer.On(QStringLiteral("OpenDialog1"), [](QWidget *dialog) {
        ModalAnswerer::Choose(dialog, QStringLiteral("ship_200x30.txt"));
    });
    QImage running;
    answerer.On(QStringLiteral("OpenDialog2"), [&form1, &running](QWidget *dialog) {
        running = GrabWidget(form1); // START disabled, the progress bar below the list
        QString typed;
        for (int t = 1; t <= 8; ++t)
            typed += QStringLiteral("\"Run%1.txt\" ").arg(t, 2, 10, QLatin1Char('0'));
        ModalAnswerer::Choose(dialog, typed);
    });
    bool errorShown = false;
    answerer.On(QStringLiteral("ErrorBox"), [&errorShown](QWidget *box) {
        errorShown = true;
        std::fprintf(stderr, "gui_smoke: error box: %s\n",
                     qPrintable(qobject_cast<QMessageBox *>(box)->text()));
        qobject_cast<QMessageBox *>(box)->accept();
    });

    QSignalSpy finished(&form1, &navorel::TForm1::RunFinished);
    QTest::mouseClick(form1.findChild<QPushButton *>(QStringLiteral("Start")), Qt::LeftButton);
    if (!finished.wait(100000))
        return Fail("the run did not finish");
    if (errorShown)
        return Fail("the run ended with an error");
    if (!QTest::qWaitForWindowExposed(&form2))
        return Fail("the plotter was not shown");
    QTest::qWait(300); // let the plotter paint

    // The plotter lies over the main window: grab it, then bring the main window up.
    const QImage plot = GrabScreen(form2);
    form1.raise();
    QTest::qWait(300);
    const QImage main = GrabScreen(form1);
    const QString folder = QStringLiteral(NAVOREL_SCREENSHOTS);
    QDir().mkpath(folder);
    main.save(folder + QStringLiteral("/main-window.png"));
    running.save(folder + QStringLiteral("/main-window-running.png"));
    plot.save(folder + QStringLiteral("/plotter.png"));
    std::fprintf(stderr, "gui_smoke: screenshots in %s\n", qPrintable(folder));

    // The client areas: 510 x 586 and 920 x 640 less a desktop window's frame.
    if (main.size() != QSize(494, 548) || plot.size() != QSize(904, 602))
        return Fail("a grabbed window is not of its designed size");
    if (OneColour(main) || OneColour(plot))
        return Fail("a grabbed window is blank");
    if (main.pixelColor(3, 3) != Blue)
        return Fail("the main window is not blue");
    if (CountColour(plot, Red) < 2 * 36)
        return Fail("the grabbed plotter shows neither buoys nor boundaries");
    if (CountColour(plot, Grey) == 0)
        return Fail("the grabbed plotter shows no grid");

    // The last of the three axes, the 41 points of the ship's contour, the eight trials.
    if (form1.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text() != QStringLiteral("410900") ||
        form1.findChild<QLineEdit *>(QStringLiteral("Edit7"))->text() != QStringLiteral("10.0"))
        return Fail("the last axis is not shown");
    if (form1.findChild<QLineEdit *>(QStringLiteral("Edit8"))->text() != QStringLiteral("41"))
        return Fail("the ship contour's point count is not shown");
    if (form1.findChild<QListWidget *>(QStringLiteral("ListBox1"))->count() != 8)
        return Fail("the list does not hold the eight trials");

    // The same study with the same options through the batch runner, in a fresh process.
    StudyFolder batch;
    CopyExampleStudy(batch);
    batch.Enter();
    const BatchOutcome outcome =
        RunBatch("--quiet --ship ship_200x30.txt --coordinates utm --collision yes "
                 "Trials/Run01.txt Trials/Run02.txt Trials/Run03.txt Trials/Run04.txt "
                 "Trials/Run05.txt Trials/Run06.txt Trials/Run07.txt Trials/Run08.txt");
    batch.Leave(); // back in the program's study folder
    if (outcome.status != 0) {
        std::fprintf(stderr, "%s", outcome.output.c_str());
        return Fail("navorel-batch failed on the example study");
    }
    if (study.Read("Results/pasy.txt").empty() ||
        study.Read("Results/pasy.txt") != batch.Read("Results/pasy.txt"))
        return Fail("pasy.txt is not the one navorel-batch writes");
    if (const std::string differing = DifferingResults(study, batch); !differing.empty()) {
        std::fprintf(stderr, "gui_smoke: Results:%s\n", differing.c_str());
        return Fail("the Results are not those navorel-batch writes");
    }

    // Kept after the run: the study folder.
    if (CanonicalPath(QSettings(settingsFile, QSettings::IniFormat)
                          .value(QStringLiteral("study/folder"))
                          .toString()) != CanonicalPath(QString::fromStdString(study.Path())))
        return Fail("the settings file does not hold the study folder");

    // Closing the main window ends the event loop and closes the plotter with it.
    QTimer::singleShot(0, &form1, [&form1] { form1.close(); });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(2); });
    if (QApplication::exec() != 0)
        return Fail("closing the main window did not end the program");
    if (form2.isVisible())
        return Fail("the plotter stayed open");
    return 0;
}
