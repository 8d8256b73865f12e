#pragma once
// navorel-batch run as a process of its own, in the current directory, and every file of a
// folder, for comparing a study before and after a run.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace navorel::testing {

struct BatchOutcome {
    int status = -1;    // exit status; -1 when the process did not exit normally
    std::string output; // standard output and standard error
};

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
