#pragma once
// The window operations of a run without windows: the choices come from the command
// line, progress goes to standard error.

#include "batch/PlotOutput.h"
#include "gis/UtmZone.h"
#include "state/ExtraOptions.h"
#include "state/RunHost.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace navorel {

struct BatchOptions {
    std::string Ship;               // empty: the ship dialog is cancelled
    bool ExtraFiles = false;        // "Save extra files to disk:" yes
    bool HeadingFromCompass = true; // "Heading from:" compass
    bool LatLonInput = true;        // "Coordinates:" Lat Lon
    bool Collision = false;         // "Probability of collision:" yes
    std::string NorthOrientation = "0";
    std::string PlotFile;
    int Zoom = 1;
    int Interval = 1;
    FigureRequest Figure;      // --figure, --extent, --size, --dpi
    std::string GisFile;       // empty: no GIS file
    UtmZone Zone;              // the grid's zone as given, for --gis with UTM trials
    std::string ReportFile;    // empty: no report
    ExtraOptionSettings Extra; // station statistics, tolerance bounds, grid headings
    bool Quiet = false;
    bool Strict = false;             // every warning refuses the run
    bool Check = false;              // the input checks and a summary only; nothing written
    bool Recover = false;            // an interrupted run's Results made whole; no run
    bool Wait = false;               // wait for another run on the result folder to end
    std::string ResultsDir;          // empty: Results in the study folder
    std::string StudyDir;            // empty: the current directory
    std::vector<std::string> Trials; // empty: the trial dialog is cancelled
};

class BatchHost : public RunHost {
  public:
    BatchHost(const BatchOptions &options, std::FILE *progress, bool progressBar);

    void ShowStatus(const std::string &text) override;
    void RepaintStatus() override;
    void RefreshMainWindow() override;
    void ShowPassage(const std::string &text) override;
    void RepaintPassage() override;
    void ApplyOptions() override;
    std::string NorthOrientationText() override;
    FileChoice ChooseShipFile(const std::string &initialDir) override;
    FileChoice ChooseTrialFiles(const std::string &initialDir) override;
    void ShowHullCount(int n) override;
    void AddTrialName(const std::string &name) override;
    void ShowAxis(double startX, double stopX, double startY, double stopY,
                  double discretization) override;
    void ShowPlotter() override;
    // On standard error, also with --quiet.
    void ShowWarning(const std::string &text) override;
    // The picture, the GIS file and the report of the options, made with output (which
    // must be set when one is asked for), each in its staged place when it lies in the
    // result folder. What they say is kept for OutputMessages.
    bool WriteRunOutputs() override;
    void SetOutputs(const struct BatchOutputFunctions *output) { output_ = output; }
    // What the outputs said, in their order: the note of each file written ("Picture:
    // FILE", shown without --quiet) or its error (always shown).
    struct OutputMessage {
        bool error;
        std::string text;
    };
    const std::vector<OutputMessage> &OutputMessages() const { return outputMessages_; }

    // Ends the progress line on a terminal.
    void Finish();

  private:
    void Print(const std::string &line);
    void FlushPassage();

    BatchOptions options_;
    const struct BatchOutputFunctions *output_ = nullptr;
    std::vector<OutputMessage> outputMessages_;
    std::FILE *progress_;
    bool progressBar_;
    std::string status_;
    std::string passage_;
    std::string lastLines_; // the latest record count of the passage in progress
    int axis_ = 0;
    int passageNumber_ = 0;
    bool lineOpen_ = false;
    std::chrono::steady_clock::time_point lastBar_;
};

// The full path of a file named on the command line, relative to the working directory.
std::string AbsolutePath(const std::string &path);

} // namespace navorel
