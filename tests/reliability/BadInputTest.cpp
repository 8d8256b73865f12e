// Malformed studies given to navorel-batch: each runs as the reading rules make it run, or
// is refused with a message that says what is wrong, and its exit status says which. No
// input file is ever changed; a refused run leaves the Results of the run before it as
// they were.
//
// Inputs beyond a capacity of the run state or unusable for a run (11 or 266 axes, 21
// trials, 4001 records, a one-point ship, a zero discretization, a zero-length axis, a
// missing or short port file, a trial inside Results, a missing configuration or one
// without axes, a trial of no whole record, a missing fairway edge with the collision
// probability) are refused before anything is written. tests/app/InputChecksTest.cpp holds every
// capacity at the limit and one beyond.

#include "BatchProcess.h"
#include "StudyFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>

namespace navorel {
namespace {

using testing::BatchOutcome;
using testing::FilesUnder;
using testing::RunBatch;
using testing::StudyFolder;
using Files = std::map<std::string, std::string>;

const char *const Configuration = "Bad input study\r\n\r\n\r\n\r\n0 400 0\r\n\r\n\r\n\r\n2\r\n\r\n"
                                  "0 200 0 20 10\r\n200 100 20 120 5\r\n\r\n\r\n\r\n\r\n\r\n"
                                  "2\r\nchart/edge.txt 3 2\r\nchart/buoys.txt 2 3\r\n";
const char *const Ship = "ship\r\nx y\r\n-12 -3\r\n10 -3\r\n14 0\r\n10 3\r\n-12 3\r\n-12 -3\r\n";
const char *const Arguments =
    "--quiet --ship ship.txt --coordinates utm --collision yes Trials/t1.txt Trials/t2.txt";

std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string Trial(double heading, double northing, int records = 30) {
    std::string text = "Time Heading Easting Northing\r\n";
    for (int i = 0; i < records; ++i)
        text += std::to_string(i) + " " + std::to_string(heading) + " " +
                std::to_string(5 + 7 * i) + " " + std::to_string(northing + 0.8 * i) + "\r\n";
    return text;
}

// One file of a trial with headings from two antennas: time and grid position, the port
// antenna 3 m north of the starboard one.
std::string AntennaTrial(double northing, int records) {
    std::string text = "Time Easting Northing\r\n";
    for (int i = 0; i < records; ++i)
        text += std::to_string(i) + " " + std::to_string(5 + 7 * i) + " " +
                std::to_string(northing + 0.8 * i) + "\r\n";
    return text;
}

// The configuration with its two axes replaced by count copies of the first.
std::string WithAxes(int count) {
    std::string axes = "\r\n" + std::to_string(count) + "\r\n\r\n";
    for (int k = 0; k < count; ++k)
        axes += "0 200 0 20 10\r\n";
    return Replaced(Configuration, "\r\n2\r\n\r\n0 200 0 20 10\r\n200 100 20 120 5\r\n", axes);
}

void WriteStudy(StudyFolder &study) {
    study.Write("viewer_Rirar10.cfg", Configuration);
    study.Write("chart/edge.txt", "0 30\r\n150 45\r\n300 60\r\n");
    study.Write("chart/buoys.txt", "50 10\r\n60 12\r\n");
    study.Write("ship.txt", Ship);
    study.Write("Trials/t1.txt", Trial(84.3, 2));
    study.Write("Trials/t2.txt", Trial(80.1, 4));
    study.Write("Trials/S1.txt", AntennaTrial(2, 30));
    study.Write("Trials/P1.txt", AntennaTrial(5, 30));
}

const char *const AntennaArguments =
    "--quiet --ship ship.txt --coordinates utm --heading positions Trials/S1.txt";

// Bytes that hold no digit and no blank: control characters (with line ends) and bytes
// above 127, from a fixed generator so that every run sees the same garbage.
std::string Garbage(std::size_t size) {
    std::string bytes;
    std::uint32_t x = 12345;
    while (bytes.size() < size) {
        x = x * 1103515245u + 12345u;
        const auto b = static_cast<unsigned char>(x >> 24);
        if ((b < 32 && b != 26) || b >= 128)
            bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

struct Case {
    const char *name;
    std::function<void(StudyFolder &)> spoil;
    int status;
    // Expected in the output, {dir} standing for the study folder; "" for a completed run,
    // which prints nothing with --quiet.
    std::string message;
    // What else the outcome must show: the study after the run, and the Results of the same
    // study unspoilt.
    std::function<void(const StudyFolder &, const Files &)> check = nullptr;
    // The command line of the spoilt run; the unspoilt one always has Arguments.
    std::string arguments = Arguments;
};

const char *const TrackHeader = "Time[s] Hdg[deg] E[m] N[m]\r\n";

const Case Cases[] = {
    // A folder without its area configuration is not a study: no axes to measure along.
    {"missing configuration",
     [](StudyFolder &s) { std::filesystem::remove(s / "viewer_Rirar10.cfg"); }, 1,
     "{dir}/viewer_Rirar10.cfg: not found; run in the study folder"},
    // A chart feature that is only drawn can be missing on purpose: a warning, even with
    // --quiet, and the results as before.
    {"missing file of a feature that is only drawn",
     [](StudyFolder &s) { std::filesystem::remove(s / "chart/buoys.txt"); }, 0,
     "warning: viewer_Rirar10.cfg: chart feature 2 {dir}/chart/buoys.txt: not found",
     [](const StudyFolder &s, const Files &good) { EXPECT_EQ(s.Results(), good); }},
    {"decimal commas in the configuration",
     [](StudyFolder &s) {
         s.Write("viewer_Rirar10.cfg", Replaced(Configuration, "0 20 10", "0 20 10,0"));
     },
     1, "viewer_Rirar10.cfg: axis 1: discretization 0, it must be positive"},
    {"decimal commas in the ship file",
     [](StudyFolder &s) {
         s.Write("ship.txt", Replaced(Replaced(Ship, " ", ",0 "), "\r", ",0\r"));
     },
     1, "{dir}/ship.txt: 0 contour points, at least 2"},
    // Every line of the trial would be passed over: no line holds a whole record.
    {"decimal commas in a trial",
     [](StudyFolder &s) { s.Write("Trials/t1.txt", Replaced(s.Read("Trials/t1.txt"), ".", ",")); },
     1, "{dir}/Trials/t1.txt: no data line holds the 4 numbers of a record"},
    {"binary garbage as the configuration",
     [](StudyFolder &s) { s.Write("viewer_Rirar10.cfg", Garbage(3000)); }, 1,
     "viewer_Rirar10.cfg, line "},
    {"binary garbage as the ship file", [](StudyFolder &s) { s.Write("ship.txt", Garbage(3000)); },
     1, "{dir}/ship.txt: 0 contour points, at least 2"},
    {"binary garbage as a trial", [](StudyFolder &s) { s.Write("Trials/t2.txt", Garbage(3000)); },
     0, "",
     [](const StudyFolder &s, const Files &) { EXPECT_EQ(s.Read("Results/t2.txt"), TrackHeader); }},
    {"NUL bytes in place of blanks in the ship file and the trials",
     [](StudyFolder &s) {
         const std::string nul(1, '\0');
         for (const char *name : {"ship.txt", "Trials/t1.txt", "Trials/t2.txt"})
             s.Write(name, Replaced(s.Read(name), " ", nul));
     },
     0, "", [](const StudyFolder &s, const Files &good) { EXPECT_EQ(s.Results(), good); }},
    // A lone CR ends no line: the first line skipped is the whole file, which leaves no axis.
    {"CR-only line ends in the configuration",
     [](StudyFolder &s) { s.Write("viewer_Rirar10.cfg", Replaced(Configuration, "\r\n", "\r")); },
     1, "viewer_Rirar10.cfg, line 1: 0 axes, at least 1"},
    {"CR-only line ends in the ship file",
     [](StudyFolder &s) { s.Write("ship.txt", Replaced(Ship, "\r\n", "\r")); }, 1,
     "{dir}/ship.txt: 0 contour points, at least 2"},
    {"CR-only line ends in a trial",
     [](StudyFolder &s) {
         s.Write("Trials/t1.txt", Replaced(s.Read("Trials/t1.txt"), "\r\n", "\r"));
     },
     0, "",
     [](const StudyFolder &s, const Files &) { EXPECT_EQ(s.Read("Results/t1.txt"), TrackHeader); }},
    // The probability of collision cannot be had without the fairway edge.
    {"missing file of the fairway edge",
     [](StudyFolder &s) { std::filesystem::remove(s / "chart/edge.txt"); }, 1,
     "viewer_Rirar10.cfg: chart feature 1 {dir}/chart/edge.txt: not found; the probability of "
     "collision needs this fairway edge"},
    {"a one-point ship", [](StudyFolder &s) { s.Write("ship.txt", "ship\r\nx y\r\n-12 -3\r\n"); },
     1, "{dir}/ship.txt: 1 contour point, at least 2"},
    {"a zero discretization",
     [](StudyFolder &s) {
         s.Write("viewer_Rirar10.cfg", Replaced(Configuration, "120 5\r\n", "120 0\r\n"));
     },
     1, "viewer_Rirar10.cfg: axis 2: discretization 0, it must be positive"},
    {"a zero-length axis",
     [](StudyFolder &s) {
         s.Write("viewer_Rirar10.cfg", Replaced(Configuration, "200 100 20 120", "200 200 20 20"));
     },
     1, "viewer_Rirar10.cfg: axis 2: start and stop are the same point"},
    {"11 axes", [](StudyFolder &s) { s.Write("viewer_Rirar10.cfg", WithAxes(11)); }, 1,
     "viewer_Rirar10.cfg: 11 axes, at most 10"},
    {"266 axes, whose count cut to 8 bits would be 10",
     [](StudyFolder &s) { s.Write("viewer_Rirar10.cfg", WithAxes(266)); }, 1,
     "viewer_Rirar10.cfg: 266 axes, at most 10"},
    {"21 trials",
     [](StudyFolder &s) {
         for (int t = 3; t <= 21; ++t)
             s.Write("Trials/t" + std::to_string(t) + ".txt", Trial(84.3, t));
     },
     1, "Trial files chosen: 21 trial files, at most 20", nullptr,
     [] {
         std::string arguments = Arguments;
         for (int t = 3; t <= 21; ++t)
             arguments += " Trials/t" + std::to_string(t) + ".txt";
         return arguments;
     }()},
    {"4001 records", [](StudyFolder &s) { s.Write("Trials/t1.txt", Trial(84.3, 2, 4001)); }, 1,
     "{dir}/Trials/t1.txt: 4001 records, at most 4000"},
    {"a missing port file", [](StudyFolder &s) { std::filesystem::remove(s / "Trials/P1.txt"); }, 1,
     "{dir}/Trials/P1.txt: the port file cannot be opened", nullptr, AntennaArguments},
    {"a short port file", [](StudyFolder &s) { s.Write("Trials/P1.txt", AntennaTrial(5, 29)); }, 1,
     "{dir}/Trials/P1.txt: 29 records, fewer than the 30 of S1", nullptr, AntennaArguments},
    {"a trial chosen inside Results",
     [](StudyFolder &s) { s.Write("Results/t3.txt", Trial(84.3, 2)); }, 1,
     "{dir}/Results/t3.txt: its track file in Results would be the trial file itself", nullptr,
     std::string(Arguments) + " Results/t3.txt"},
    {"a real token longer than 64 characters",
     [](StudyFolder &s) {
         // 70 characters: the first 64 read as 10, the 6 zeros after them as the next number
         // of the point, and the rest of the line is skipped.
         s.Write("ship.txt", Replaced(Ship, "10 -3", "10." + std::string(67, '0') + " -3"));
     },
     0, "",
     [](const StudyFolder &s, const Files &) {
         const std::string contour = s.Read("Results/wod_zag.txt");
         EXPECT_NE(contour.find("\r\n10.000 0.000 \r\n"), std::string::npos) << contour;
         EXPECT_EQ(contour.find("10.000 -3.000"), std::string::npos) << contour;
     }},
    {"an integer token longer than 32 characters",
     [](StudyFolder &s) {
         // 40 characters: the first 32 are zeros, so the configuration has no axes.
         s.Write("viewer_Rirar10.cfg", Replaced(Configuration, "\r\n2\r\n\r\n0 200",
                                                "\r\n" + std::string(39, '0') + "2\r\n\r\n0 200"));
     },
     1, "viewer_Rirar10.cfg, line 9: 0 axes, at least 1"},
    {"a trial that is a folder",
     [](StudyFolder &s) {
         std::filesystem::remove(s / "Trials/t2.txt");
         std::filesystem::create_directory(s / "Trials/t2.txt");
     },
     1, "{dir}/Trials/t2.txt: the trial file cannot be opened"},
    {"a Results folder that cannot be written",
     [](StudyFolder &s) {
         // A file where the folder should be: no result file can be created, also by root.
         std::filesystem::remove_all(s / "Results");
         s.Write("Results", "not a folder\r\n");
     },
     1, "Results could not be written: {dir}/Results/nazwy.txt ("},
    {"a result file that cannot be written",
     [](StudyFolder &s) {
         std::filesystem::remove(s / "Results/pasy.txt");
         std::filesystem::create_directory(s / "Results/pasy.txt");
     },
     // One file failed, however often the run wrote to it: no count follows its name.
     1, "Results could not be written: {dir}/Results/pasy.txt.\n",
     [](const StudyFolder &s, const Files &good) {
         // The run went on: every other result file is the unspoilt run's.
         Files results = s.Results();
         Files expected = good;
         expected.erase("pasy.txt");
         EXPECT_EQ(results, expected);
     }},
};

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, RunsOrIsRefusedWithItsMessageAndLosesNothing) {
    const Case &c = GetParam();
    StudyFolder study;
    WriteStudy(study);
    study.Enter();
    // The run of the unspoilt study: the Results that were there before.
    const BatchOutcome good = RunBatch(Arguments);
    ASSERT_EQ(good.status, 0) << good.output;
    const Files goodResults = study.Results();

    c.spoil(study);
    const Files before = FilesUnder(study.Path());
    const BatchOutcome outcome = RunBatch(c.arguments);
    const Files after = FilesUnder(study.Path());

    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    const std::string message = Replaced(c.message, "{dir}", study.Path());
    if (message.empty())
        EXPECT_EQ(outcome.output, "");
    else
        EXPECT_NE(outcome.output.find("navorel-batch: " + message), std::string::npos)
            << outcome.output;

    // No input is ever changed; a refused run changes nothing at all.
    const bool refused = c.status != 0 && c.message.rfind("Results could not", 0) != 0;
    for (const auto &[name, content] : before) {
        if (!refused && name.rfind("Results/", 0) == 0)
            continue;
        const auto now = after.find(name);
        ASSERT_NE(now, after.end()) << name << " is gone";
        EXPECT_EQ(now->second, content) << name << " changed";
    }
    if (refused) {
        EXPECT_EQ(after.size(), before.size());
    }
    if (c.check)
        c.check(study, goodResults);
}

INSTANTIATE_TEST_SUITE_P(Studies, BadInput, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return testing::CaseName(info.param.name);
                         });

} // namespace
} // namespace navorel
