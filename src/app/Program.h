#pragma once
// The desktop program as it starts: the application's name, desktop entry, icon and look,
// the main window first and the plotter created hidden after it, and the options and study
// folder of the last session restored from the settings and kept after every run. The
// program's main function and the test under a real X server start it the same way.

#include "app/TForm1.h"
#include "plotter/TForm2.h"

class QSettings;

namespace navorel {

class Program {
  public:
    // Needs the QApplication; the settings outlive the program.
    explicit Program(QSettings &settings);
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Shows the main window. Closing it ends the program and closes the plotter with it.
    void Show();
    // Keeps the options shown and the study folder, as after every run.
    void SaveSettings();

    TForm1 &MainWindow() { return Form1; }
    TForm2 &Plotter() { return Form2; }

  private:
    // Set before the windows are created, so that they are made in the program's style.
    struct ApplicationSetUp {
        ApplicationSetUp();
    };

    ApplicationSetUp setUp_;
    QSettings &settings_;
    TForm1 Form1;
    TForm2 Form2;
};

} // namespace navorel
