#pragma once
// The scenarios of a study run by navorel-batch, each a process of its own, several at
// once. The run state of a run is the process's own (its tables, its result folder, its
// working directory are process-wide), so scenarios run side by side only as processes;
// and since each is exactly the batch runner's run, its Results are those of navorel-batch
// run by hand with the same options and trials, byte for byte.

#include "study/StudyFile.h"

#include <functional>
#include <string>
#include <vector>

namespace navorel {

struct TScenarioOutcome {
    int Status = -1;    // the batch runner's exit status; -1 when it did not exit
    std::string Output; // its standard output and standard error
};

// The arguments of navorel-batch for a scenario (without the program's name): its study
// folder, its result folder, --quiet, the threads it may use (unless it sets its own),
// its options, then extra, then its trials (a name that begins with '-' as "./name", so
// that it is never read as an option).
std::vector<std::string> ScenarioArguments(const TStudyScenario &scenario, int threads,
                                           const std::vector<std::string> &extra);

// How many scenarios run at once and on how many threads each, for scenarios on a machine
// of processors processors: every processor busy, none shared by two runs. jobs 0: as
// many at once as there are scenarios and processors.
void ShareProcessors(std::size_t scenarios, int processors, int jobs, int &atOnce,
                     int &threadsEach);

// Runs program (navorel-batch) for every scenario, atOnce of them at a time, and returns
// each one's outcome in the order of the scenarios. started and finished (either may be
// empty) are called as each one starts and ends, on the calling thread.
std::vector<TScenarioOutcome>
RunScenarios(const std::string &program, const std::vector<TStudyScenario> &scenarios,
             const std::vector<std::string> &extra, int atOnce, int threadsEach,
             const std::function<void(std::size_t)> &started,
             const std::function<void(std::size_t, const TScenarioOutcome &)> &finished);

// Runs program with arguments on this process's standard streams and waits for it:
// its exit status, -1 when it could not be started or did not exit.
int RunProgram(const std::string &program, const std::vector<std::string> &arguments);

// The folder of the running program, from /proc/self/exe; empty when unknown.
std::string ProgramFolder();

} // namespace navorel
