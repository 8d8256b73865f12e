#pragma once
// navorel-batch run as a process of its own, in the current directory, with its output on
// a pipe or on a terminal, and every file of a folder, for comparing a study before and
// after a run.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace navorel::testing {

struct BatchOutcome {
    int status = -1;    // exit status; -1 when the process did not exit normally
    std::string output; // standard output and standard error
};

// A shell prefix that runs a program killed after 10 s and within 2 GB of address space, so
// that a reader waiting on a FIFO or reading a device without end fails its test instead of
// holding or exhausting the machine. Under AddressSanitizer, which reserves terabytes of
// address space for its shadow memory, only the time limit holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr const char *BoundedProcess = "timeout -s KILL 10 ";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr const char *BoundedProcess = "timeout -s KILL 10 ";
#else
inline constexpr const char *BoundedProcess = "ulimit -v 2000000; timeout -s KILL 10 ";
#endif
#else
inline constexpr const char *BoundedProcess = "ulimit -v 2000000; timeout -s KILL 10 ";
#endif

// Runs the program of the build, or the copy of it at program.
inline BatchOutcome RunBatch(const std::string &arguments,
                             const std::string &program = NAVOREL_BATCH) {
    BatchOutcome outcome;
    const std::string command = program + " " + arguments + " 2>&1";
    std::FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.output.append(buffer, n);
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Runs the program of the build with its standard output and standard error on a
// pseudo-terminal, as in a terminal window, and reads what it shows there until it exits.
// The terminal turns every line end into CR LF.
inline BatchOutcome RunBatchOnTerminal(const std::string &arguments) {
    BatchOutcome outcome;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return outcome;
    const char *terminal =
        ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    // The terminal side is opened before the fork and stays open in the child: the master
    // side then never reads as closed before the child has written and exited.
    const int slave = terminal == nullptr ? -1 : ::open(terminal, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        ::close(master);
        return outcome;
    }
    // After the fork the child makes only calls that are safe in the child of a process
    // with threads.
    const std::string command = std::string("exec ") + NAVOREL_BATCH + " " + arguments;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::dup2(slave, STDOUT_FILENO) < 0 || ::dup2(slave, STDERR_FILENO) < 0)
            ::_exit(127);
        ::close(slave);
        ::close(master);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(slave);
    if (child > 0) {
        // Once the child and everything it started have closed the terminal, reading the
        // master side fails (EIO) instead of waiting for more.
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                outcome.output.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(master);
    return outcome;
}

// Every regular file under folder, by its path relative to it, with its contents.
inline std::map<std::string, std::string> FilesUnder(const std::string &folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files[fs::relative(it->path(), folder).string()] = text.str();
    }
    return files;
}

} // namespace navorel::testing
