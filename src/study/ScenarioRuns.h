#pragma once
// The scenarios of a study run by navorel-batch, each a process of its own, several at
// once. The run state of a run is the process's own (its tables, its result folder, its
// working directory are process-wide), so scenarios run side by side only as processes;
// and since each is exactly the batch runner's run, its Results are those of navorel-batch
// run by hand with the same options and trials, byte for byte.

#include "study/StudyFile.h"

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace navorel {

// The signals that end a study early: SIGTERM (what a job scheduler or timeout sends) and
// SIGINT (the keyboard's interrupt). While an object of this class lives they are blocked
// and read from a signal descriptor as the runs are waited for, so that none is lost
// between two waits; each one received is passed on to the runs going on, which end as the
// batch runner ends on it, each result folder holding one whole run. The runs started
// meanwhile take the signal mask that the process had before.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The signal descriptor; -1 when it could not be opened (the signals then act as
    // they would without this object).
    int Fd() const { return fd_; }
    // Reads the signals waiting on the descriptor; returns the last one, 0 when none.
    int Receive();
    // The last signal received; 0 when none.
    int Received() const { return received_; }
    // The signal mask for the programs started: the one the process had.
    const sigset_t &ChildMask() const { return before_; }
    // Ends the process as the signal received would have ended it, so that its parent
    // sees the conventional status of a process stopped by it.
    [[noreturn]] void EndAsSignalled() const;

  private:
    sigset_t before_{};
    int fd_ = -1;
    int received_ = 0;
};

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
// empty) are called as each one starts and ends, on the calling thread. Each run ends
// with this process: killed when the thread that started it ends. With stop, a stop signal
// is passed on to the runs going on, no further run is started (those keep Status -1 and
// are not passed to finished), and the runs going on are waited for.
std::vector<TScenarioOutcome>
RunScenarios(const std::string &program, const std::vector<TStudyScenario> &scenarios,
             const std::vector<std::string> &extra, int atOnce, int threadsEach,
             const std::function<void(std::size_t)> &started,
             const std::function<void(std::size_t, const TScenarioOutcome &)> &finished,
             StopSignals *stop = nullptr);

// Runs program with arguments on this process's standard streams and waits for it:
// its exit status, -1 when it could not be started or did not exit. It ends with this
// process, and with stop a stop signal is passed on to it.
int RunProgram(const std::string &program, const std::vector<std::string> &arguments,
               StopSignals *stop = nullptr);

// The folder of the running program, from /proc/self/exe; empty when unknown.
std::string ProgramFolder();

} // namespace navorel
