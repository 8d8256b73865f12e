#include "study/ScenarioRuns.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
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

int WaitFor(pid_t pid) {
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again. A child ended by a signal
    // gives -1, as a failed wait does.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts program with arguments, run by its path: no search, no shell. With output, its
// standard output and standard error go into a pipe (the read end in child.Out) and its
// standard input comes from /dev/null; without, it shares this process's streams. The
// program is killed when the thread that started it ends, however that ends, so that no
// run goes on as an orphan holding its result folder's lock. childMask, when given, is its
// signal mask.
bool Spawn(const std::string &program, const std::vector<std::string> &arguments, bool output,
           const sigset_t *childMask, Child &child, std::string &error) {
    int out[2] = {-1, -1};
    if (output && ::pipe2(out, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // The child reports a failed start on this pipe, which its start closes.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        if (output) {
            ::close(out[0]);
            ::close(out[1]);
        }
        return false;
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    child.Pid = ::fork();
    if (child.Pid == 0) {
        // Only calls that are safe between the fork and the start of the program.
        if (output) {
            const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (none < 0 || ::dup2(none, STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 ||
                ::dup2(out[1], STDERR_FILENO) < 0) {
                const int reason = errno;
                (void)!::write(started[1], &reason, sizeof reason);
                ::_exit(127);
            }
        }
        // A parent that ended before the request took effect sends no signal: the child
        // then ends at once.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
        if (childMask != nullptr)
            ::sigprocmask(SIG_SETMASK, childMask, nullptr);
        ::execve(program.c_str(), argv.data(), environ);
        const int reason = errno;
        (void)!::write(started[1], &reason, sizeof reason);
        ::_exit(127);
    }
    const int forkError = errno;
    ::close(started[1]);
    if (output)
        ::close(out[1]);
    int reason = 0;
    ssize_t n = 0;
    if (child.Pid > 0)
        while ((n = ::read(started[0], &reason, sizeof reason)) < 0 && errno == EINTR) {
        }
    ::close(started[0]);
    if (child.Pid < 0 || n == static_cast<ssize_t>(sizeof reason)) {
        if (child.Pid > 0)
            WaitFor(child.Pid);
        if (output)
            ::close(out[0]);
        error = program + ": " + std::strerror(child.Pid < 0 ? forkError : reason);
        return false;
    }
    child.Out = out[0];
    return true;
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

StopSignals::StopSignals() {
    sigset_t stop;
    ::sigemptyset(&stop);
    ::sigaddset(&stop, SIGTERM);
    ::sigaddset(&stop, SIGINT);
    if (::sigprocmask(SIG_BLOCK, &stop, &before_) != 0)
        return;
    fd_ = ::signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0)
        ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

StopSignals::~StopSignals() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

int StopSignals::Receive() {
    int last = 0;
    signalfd_siginfo info{};
    while (fd_ >= 0 && ::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        last = static_cast<int>(info.ssi_signo);
    if (last != 0)
        received_ = last;
    return last;
}

void StopSignals::EndAsSignalled() const {
    std::fflush(nullptr);
    ::signal(received_, SIG_DFL);
    ::raise(received_);
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
    // The signal was blocked before the object was made: the status says it.
    ::_exit(128 + received_);
}

std::vector<TScenarioOutcome>
RunScenarios(const std::string &program, const std::vector<TStudyScenario> &scenarios,
             const std::vector<std::string> &extra, int atOnce, int threadsEach,
             const std::function<void(std::size_t)> &started,
             const std::function<void(std::size_t, const TScenarioOutcome &)> &finished,
             StopSignals *stop) {
    std::vector<TScenarioOutcome> outcomes(scenarios.size());
    std::vector<Child> running;
    std::size_t next = 0;
    const auto finish = [&](std::size_t index) {
        if (finished)
            finished(index, outcomes[index]);
    };
    const int stopFd = stop != nullptr ? stop->Fd() : -1;
    const sigset_t *childMask = stopFd >= 0 ? &stop->ChildMask() : nullptr;
    const auto stopped = [&] { return stop != nullptr && stop->Received() != 0; };
    while ((next < scenarios.size() && !stopped()) || !running.empty()) {
        while (next < scenarios.size() && !stopped() &&
               running.size() < static_cast<std::size_t>(atOnce)) {
            Child child;
            child.Index = next++;
            std::string error;
            if (started)
                started(child.Index);
            if (!Spawn(program, ScenarioArguments(scenarios[child.Index], threadsEach, extra), true,
                       childMask, child, error)) {
                outcomes[child.Index].Output = error + "\n";
                finish(child.Index);
                continue;
            }
            running.push_back(child);
        }
        if (running.empty())
            continue;
        std::vector<pollfd> fds;
        for (const Child &c : running)
            fds.push_back({c.Out, POLLIN, 0});
        if (stopFd >= 0)
            fds.push_back({stopFd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (stopFd >= 0 && fds.back().revents != 0)
            if (const int signal = stop->Receive(); signal != 0)
                for (const Child &c : running)
                    ::kill(c.Pid, signal);
        for (std::size_t i = running.size(); i-- > 0;) {
            if (fds[i].revents == 0)
                continue;
            char buffer[4096];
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
            const std::size_t index = running[i].Index;
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            finish(index);
        }
    }
    return outcomes;
}

int RunProgram(const std::string &program, const std::vector<std::string> &arguments,
               StopSignals *stop) {
    const int stopFd = stop != nullptr ? stop->Fd() : -1;
    Child child;
    std::string error;
    if (!Spawn(program, arguments, false, stopFd >= 0 ? &stop->ChildMask() : nullptr, child, error))
        return -1;
    // Waited for on a descriptor of the process, beside the stop signals; without one (an
    // older system) a stop signal is looked for five times a second.
    // (This C library's header of pidfd_open lacks its C linkage: the system call itself.)
    const int process =
        stopFd >= 0 ? static_cast<int>(::syscall(SYS_pidfd_open, child.Pid, 0)) : -1;
    while (stopFd >= 0) {
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {process, POLLIN, 0}};
        if (::poll(fds, process >= 0 ? 2 : 1, process >= 0 ? -1 : 200) < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0)
            if (const int signal = stop->Receive(); signal != 0)
                ::kill(child.Pid, signal);
        if (process >= 0 && fds[1].revents != 0)
            break;
        // Ended, left to be waited for below.
        siginfo_t ended{};
        if (process < 0 &&
            ::waitid(P_PID, static_cast<id_t>(child.Pid), &ended, WEXITED | WNOHANG | WNOWAIT) ==
                0 &&
            ended.si_pid == child.Pid)
            break;
    }
    if (process >= 0)
        ::close(process);
    return WaitFor(child.Pid);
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
