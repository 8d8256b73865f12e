#pragma once
// A RunHost for tests: it records every window operation as a line of text and answers
// the dialogs and option groups as the test set them up.

#include "app/Options.h"
#include "state/RunHost.h"

#include <functional>
#include <string>
#include <vector>

namespace navorel::testing {

class TestHost : public RunHost {
  public:
    // Answers.
    FileChoice Ship;   // default: cancelled
    FileChoice Trials; // default: cancelled
    std::string NorthText = "0";
    std::function<void()> DuringDialogs; // what the user does while a dialog is open
    // What happens as a trial's name goes into the list box, after the run's input checks
    // and before the run reads the trial.
    std::function<void(const std::string &)> OnTrialName;
    std::function<bool()> Outputs; // the front end's outputs of a completed run
    int Extra = 1, Heading = 1, Coordinates = 1, Collision = 1; // the groups' start items

    // What the run did, one line per operation ("ShowStatus: ...").
    std::vector<std::string> Calls;
    std::vector<std::string> TrialNames; // the list box, never cleared
    std::string Status, Passage;
    int HullCount = -1;
    int PlotterShown = 0;

    std::vector<std::string> StatusTexts() const {
        std::vector<std::string> texts;
        for (const std::string &call : Calls)
            if (call.rfind("ShowStatus: ", 0) == 0 &&
                call.rfind("ShowStatus: Lines calculated: ", 0) != 0)
                texts.push_back(call.substr(12));
        return texts;
    }

    void ShowStatus(const std::string &text) override {
        Status = text;
        Calls.push_back("ShowStatus: " + text);
    }
    void RepaintStatus() override {}
    void RefreshMainWindow() override {}
    void ShowPassage(const std::string &text) override {
        Passage = text;
        Calls.push_back("ShowPassage: " + text);
    }
    void RepaintPassage() override {}
    void ApplyOptions() override {
        RadioGroup1Click(Extra);
        RadioGroup2Click(Heading);
        RadioGroup3Click(Coordinates);
        RadioGroup4Click(Collision);
    }
    std::string NorthOrientationText() override { return NorthText; }
    FileChoice ChooseShipFile(const std::string &dir) override {
        Calls.push_back("ChooseShipFile: " + dir);
        if (DuringDialogs)
            DuringDialogs();
        return Ship;
    }
    FileChoice ChooseTrialFiles(const std::string &dir) override {
        Calls.push_back("ChooseTrialFiles: " + dir);
        if (DuringDialogs)
            DuringDialogs();
        return Trials;
    }
    void ShowHullCount(int n) override { HullCount = n; }
    void AddTrialName(const std::string &name) override {
        TrialNames.push_back(name);
        if (OnTrialName)
            OnTrialName(name);
    }
    void ShowAxis(double, double, double, double, double) override { Calls.push_back("ShowAxis"); }
    bool WriteRunOutputs() override { return Outputs ? Outputs() : true; }
    void ShowPlotter() override {
        ++PlotterShown;
        Calls.push_back("ShowPlotter");
    }
};

} // namespace navorel::testing
