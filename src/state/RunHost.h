#pragma once
// The window operations through which the run talks to its front end. The GUI, the batch
// runner and the tests each implement them, and all three drive the same run.

#include <string>
#include <vector>

namespace navorel {

struct FileChoice {
    bool Confirmed = false;
    std::vector<std::string> Files; // full paths, in the order the dialog returns them
};

class RunHost {
  public:
    virtual ~RunHost() = default;

    virtual void ShowStatus(const std::string &text) = 0; // status line (Edit2)
    virtual void RepaintStatus() = 0;
    virtual void RefreshMainWindow() = 0;
    virtual void ShowPassage(const std::string &text) = 0; // passage line (Memo1)
    virtual void RepaintPassage() = 0;
    // Runs the handlers of the four option groups in order (see Options.h); they set the
    // switches of RunOptions and the first creates the Results folder.
    virtual void ApplyOptions() = 0;
    virtual std::string NorthOrientationText() = 0; // Edit1
    virtual FileChoice ChooseShipFile(const std::string &initialDir) = 0;
    virtual FileChoice ChooseTrialFiles(const std::string &initialDir) = 0;
    virtual void ShowHullCount(int n) = 0;                  // Edit8
    virtual void AddTrialName(const std::string &name) = 0; // a new last line of ListBox1
    virtual void ShowAxis(double startX, double stopX, double startY, double stopY,
                          double discretization) = 0; // Edit3..Edit7
    virtual void ShowPlotter() = 0;
    // A warning of the input checks or of the result folder: likely wrong, but it can be
    // meant, so the run goes on.
    virtual void ShowWarning(const std::string &text) { (void)text; }
    // The files that the front end writes from a completed run (a picture, a report, a
    // GIS file), written before the run publishes its result files, so that those in the
    // result folder are published with the others, each written at StagedResultPath of
    // its place. Returns false when one of those in the result folder could not be
    // written: the run is then not published.
    virtual bool WriteRunOutputs() { return true; }
};

} // namespace navorel
