/*
 * Starts child processes by posix_spawn, gathers what they print and waits for their exit status.
 * RunScenarios holds up to atOnce children in its running list; poll on their pipes tells it which
 * to read, and the end of a pipe leads to the wait, the outcome and a free place for the next
 * scenario. ShareProcessors works out atOnce and the thread count that ScenarioArguments passes
 * on. The outcomes are filled on the calling thread alone, so they need no lock.
 */
#include "study/ScenarioRuns.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace navorel {

namespace {

struct Child {
    std::size_t Index = 0;
    pid_t Pid = -1;
    int Out = -1; // the read end of its output pipe
};

// Starts program with arguments, its standard output and standard error into a pipe, its
// standard input from /dev/null. The program is run by its path: no search, no shell.
bool Spawn(const std::string &program, const std::vector<std::string> &arguments, Child &child,
           std::string &error) {
    int fds[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of this child and of those started later. The
    // copies that dup2 makes on the child's standard streams do not carry the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // The list only borrows the characters of program and arguments, which outlive the spawn call,
    // and has to end with a null pointer.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const int failed =
        ::posix_spawn(&child.Pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (failed != 0) {
        ::close(fds[0]);
        // The error number is the return value of posix_spawn, not errno.
        error = program + ": " + std::strerror(failed);
        return false;
    }
    // The parent's write end is closed by now; while it was open, reading could never reach the
    // end of the output.
    child.Out = fds[0];
    return true;
}

int WaitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again. A child ended by a signal
    // gives -1, as a failed wait does.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::vector<std::string> ScenarioArguments(const TStudyScenario &scenario, int threads,
                                           const std::vector<std::string> &extra) {
    std::vector<std::string> args = {"--study", scenario.StudyDir, "--results", scenario.ResultsDir,
                                     "--quiet"};
    // A thread count from the study file is already among scenario.Arguments, so no second
    // --threads is added.
    if (!scenario.ThreadsGiven && threads > 0) {
        args.push_back("--threads");
        args.push_back(std::to_string(threads));
    }
    args.insert(args.end(), scenario.Arguments.begin(), scenario.Arguments.end());
    args.insert(args.end(), extra.begin(), extra.end());
    for (const std::string &trial : scenario.Trials)
        args.push_back(!trial.empty() && trial.front() == '-' ? "./" + trial : trial);
    return args;
}

void ShareProcessors(std::size_t scenarios, int processors, int jobs, int &atOnce,
                     int &threadsEach) {
    processors = std::max(processors, 1);
    const int wanted = jobs > 0 ? jobs : processors;
    // 3 scenarios on 8 processors with jobs 0 give wanted 8, atOnce 3 and 8 / 3 = 2 threads each.
    // The lower limit of 1 also holds for an empty study and keeps the division below from
    // dividing by 0.
    atOnce = static_cast<int>(std::max<std::size_t>(
        1, std::min<std::size_t>(scenarios, static_cast<std::size_t>(wanted))));
    threadsEach = std::max(1, processors / atOnce);
}

std::vector<TScenarioOutcome>
RunScenarios(const std::string &program, const std::vector<TStudyScenario> &scenarios,
             const std::vector<std::string> &extra, int atOnce, int threadsEach,
             const std::function<void(std::size_t)> &started,
             const std::function<void(std::size_t, const TScenarioOutcome &)> &finished) {
    std::vector<TScenarioOutcome> outcomes(scenarios.size());
    std::vector<Child> running;
    std::size_t next = 0;
    const auto finish = [&](std::size_t index) {
        if (finished)
            finished(index, outcomes[index]);
    };
    // Needs atOnce of at least 1, as ShareProcessors gives it: with 0 nothing would start and the
    // loop would not end.
    while (next < scenarios.size() || !running.empty()) {
        while (next < scenarios.size() && running.size() < static_cast<std::size_t>(atOnce)) {
            Child child;
            child.Index = next++;
            std::string error;
            if (started)
                started(child.Index);
            if (!Spawn(program, ScenarioArguments(scenarios[child.Index], threadsEach, extra),
                       child, error)) {
                // The status stays -1 for a program that could not be started. Since started was
                // already called, finished is called as well, and the place goes to the next
                // scenario.
                outcomes[child.Index].Output = error + "\n";
                finish(child.Index);
                continue;
            }
            running.push_back(child);
        }
        if (running.empty())
            continue;
        // Built anew in each round, so that fds[i] belongs to running[i]. When a signal interrupts
        // poll, the revents stay 0 and the loop below passes over every child.
        std::vector<pollfd> fds;
        for (const Child &c : running)
            fds.push_back({c.Out, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        // Runs from the back: erasing entry i moves only later entries, which have been dealt
        // with, so the indices into fds still match.
        for (std::size_t i = running.size(); i-- > 0;) {
            if (fds[i].revents == 0)
                continue;
            char buffer[4096];
            // Takes at most 4096 bytes per child and round, so that one talkative run does not
            // hold up the others; poll reports what is left.
            const ssize_t n = ::read(running[i].Out, buffer, sizeof buffer);
            if (n > 0) {
                outcomes[running[i].Index].Output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // The end of its output: the run has ended or is about to.
            ::close(running[i].Out);
            outcomes[running[i].Index].Status = WaitFor(running[i].Pid);
            // Copied before the erase, after which running[i] is another child or none.
            const std::size_t index = running[i].Index;
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            finish(index);
        }
    }
    return outcomes;
}

int RunProgram(const std::string &program, const std::vector<std::string> &arguments) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Without file actions the child inherits the standard streams of this process.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return WaitFor(pid);
}

std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating null, so the text below is built from the length n.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    std::string text(path, static_cast<std::size_t>(n));
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

} // namespace navorel
