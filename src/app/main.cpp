// navorel: the desktop program. The main window comes first and is the program's main
// window; the plotter is created hidden after it and shown at the end of every run.
// Closing the main window ends the program and closes the plotter with it.

#include "app/TForm1.h"
#include "plotter/TForm2.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Navorel"));
    // The same look on every desktop: the controls are placed to the pixel.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    // The program ends with its main window, not with its last visible window.
    QApplication::setQuitOnLastWindowClosed(false);

    navorel::TForm1 Form1;
    navorel::TForm2 Form2;
    Form1.SetPlotter(&Form2);
    Form1.show();
    return QApplication::exec();
}
