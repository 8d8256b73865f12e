// navorel: the desktop program. The main window comes first and is the program's main
// window; the plotter is created hidden after it and shown at the end of every run.
// Closing the main window ends the program and closes the plotter with it.

#include "app/MainWindowSettings.h"
#include "app/TForm1.h"
#include "plotter/TForm2.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QStyleFactory>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Navorel"));
    // The installed desktop entry and icon name the windows on the desktop.
    QApplication::setDesktopFileName(QStringLiteral("navorel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("navorel")));
    // The same look on every desktop: the controls are placed to the pixel.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    // The program ends with its main window, not with its last visible window.
    QApplication::setQuitOnLastWindowClosed(false);

    navorel::TForm1 Form1;
    navorel::TForm2 Form2;
    Form1.SetPlotter(&Form2);
    // The options and the study folder of the last session, kept after every run and at
    // the end.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("navorel"),
                       QStringLiteral("navorel"));
    navorel::RestoreMainWindow(Form1, settings);
    QObject::connect(&Form1, &navorel::TForm1::RunFinished,
                     [&] { navorel::SaveMainWindow(Form1, settings); });
    Form1.show();
    const int status = QApplication::exec();
    navorel::SaveMainWindow(Form1, settings);
    return status;
}
