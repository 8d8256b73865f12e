#include "app/Program.h"

#include "app/MainWindowSettings.h"
#include "gis/Clearances.h"
#include "stats/RunExtras.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QStyleFactory>

namespace navorel {

Program::ApplicationSetUp::ApplicationSetUp() {
    QApplication::setApplicationName(QStringLiteral("Navorel"));
    // The installed desktop entry and icon name the windows on the desktop.
    QApplication::setDesktopFileName(QStringLiteral("navorel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("navorel")));
    // The same look on every desktop: the controls are placed to the pixel.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    // The program ends with its main window, not with its last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
}

Program::Program(QSettings &settings) : settings_(settings) {
    Form1.SetPlotter(&Form2);
    SetClearanceComputation(RunClearances);
    // The options and the study folder of the last session, kept after every run (and by
    // the caller at the end).
    RestoreMainWindow(Form1, settings_);
    QObject::connect(&Form1, &TForm1::RunFinished, [this] { SaveSettings(); });
}

void Program::Show() { Form1.show(); }

void Program::SaveSettings() { SaveMainWindow(Form1, settings_); }

} // namespace navorel
