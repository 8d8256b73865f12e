// navorel-study stopped while its scenarios run: by SIGTERM (what a job scheduler or
// timeout sends) or SIGINT it passes the signal on to its runs and waits for them, then
// ends as the signal ends a process; killed outright, its runs die with it. Either way no
// run of it goes on holding its result folder, and the folder can be run again at once.

#include "BatchProcess.h"
#include "StudyFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace navorel {
namespace {

using testing::RunBatch;
using testing::StudyFolder;

// A study whose runs take seconds: five axes of 4000 stations each and twenty passages of
// 4000 records, with the extra files (a file per station).
void WriteSlowStudy(StudyFolder &study) {
    std::string cfg = "Slow study\r\n\r\n\r\n\r\n0 4000 0 window\r\n\r\n\r\n\r\n5 axes\r\n\r\n";
    for (int a = 0; a < 5; ++a)
        cfg += "0 3999 0 0 1\r\n";
    study.Write("viewer_Rirar10.cfg", cfg + "\r\n\r\n\r\n\r\n\r\n0\r\n");
    study.Write("ship.txt", "box ship\r\nx y\r\n-5 -2\r\n5 -2\r\n5 2\r\n-5 2\r\n-5 -2\r\nend\r\n");
    for (int t = 1; t <= 20; ++t) {
        std::string trial = "Time Heading Easting Northing\r\n";
        for (int i = 0; i < 4000; ++i)
            trial += std::to_string(i) + " 90 " + std::to_string(i) + " " +
                     std::to_string(0.1 * t) + "\r\n";
        study.Write("Trials/run" + std::to_string(t) + ".txt", trial);
    }
    study.Write("study.toml", R"(jobs = 2
[options]
ship = "ship.txt"
coordinates = "utm"
extra-files = true
threads = 1
[[scenario]]
name = "a"
trials = ["Trials/run*.txt"]
[[scenario]]
name = "b"
trials = ["Trials/run1*.txt"]
)");
}

// The processes of navorel-batch that run in folder, with --check or without.
std::vector<pid_t> BatchRunsIn(const std::string &folder, bool checks) {
    std::vector<pid_t> found;
    DIR *proc = ::opendir("/proc");
    if (proc == nullptr)
        return found;
    while (const dirent *entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline", std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(in, arg, '\0');)
            args.push_back(arg);
        if (args.empty() || args[0].size() < 13 ||
            args[0].compare(args[0].size() - 13, 13, "navorel-batch") != 0)
            continue;
        bool inFolder = false, check = false;
        for (const std::string &arg : args) {
            inFolder = inFolder || arg == folder;
            check = check || arg == "--check";
        }
        if (inFolder && check == checks)
            found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

// Waits up to seconds for ready; whether it came.
template <typename Ready> bool WaitFor(Ready ready, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(StudySignals, NoRunOfAStoppedStudyGoesOn) {
    StudyFolder study;
    WriteSlowStudy(study);
    for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove_all(study / "Results");
        const pid_t runner = ::fork();
        if (runner == 0) {
            const int none = ::open("/dev/null", O_WRONLY);
            ::dup2(none, STDOUT_FILENO);
            ::dup2(none, STDERR_FILENO);
            ::execl(NAVOREL_STUDY, NAVOREL_STUDY, (study / "study.toml").c_str(), "--quiet",
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(runner, 0);
        const bool running =
            WaitFor([&] { return BatchRunsIn(study.Path(), false).size() == 2; }, 60);
        ::kill(runner, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(runner, &status, 0), runner);
        ASSERT_TRUE(running) << "the scenarios never ran";
        // Ended as the signal ends a process, its runs ended before it.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        if (signal != SIGKILL) {
            EXPECT_EQ(BatchRunsIn(study.Path(), false), std::vector<pid_t>{});
        }
        // Killed outright, it takes its runs with it.
        EXPECT_TRUE(WaitFor([&] { return BatchRunsIn(study.Path(), false).empty(); }, 2));
        // Nothing holds the result folders: the recovery, which locks each, is not refused,
        // and leaves the run before (none here).
        for (const char *scenario : {"Results/a", "Results/b"}) {
            const auto recovered =
                RunBatch("--study " + study.Path() + " --results " + scenario + " --recover");
            EXPECT_EQ(recovered.status, 0) << recovered.output;
            EXPECT_EQ(recovered.output.find("another run"), std::string::npos) << recovered.output;
            EXPECT_FALSE(study.Exists(std::string(scenario) + "/.staging"));
            EXPECT_FALSE(study.Exists(std::string(scenario) + "/pasy.txt"));
        }
    }
}

} // namespace
} // namespace navorel
