// navorel-study: every scenario of a study file run by the batch runner, several at once,
// and the scenarios compared station by station.

#include "study/ScenarioRuns.h"
#include "study/StudyFile.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The command line names a study file, which is read into a plan, and the plan goes through the
// batch runner twice: first every scenario with --check, then, if none was refused, every scenario
// for real. Only when all runs succeeded and there are at least two scenarios are their result
// folders handed to the compare program. Messages and progress go to stderr, and the report of
// --check goes to stdout. The exit status is 2 for a wrong command line, 1 for a refusal or a
// failed run, and 0 otherwise.
constexpr const char *Usage = "usage: navorel-study [--check] [--jobs N] [--quiet] FILE.toml\n";

// Ends the process with status 2, which main returns for nothing else, so a script can tell a
// wrong command line from a study that failed.
[[noreturn]] void UsageError(const std::string &message) {
    std::fprintf(stderr, "navorel-study: %s\n%s", message.c_str(), Usage);
    std::exit(2);
}

// What a scenario's run printed, each line under the scenario's name.
void PrintOutput(const std::string &name, const std::string &output) {
    // A final newline adds no empty line, but an empty line in the middle is kept. For "a\n\nb"
    // the pieces are "a" (0 to 1), "" (2 to 2) and "b" (3 to the end), then start is 5, past the
    // size of 4, and the loop ends.
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::fprintf(stderr, "  %s: %s\n", name.c_str(), output.substr(start, end - start).c_str());
        start = end + 1;
    }
}

