#pragma once
// The study file of a simulation study: the study folder, the options shared by every
// scenario (those of navorel-batch), and the scenarios, each a condition of the study
// (flood or ebb, a wind speed, a channel design, a design ship) with its trial files, its
// ship file and any option of its own, and where the comparison of the scenarios goes.
//
// A TOML file:
//
//     study = "."                    # the study folder, relative to this file
//     [options]                      # every scenario's, unless it sets its own
//     ship = "ship_200x30.txt"
//     coordinates = "utm"
//     [[scenario]]
//     name = "flood"
//     trials = ["Trials/Flood*.txt"] # globs, matches in byte order
//     [comparison]
//     plot = "Results/comparison.png"
//
// Everything is checked as the file is read, before any scenario runs: an unknown key, a
// value of the wrong kind, a scenario without trials, a pattern that matches nothing and
// a file that is missing are refused with the file's name, the line and the key.

#include <string>
#include <vector>

namespace navorel {

// One scenario, ready to be run by navorel-batch.
struct TStudyScenario {
    std::string Name;
    int Line = 0;                    // the line of its table in the study file
    std::string StudyDir;            // absolute: the folder it runs in
    std::string ResultsDir;          // relative to StudyDir, as --results takes it
    std::vector<std::string> Trials; // relative to StudyDir, passage 1 first
    // The options of navorel-batch, shared and its own, each as its option and value.
    std::vector<std::string> Arguments;
    bool ThreadsGiven = false; // "threads" set: not shared out by the study
};

struct TStudyComparison {
    // Absolute paths; empty when not asked for (the table is always written).
    std::string Table, Plot, Report, Gis;
    std::string UtmZone; // of the grid, for the GIS file ("33N")
};

struct TStudyPlan {
    std::string File;     // the study file as named
    std::string StudyDir; // absolute
    int Jobs = 0;         // scenarios run at once; 0: as the machine allows
    std::vector<TStudyScenario> Scenarios;
    TStudyComparison Comparison;
};

// Reads and checks a study file. On a refusal returns false and error holds the message,
// "FILE:LINE: key: what is wrong".
bool ReadStudyFile(const std::string &path, TStudyPlan &plan, std::string &error);

// The trial files a pattern names in folder, in byte order of their names: a pattern with
// the wildcards * ? [ its matches (regular files only), one without them itself when it
// exists. Names are as written, relative to folder.
std::vector<std::string> ExpandTrialPattern(const std::string &folder, const std::string &pattern);

} // namespace navorel
