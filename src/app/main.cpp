// navorel: the desktop program. The main window comes first and is the program's main
// window; the plotter is created hidden after it and shown at the end of every run.
// Closing the main window ends the program and closes the plotter with it.

#include "app/Program.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    // The user's settings: $XDG_CONFIG_HOME/navorel/navorel.conf (~/.config by default).
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("navorel"),
                       QStringLiteral("navorel"));
    navorel::Program program(settings);
    program.Show();
    const int status = QApplication::exec();
    program.SaveSettings(); // the options as the program ends with them
    return status;
}