// The processors this process may use: NAVOREL_THREADS when set, else the machine's.
int Processors() {
    if (const char *text = std::getenv("NAVOREL_THREADS"); text != nullptr) {
        char *end = nullptr;
        const long n = std::strtol(text, &end, 10);
        // Text without digits, with anything after the number ("8x"), or outside 1 to 1024 is
        // passed over without a message, and the machine's count is used. A number too large for
        // long comes back from strtol as its limit, so the range test rejects it too.
        if (end != text && *end == '\0' && n >= 1 && n <= 1024)
            return static_cast<int>(n);
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The end of a study that a signal stopped, after every run it started has ended.
[[noreturn]] void Stopped(const navorel::StopSignals &stop, const char *what) {
    std::fprintf(stderr, "navorel-study: stopped by %s: %s\n",
                 stop.Received() == SIGINT ? "SIGINT" : "SIGTERM", what);
    stop.EndAsSignalled();
}

} // namespace

int main(int argc, char **argv) {
    // SIGTERM and SIGINT are passed on to the scenario runs, which are waited for; the
    // study then ends as the signal would have ended it.
    navorel::StopSignals stop;
    std::string file;
    bool check = false, quiet = false;
    int jobs = 0;
    CLI::App app{"Runs every scenario of a study file with navorel-batch, several at once, "
                 "each into its own result folder, and compares them station by station "
                 "(navorel-compare).",
                 "navorel-study"};
    app.add_option("FILE.toml", file, "the study file")->required();
    app.add_flag("--check", check,
                 "check the study file and every scenario's inputs; run nothing, write nothing");
    app.add_option("--jobs", jobs,
                   "run at most N scenarios at once (default: as the "
                   "processors allow)")
        ->type_name("N")
        ->check(CLI::Range(1, 64));
    app.add_flag("-q,--quiet", quiet, "print no progress");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        UsageError(e.what());
    }

    navorel::TStudyPlan plan;
    std::string error;
    if (!navorel::ReadStudyFile(file, plan, error)) {
        std::fprintf(stderr, "navorel-study: %s\n", error.c_str());
        return 1;
    }
    // The programs it runs are its own build's, beside it: never one found on a search path.
    const std::string folder = navorel::ProgramFolder();
    const std::string batch = folder + "/navorel-batch";
    const std::string compare = folder + "/navorel-compare";
    for (const std::string &program : {batch, compare})
        if (::access(program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "navorel-study: %s: not found beside navorel-study\n",
                         program.c_str());
            return 1;
        }

    int atOnce = 1, threadsEach = 1;
    navorel::ShareProcessors(plan.Scenarios.size(), Processors(), jobs > 0 ? jobs : plan.Jobs,
                             atOnce, threadsEach);
    const auto &scenarios = plan.Scenarios;

    // Every scenario's inputs are checked before any of them runs, so that a refusal of
    // the last leaves the results of the first as they were.
    const auto checks =
        navorel::RunScenarios(batch, scenarios, {"--check"}, atOnce, threadsEach, {}, {}, &stop);
    if (stop.Received() != 0)
        Stopped(stop, "nothing was run");
    bool refused = false;
    for (std::size_t i = 0; i < scenarios.size(); ++i)
        if (checks[i].Status != 0) {
            if (!refused)
                std::fprintf(stderr, "navorel-study: %s: refused, nothing was run:\n",
                             plan.File.c_str());
            refused = true;
            std::fprintf(stderr, "%s:%d: scenario %s:\n", plan.File.c_str(), scenarios[i].Line,
                         scenarios[i].Name.c_str());
            PrintOutput(scenarios[i].Name, checks[i].Output);
        }
    if (refused)
        return 1;
    if (check) {
        for (std::size_t i = 0; i < scenarios.size(); ++i) {
            std::printf("Scenario %s: %zu trials, results into %s\n", scenarios[i].Name.c_str(),
                        scenarios[i].Trials.size(), scenarios[i].ResultsDir.c_str());
            std::fputs(checks[i].Output.c_str(), stdout);
        }
        std::printf("%zu scenarios checked; none run.\n", scenarios.size());
        return 0;
    }

    // Run's result folders are made one level deep: their parents are made here.
    for (const navorel::TStudyScenario &s : scenarios) {
        std::error_code ec;
        const std::filesystem::path results =
            std::filesystem::path(s.StudyDir) / std::filesystem::path(s.ResultsDir);
        std::filesystem::create_directories(results.parent_path(), ec);
    }
    if (!quiet)
        std::fprintf(stderr, "%zu scenarios, %d at once on %d threads each\n", scenarios.size(),
                     atOnce, threadsEach);
    bool failed = false;
    navorel::RunScenarios(
        batch, scenarios, {}, atOnce, threadsEach,
        [&](std::size_t i) {
            if (!quiet)
                std::fprintf(stderr, "Scenario %s: running\n", scenarios[i].Name.c_str());
        },
        [&](std::size_t i, const navorel::TScenarioOutcome &outcome) {
            if (outcome.Status != 0 && stop.Received() != 0) {
                failed = true;
                std::fprintf(stderr, "navorel-study: scenario %s stopped:\n",
                             scenarios[i].Name.c_str());
            } else if (outcome.Status != 0) {
                failed = true;
                std::fprintf(stderr, "navorel-study: scenario %s failed:\n",
                             scenarios[i].Name.c_str());
            } else if (!quiet) {
                std::fprintf(stderr, "Scenario %s: done, results in %s\n",
                             scenarios[i].Name.c_str(), scenarios[i].ResultsDir.c_str());
            }
            // Warnings are printed also with --quiet, as the batch runner does.
            PrintOutput(scenarios[i].Name, outcome.Output);
        },
        &stop);
    if (stop.Received() != 0)
        Stopped(stop, "no comparison; a stopped scenario's result folder holds its run before");
    if (failed) {
        std::fprintf(stderr, "navorel-study: no comparison: a scenario did not complete\n");
        return 1;
    }
    if (scenarios.size() < 2) {
        if (!quiet)
            std::fprintf(stderr, "One scenario: nothing to compare\n");
        return 0;
    }

    std::vector<std::string> args;
    for (const navorel::TStudyScenario &s : scenarios)
        args.push_back(
            s.Name + "=" +
            (std::filesystem::path(s.StudyDir) / s.ResultsDir).lexically_normal().string());
    args.insert(args.end(), {"--table", plan.Comparison.Table});
    if (!plan.Comparison.Plot.empty())
        args.insert(args.end(), {"--plot", plan.Comparison.Plot});
    if (!plan.Comparison.Report.empty())
        args.insert(args.end(), {"--report", plan.Comparison.Report});
    if (!plan.Comparison.Gis.empty())
        args.insert(args.end(), {"--gis", plan.Comparison.Gis});
    if (!plan.Comparison.UtmZone.empty())
        args.insert(args.end(), {"--utm-zone", plan.Comparison.UtmZone});
    if (quiet)
        args.push_back("--quiet");
    const int status = navorel::RunProgram(compare, args, &stop);
    if (stop.Received() != 0)
        Stopped(stop, "the comparison was stopped");
    return status == 0 ? 0 : 1;
}
