// Every input that exceeds a capacity of the run state, or that the run cannot use, is
// refused before anything is written, with a message that names the file or the axis;
// an input at the limit runs.

#include "StudyFolder.h"
#include "TestHost.h"

#include "app/InputChecks.h"
#include "app/RunSequence.h"
#include "publish/ResultsManifest.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace navorel {
namespace {

using testing::StudyFolder;
using testing::TestHost;

// Each line ends in CR LF, the last one too, so a text built here has no unfinished last line. An
// empty list gives an empty text.
std::string Lines(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

std::string Configuration(const std::vector<std::string> &axes,
                          const std::vector<std::string> &features = {},
                          const std::string &axisCount = "") {
    // The text "t" marks a line whose content no case here depends on.
    std::vector<std::string> lines = {"t", "t", "t", "t", "0 1000 0", "t", "t", "t"};
    // A given axisCount replaces only the number that is written, not the axis lines, so a case
    // can state a count that no list can have, such as -1.
    lines.push_back(axisCount.empty() ? std::to_string(axes.size()) : axisCount);
    lines.push_back("t");
    lines.insert(lines.end(), axes.begin(), axes.end());
    lines.insert(lines.end(), {"t", "t", "t", "t", "t"});
    lines.push_back(std::to_string(features.size()));
    lines.insert(lines.end(), features.begin(), features.end());
    return Lines(lines);
}

// Two heading lines stand before the contour points and a closing line after them. The points are
// written as given: a closed hull has to repeat its first point itself.
std::string Ship(const std::vector<std::string> &points) {
    std::vector<std::string> lines = {"ship", "x y"};
    lines.insert(lines.end(), points.begin(), points.end());
    lines.push_back("end");
    return Lines(lines);
}

// Writes a header and then one line for each record, its number from 0 serving as the time. The
// easting runs 0 to 99 and starts again, so a track of 4001 records still lies along the 100 m
// axis and is refused for its length alone. With 0 records only the header is left.
std::string Track(int records, const char *columns = "90 {e} 5") {
    std::string text = "Time Heading Easting Northing\r\n";
    for (int i = 0; i < records; ++i) {
        std::string row = columns;
        // The columns must hold {e}: without it find returns npos and replace throws
        // std::out_of_range. Only the first {e} of a row is filled in.
        row.replace(row.find("{e}"), 3, std::to_string(i % 100));
        text += std::to_string(i) + " " + row + "\r\n";
    }
    return text;
}

// What a case may change: the folder's files and the host's answers. Both are references to the
// test's own objects, which have to outlive it.
struct Study {
    StudyFolder &folder;
    TestHost &host;
    void Trials(int count, int records = 3) {
        // The list starts afresh, so the trial chosen for the first run is dropped and exactly
        // count files are chosen, t1.txt first. A case that writes one of these files differently
        // has to do so after this call, or its text is overwritten.
        host.Trials = {true, {}};
        for (int i = 1; i <= count; ++i) {
            const std::string name = "Trials/t" + std::to_string(i) + ".txt";
            folder.Write(name, Track(records));
            host.Trials.Files.push_back(folder / name);
        }
    }
};

// One row of the table: a single change to a study that has just run, and the message that change
// must bring.
struct Case {
    const char *name;
    // Runs between the two runs of the test, so whatever it leaves alone is as it was in a run
    // that succeeded.
    std::function<void(Study &)> setUp;
    // The refusal's message, with {dir} for the study folder; "" when the run must go on.
    std::string message;
};

// The count is converted to an unsigned size, so n must not be negative: -1 would ask for a vector
// of enormous length.
std::vector<std::string> Repeat(int n, const std::string &line) {
    return std::vector<std::string>(static_cast<std::size_t>(n), line);
}

// Start and stop easting, start and stop northing, then the discretization: from (0, 0) to (100,
// 10) in steps of 10. The two eastings stand together, which is why "7 7 3 3 1" below is an axis
// of no length.
const char *const Axis = "0 100 0 10 10";

// Most limits come as a pair, a case at the limit that runs and a case one beyond it that is
// refused, so that an off-by-one in either direction shows. The case of 266 axes is there because
// 266 is 10 modulo 256: a count cut to eight bits before the check would pass as ten axes.
const Case Cases[] = {
    {"ten axes run",
     [](Study &s) { s.folder.Write("viewer_Rirar10.cfg", Configuration(Repeat(10, Axis))); }, ""},
    {"eleven axes",
     [](Study &s) { s.folder.Write("viewer_Rirar10.cfg", Configuration(Repeat(11, Axis))); },
     "viewer_Rirar10.cfg: 11 axes, at most 10"},
    {"266 axes are not 10",
     [](Study &s) { s.folder.Write("viewer_Rirar10.cfg", Configuration(Repeat(266, Axis))); },
     "viewer_Rirar10.cfg: 266 axes, at most 10"},
    {"negative axis count",
     [](Study &s) { s.folder.Write("viewer_Rirar10.cfg", Configuration({}, {}, "-1")); },
     "viewer_Rirar10.cfg: -1 axes, at most 10"},
    {"255 features run",
     [](Study &s) {
         // Each feature announces 0 points, so the limit on the sum of points stays out of play
         // and only the number of features counts.
         s.folder.Write("viewer_Rirar10.cfg", Configuration({Axis}, Repeat(255, "f.txt 0 1")));
     },
     ""},
    {"256 features",
     [](Study &s) {
         s.folder.Write("viewer_Rirar10.cfg", Configuration({Axis}, Repeat(256, "f.txt 0 1")));
     },
     "viewer_Rirar10.cfg: 256 chart features, at most 255"},
    {"5000 feature points run",
     [](Study &s) {
         // The limit is on the sum over the features: 2500 + 2500 = 5000. Neither file is written,
         // so the counts come from the configuration, and a missing file of this sort does not
         // stop the run.
         s.folder.Write("viewer_Rirar10.cfg",
                        Configuration({Axis}, {"a.txt 2500 2", "b.txt 2500 1"}));
     },
     ""},
    {"5001 feature points",
     [](Study &s) {
         // 2500 + 2501 = 5001, though each feature alone is far below the limit. A check of one
         // feature at a time would let this through.
         s.folder.Write("viewer_Rirar10.cfg",
                        Configuration({Axis}, {"a.txt 2500 1", "b.txt 2501 3"}));
     },
     "viewer_Rirar10.cfg: 5001 chart feature points, at most 5000"},
    {"a one-point ship", [](Study &s) { s.folder.Write("ship.txt", Ship({"0 0"})); },
     "{dir}/ship.txt: 1 contour point, at least 2"},
    {"no ship file chosen",
     [](Study &s) {
         // State is shared by the whole process and the run before had a ship, so a name kept
         // there is cleared together with the host's choice.
         s.host.Ship = {};
         State.ShipFile.clear();
     },
     "No ship file was chosen: 0 contour points, at least 2"},
    {"a 360-point ship runs",
     [](Study &s) { s.folder.Write("ship.txt", Ship(Repeat(360, "1 1"))); }, ""},
    {"a 361-point ship", [](Study &s) { s.folder.Write("ship.txt", Ship(Repeat(361, "1 1"))); },
     "{dir}/ship.txt: 361 contour points, at most 360"},
    {"a dense contour of 500 points runs",
     [](Study &s) {
         // 998 m filled every 2 m is 499 steps, hence 500 points with both ends.
         s.folder.Write("ship.txt", Ship({"0 0", "998 0"}));
     },
     ""},
    {"a dense contour of 501 points",
     [](Study &s) {
         // 999 m holds 499 whole steps of 2 m, which give 500 points up to 998 m, and the end at
         // 999 m is the 501st. The file itself has only two points, so the limit on points read is
         // not what refuses it.
         s.folder.Write("ship.txt", Ship({"0 0", "999 0"}));
     },
     "{dir}/ship.txt: the contour filled every 2 m needs 501 points, at most 500"},
    {"20 trials run", [](Study &s) { s.Trials(20); }, ""},
    {"21 trials", [](Study &s) { s.Trials(21); }, "Trial files chosen: 21 trial files, at most 20"},
    {"4000 records run", [](Study &s) { s.Trials(1, 4000); }, ""},
    {"4001 records", [](Study &s) { s.Trials(1, 4001); },
     "{dir}/Trials/t1.txt: 4001 records, at most 4000"},
    {"the first in order of several refused trials, read at once",
     [](Study &s) {
         // Two trials are at fault: the seventh is too long and the fifteenth, index 14, does not
         // exist. A missing file is found out sooner than 4001 records are read, so reporting
         // whichever failure comes first would name the wrong one. The order of the list has to
         // decide.
         s.Trials(20);
         s.folder.Write("Trials/t7.txt", Track(4001));
         s.host.Trials.Files[14] = s.folder / "Trials/none.txt";
     },
     "{dir}/Trials/t7.txt: 4001 records, at most 4000"},
    {"a trial that cannot be opened",
     [](Study &s) {
         s.host.Trials = {true, {s.folder / "Trials/none.txt"}};
     },
     "{dir}/Trials/none.txt: the trial file cannot be opened"},
    {"a trial chosen in Results",
     [](Study &s) {
         // The track file takes the trial's name and goes into Results, so here the run's input
         // and its output would be one file.
         s.folder.Write("Results/inside.txt", Track(3));
         s.host.Trials = {true, {s.folder / "Results/inside.txt"}};
     },
     "{dir}/Results/inside.txt: its track file in Results would be the trial file itself"},
    {"a trial whose track file is another chosen trial",
     [](Study &s) {
         // The first upper-case S leaves the name, so SxSab.txt writes Results/xSab.txt.
         s.host.Heading = 0;
         // With Heading 0 a trial is a pair of files, the port name having P where the starboard
         // name has S, and a record is a time and one position. Both pairs are complete, so a
         // missing port file cannot be what refuses the run.
         s.folder.Write("Trials/SxSab.txt", Track(3, "{e} 5"));
         s.folder.Write("Trials/PxPab.txt", Track(3, "{e} 25"));
         s.folder.Write("Results/xSab.txt", Track(3, "{e} 5"));
         s.folder.Write("Results/xPab.txt", Track(3, "{e} 25"));
         s.host.Trials = {true, {s.folder / "Trials/SxSab.txt", s.folder / "Results/xSab.txt"}};
     },
     "{dir}/Trials/SxSab.txt: its track file in Results would be the trial file "
     "{dir}/Results/xSab.txt"},
    {"a trial whose track file is another chosen trial's port file",
     [](Study &s) {
         // PaS.txt writes Results/Pa.txt, which is the port file of Results/Sa.txt.
         s.host.Heading = 0;
         // Results/Pa.txt is not in the list of chosen trials. It is an input only as the partner
         // of Sa.txt, so the check has to compare outputs with the port files too.
         s.folder.Write("Trials/PaS.txt", Track(3, "{e} 5"));
         s.folder.Write("Trials/PaP.txt", Track(3, "{e} 25"));
         s.folder.Write("Results/Sa.txt", Track(3, "{e} 5"));
         s.folder.Write("Results/Pa.txt", Track(3, "{e} 25"));
         s.host.Trials = {true, {s.folder / "Trials/PaS.txt", s.folder / "Results/Sa.txt"}};
     },
     "{dir}/Trials/PaS.txt: its track file in Results would be the trial file "
     "{dir}/Results/Pa.txt"},
    {"a trial named like the last passage contour file with extra files",
     [](Study &s) {
         // 0 switches the extra files on. There is one contour file for each passage, its number
         // padded to three places, so with two trials the last is "passage  2.txt". The second
         // trial is needed for that name to be taken.
         s.host.Extra = 0;
         s.Trials(1);
         s.folder.Write("Trials/passage  2.txt", Track(3));
         s.host.Trials.Files.push_back(s.folder / "Trials/passage  2.txt");
     },
     "{dir}/Trials/passage  2.txt: its track file in Results would be the result file "
     "passage  2.txt"},
    // Without extra files the passage contour files are still made, empty, after the track
    // files have their headers: the track file would lose its header.
    {"a trial named like a passage contour file without extra files",
     [](Study &s) {
         s.folder.Write("Trials/passage  1.txt", Track(3));
         s.host.Trials = {true, {s.folder / "Trials/passage  1.txt"}};
     },
     "{dir}/Trials/passage  1.txt: its track file in Results would be the result file "
     "passage  1.txt"},
    {"a trial named like the last axis's probability file with the collision option",
     [](Study &s) {
         // 0 switches the collision option on. The axis number is padded to four places here, and
         // with a single axis the last file is number 1.
         s.host.Collision = 0;
         s.folder.Write("Trials/p.c   1.txt", Track(3));
         s.host.Trials = {true, {s.folder / "Trials/p.c   1.txt"}};
     },
     "{dir}/Trials/p.c   1.txt: its track file in Results would be the result file "
     "p.c   1.txt"},
    {"a trial named like the staging folder of the results",
     [](Study &s) {
         // A trial needs no particular extension and its track file keeps the whole name, so even
         // this name can be asked for and would land on a folder the publishing step uses.
         s.folder.Write("Trials/.staging", Track(3));
         s.host.Trials = {true, {s.folder / "Trials/.staging"}};
     },
     "{dir}/Trials/.staging: its track file in Results would be named .staging, which the "
     "result folder keeps for itself; rename the trial file"},
    {"a trial named like the folder of the earlier run's files",
     [](Study &s) {
         s.folder.Write("Trials/earlier", Track(3));
         s.host.Trials = {true, {s.folder / "Trials/earlier"}};
     },
     "{dir}/Trials/earlier: its track file in Results would be named earlier, which the "
     "result folder keeps for itself; rename the trial file"},
    {"a trial named like the place of an older run's earlier files while a run publishes",
     [](Study &s) {
         s.folder.Write("Trials/.older-earlier", Track(3));
         s.host.Trials = {true, {s.folder / "Trials/.older-earlier"}};
     },
     "{dir}/Trials/.older-earlier: its track file in Results would be named .older-earlier, "
     "which the result folder keeps for itself; rename the trial file"},
    {"a trial named like the boundary file",
     [](Study &s) {
         // The boundary file is written without any option set, so this name is refused with the
         // host's default answers.
         s.folder.Write("Trials/pasy.txt", Track(3));
         s.host.Trials = {true, {s.folder / "Trials/pasy.txt"}};
     },
     "{dir}/Trials/pasy.txt: its track file in Results would be the result file pasy.txt"},
    {"a trial named like the edge positions file runs without the collision option",
     [](Study &s) {
         // This result file is written only with the collision option, so without it the name is
         // free. The check must follow the options of the run rather than a fixed list of names;
         // the next case is the same trial with the option on.
         s.folder.Write("Trials/l_s.txt", Track(3));
         s.host.Trials = {true, {s.folder / "Trials/l_s.txt"}};
     },
     ""},
    {"a trial named like the edge positions file with the collision option",
     [](Study &s) {
         s.host.Collision = 0;
         s.folder.Write("Trials/l_s.txt", Track(3));
         s.host.Trials = {true, {s.folder / "Trials/l_s.txt"}};
     },
     "{dir}/Trials/l_s.txt: its track file in Results would be the result file l_s.txt"},
    {"a negative feature point count",
     [](Study &s) {
         // The sum is -5 + 20 = 15, well within 5000, so each count has to be checked by itself
         // and not only the total.
         s.folder.Write("viewer_Rirar10.cfg", Configuration({Axis}, {"a.txt -5 1", "b.txt 20 1"}));
     },
     "viewer_Rirar10.cfg, line 18: -5 chart feature points, at least 0"},
    {"a missing port file",
     [](Study &s) {
         // Only the starboard file is written. The message names the port file derived from it,
         // which the user never chose.
         s.host.Heading = 0;
         s.folder.Write("Trials/runS1.txt", Track(3, "{e} 5"));
         s.host.Trials = {true, {s.folder / "Trials/runS1.txt"}};
     },
     "{dir}/Trials/runP1.txt: the port file cannot be opened"},
    {"a short port file",
     [](Study &s) {
         // Each starboard record needs its port record: 3 against 2 leaves the last one without a
         // partner.
         s.host.Heading = 0;
         s.folder.Write("Trials/runS1.txt", Track(3, "{e} 5"));
         s.folder.Write("Trials/runP1.txt", Track(2, "{e} 25"));
         s.host.Trials = {true, {s.folder / "Trials/runS1.txt"}};
     },
     "{dir}/Trials/runP1.txt: 2 records, fewer than the 3 of runS1.txt"},
    {"a zero discretization",
     [](Study &s) {
         // The first axis is valid, so the message shows that axes are numbered from 1 and that
         // the check goes on past the first.
         s.folder.Write("viewer_Rirar10.cfg", Configuration({Axis, "0 100 0 10 0"}));
     },
     "viewer_Rirar10.cfg: axis 2: discretization 0, it must be positive"},
    {"a negative discretization",
     [](Study &s) { s.folder.Write("viewer_Rirar10.cfg", Configuration({"0 100 0 10 -2.5"})); },
     "viewer_Rirar10.cfg: axis 1: discretization -2.5, it must be positive"},
    {"a zero-length axis",
     [](Study &s) { s.folder.Write("viewer_Rirar10.cfg", Configuration({"7 7 3 3 1"})); },
     "viewer_Rirar10.cfg: axis 1: start and stop are the same point"},
    {"4000 stations run",
     [](Study &s) { s.folder.Write("viewer_Rirar10.cfg", Configuration({"0 3999 0 0 1"})); }, ""},
    {"4001 stations",
     [](Study &s) { s.folder.Write("viewer_Rirar10.cfg", Configuration({"0 4000 0 0 1"})); },
     "viewer_Rirar10.cfg: axis 1: 4001 stations, at most 4000"},
    {"4999 edge points run",
     [](Study &s) {
         // In a feature line the first number is the count of points and the second the kind, 2
         // being a fairway edge. The edge counts as one point for each 10 m: 49990 m gives 4999,
         // the most allowed. The file holds two points, so only the resampled number comes near a
         // limit.
         s.host.Collision = 0;
         s.folder.Write("edge.txt", "0 0\r\n49990 0\r\n");
         s.folder.Write("viewer_Rirar10.cfg", Configuration({"0 1000 5 5 10"}, {"edge.txt 2 2"}));
     },
     ""},
    // A folder or a FIFO named as a chart feature cannot be read: it is refused, not drawn
    // without it as a missing file is.
    {"a chart feature that is a folder",
     [](Study &s) {
         // The configuration separates folders with a backslash, while the expected message has a
         // forward slash: the name is converted before the file is looked up.
         std::filesystem::create_directories(s.folder / "chart/lead");
         s.folder.Write("viewer_Rirar10.cfg", Configuration({Axis}, {"chart\\lead 2 1"}));
     },
     "viewer_Rirar10.cfg: chart feature 1 {dir}/chart/lead: a folder, not a file"},
    {"a chart feature that is a FIFO",
     [](Study &s) {
         // Opening a FIFO to read waits for a writer, and there is none here, so a run that opened
         // it would hang instead of failing. Its type has to be looked at first.
         ASSERT_EQ(::mkfifo((s.folder / "lead").c_str(), 0600), 0);
         s.folder.Write("viewer_Rirar10.cfg", Configuration({Axis}, {"lead 2 1"}));
     },
     "viewer_Rirar10.cfg: chart feature 1 {dir}/lead: not a regular file (a FIFO or a device)"},
    // Only a missing fairway edge stops the probability of collision; another missing
    // feature leaves the chart without it.
    {"a missing red mark with the collision probability runs",
     [](Study &s) {
         // The edge is written and red.txt is not, so the two kinds of feature are told apart:
         // kind 3 may be missing even while the collision probability is computed.
         s.host.Collision = 0;
         s.folder.Write("edge.txt", "0 0\r\n200 0\r\n");
         s.folder.Write("viewer_Rirar10.cfg",
                        Configuration({"0 100 5 5 10"}, {"edge.txt 2 2", "red.txt 1 3"}));
     },
     ""},
    {"5000 edge points run without the collision option",
     [](Study &s) {
         // The same edge as in the last case of the table. Without the collision option its 5000
         // resampled points do not count against the limit.
         s.folder.Write("edge.txt", "0 0\r\n50000 0\r\n");
         s.folder.Write("viewer_Rirar10.cfg", Configuration({"0 1000 5 5 10"}, {"edge.txt 2 2"}));
     },
     ""},
    // A record reaches a station when its hull can: its reference point within the hull's
    // radius (5.39 m) beyond either end of the axis (along it, 2.49 m before its start or
    // beyond its stop; 5.47 m beyond is too far).
    {"records 3 m beyond the axis's stop reach it",
     [](Study &s) {
         // The hull's radius is that of its corner (5, 2): the root of 29, 5.39 m. Along the axis,
         // which is 100.50 m long, the point (103, 5) lies at (103 * 100 + 5 * 10) / 100.50 =
         // 102.99 m, so 2.49 m beyond the stop.
         s.Trials(1);
         s.folder.Write("Trials/t1.txt", "Time Heading Easting Northing\r\n0 90 103 5\r\n");
     },
     ""},
    {"records 3 m before the axis's start reach it",
     [](Study &s) {
         // Here the position along the axis is (-300 + 50) / 100.50 = -2.49 m, within the radius
         // before the start.
         s.Trials(1);
         s.folder.Write("Trials/t1.txt", "Time Heading Easting Northing\r\n0 90 -3 5\r\n");
     },
     ""},
    {"records 6 m beyond the axis's stop do not",
     [](Study &s) {
         // (10600 + 50) / 100.50 = 105.97 m, which is 5.47 m beyond the stop and just more than
         // the radius of 5.39 m. As this is the only trial, nothing at all reaches an axis and the
         // run is refused instead of warned about.
         s.Trials(1);
         s.folder.Write("Trials/t1.txt", "Time Heading Easting Northing\r\n0 90 106 5\r\n");
     },
     "No record of any trial reaches a station of any axis: the first position of t1.txt is "
     "E 106.00, N 5.00, the axes of viewer_Rirar10.cfg lie within E 0.00 .. 100.00, N 0.00 .. "
     "10.00; check the coordinates (UTM or latitude and longitude) and where the heading comes "
     "from"},
    // A single latitude beyond 90 degrees shows a file of another layout.
    {"one latitude beyond the pole",
     [](Study &s) {
         // The position columns are now latitude first, then longitude. 100 is impossible as a
         // latitude but would be an ordinary longitude or easting, which is why the message points
         // to the coordinate setting.
         s.host.Coordinates = 1; // latitude and longitude
         s.Trials(1);
         s.folder.Write("Trials/t1.txt", "Time Heading Lat Lon\r\n0 90 100 12.5\r\n");
     },
     "{dir}/Trials/t1.txt, line 2: latitude 100, longitude 12.5 read as a geographic position: a "
     "latitude lies within ±90°, a longitude within ±180°; positions in easting and northing "
     "need UTM coordinates"},
    // One record beyond the bounds is named alone, without a count of the others.
    {"one record beyond the grid",
     [](Study &s) {
         s.Trials(1);
         s.folder.Write("Trials/t1.txt",
                        "Time Heading Easting Northing\r\n0 90 1 5\r\n1 90 1e300 5\r\n");
     },
     "{dir}/Trials/t1.txt, line 3: easting 1e+300 m: a grid position lies within ±1e8 m"},
    // A trial of a header only adds no record, and the other trials still reach the axes.
    {"a trial without records runs", [](Study &s) { s.Trials(1, 0); }, ""},
    {"a trial without records beside one with records",
     [](Study &s) {
         // Trials writes t2.txt with three records first; the line after it replaces them with a
         // header alone.
         s.Trials(2);
         s.folder.Write("Trials/t2.txt", Track(0));
     },
     ""},
    {"5000 edge points",
     [](Study &s) {
         // 50000 m at one point for each 10 m is 5000, one more than the limit, and now the
         // collision option makes the edge count.
         s.host.Collision = 0;
         s.folder.Write("edge.txt", "0 0\r\n50000 0\r\n");
         s.folder.Write("viewer_Rirar10.cfg", Configuration({"0 1000 5 5 10"}, {"edge.txt 2 2"}));
     },
     "viewer_Rirar10.cfg: axis 1: 5000 fairway edge points resampled, at most 4999"},
};

// The fixture holds nothing: each case builds its own folder and host, and what outlasts a case is
// global state such as State.
class InputChecks : public ::testing::TestWithParam<Case> {};

// Runs the same study twice. The first run must succeed, which shows that the base study is valid
// and fills Results; then the case changes one thing and the second run is judged by its message
// and by what it left in Results.
TEST_P(InputChecks, RefuseBeforeAnythingIsWrittenOrRunAtTheLimit) {
    const Case &c = GetParam();
    // State outlives a case, so a count left by the one before is reset.
    State.TrialCount = 0;
    StudyFolder folder;
    TestHost host;
    host.Coordinates = 0; // UTM
    folder.Write("viewer_Rirar10.cfg", Configuration({Axis}));
    // A hull 10 m by 4 m around its reference point, closed by repeating the first corner. The
    // distances in the cases about reaching a station depend on these numbers.
    folder.Write("ship.txt", Ship({"-5 -2", "5 -2", "5 2", "-5 2", "-5 -2"}));
    folder.Write("Trials/t1.txt", Track(3));
    host.Ship = {true, {folder / "ship.txt"}};
    host.Trials = {true, {folder / "Trials/t1.txt"}};
    folder.Enter();
    // A previous run's results, which a refused run must leave as they are.
    ASSERT_NO_THROW(StartClick(host));
    // Taken before the case makes its change, so files that a case itself puts into Results are
    // not in it.
    const auto before = folder.Results();

    Study study{folder, host};
    c.setUp(study);
    std::string message;
    // Only RunError is a refusal. Another exception type is not caught here and fails the test,
    // and a run that goes on leaves the message empty, as a case with "" expects.
    try {
        StartClick(host);
    } catch (const RunError &e) {
        message = e.what();
    }
    std::string expected = c.message;
    // Some messages name two files, so every {dir} is replaced, not just the first. The search
    // starts again from the beginning each time, which ends because the folder's path does not
    // itself contain {dir}.
    for (auto dir = expected.find("{dir}"); dir != std::string::npos; dir = expected.find("{dir}"))
        expected.replace(dir, 5, folder.Path());
    EXPECT_EQ(message, expected);
    // A run that goes on rewrites Results, so the comparison has a meaning only for a refusal.
    if (!expected.empty()) {
        auto after = folder.Results();
        // A new case that places a file of its own in Results has to add its name here, or the
        // comparison fails though the run wrote nothing. Erasing a name that is absent does
        // nothing.
        for (const char *placed : {"inside.txt", "xSab.txt", "xPab.txt", "Sa.txt", "Pa.txt"})
            after.erase(placed); // trials that a test itself placed in Results
        EXPECT_EQ(after, before);
    }
}

// GoogleTest wants unique test names of letters, digits and underscores, so the case names must
// still differ once CaseName has converted them.
INSTANTIATE_TEST_SUITE_P(Limits, InputChecks, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return testing::CaseName(info.param.name);
                         });

// A link chosen as an input that stands where the run writes a result file is the input:
// the run would replace it, so it is refused, and the link and the file it leads to stay.
TEST(InputChecksOfOutputs, AnOutputAtAnInputThatIsALinkOrASpecialFileIsRefused) {
    State.TrialCount = 0;
    StudyFolder folder;
    TestHost host;
    host.Coordinates = 0; // UTM
    folder.Write("viewer_Rirar10.cfg", Configuration({Axis}));
    const std::string ship = Ship({"-5 -2", "5 -2", "5 2", "-5 2", "-5 -2"});
    folder.Write("ship.txt", ship);
    folder.Write("Trials/t1.txt", Track(3));
    host.Ship = {true, {folder / "ship.txt"}};
    host.Trials = {true, {folder / "Trials/t1.txt"}};
    folder.Enter();
    // This run makes the result files, pasy.txt and run.json among them, that the steps below
    // replace one by one.
    ASSERT_NO_THROW(StartClick(host));
    std::filesystem::remove(folder / "Results/pasy.txt");
    std::filesystem::create_symlink(folder / "ship.txt", folder / "Results/pasy.txt");
    // The ship is chosen through the link, so its path is an output's path while its content is
    // elsewhere. Comparing only resolved paths would see ship.txt and miss the clash.
    host.Ship = {true, {folder / "Results/pasy.txt"}};
    std::string message;
    try {
        StartClick(host);
    } catch (const RunError &e) {
        message = e.what();
    }
    EXPECT_EQ(message, folder / "Results/pasy.txt" +
                           ": this run writes its output there, over the ship file " +
                           folder / "Results/pasy.txt" +
                           "; name another output file or move the input");
    // Two ways of doing harm are ruled out: replacing the output would have removed the link, and
    // writing through it would have changed ship.txt.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "Results/pasy.txt"));
    EXPECT_EQ(folder.Read("ship.txt"), ship);

    // A FIFO where a result file goes would hold the run, a folder where its manifest goes
    // would take it: both are refused before anything is written.
    host.Ship = {true, {folder / "ship.txt"}};
    // remove takes away the link itself, not the ship file it leads to, which the next run needs.
    std::filesystem::remove(folder / "Results/pasy.txt");
    ASSERT_EQ(::mkfifo((folder / "Results/pasy.txt").c_str(), 0600), 0);
    // Cleared before each attempt: if the run were not refused, the message of the attempt before
    // would still stand and confuse the result.
    message.clear();
    try {
        StartClick(host);
    } catch (const RunError &e) {
        message = e.what();
    }
    EXPECT_EQ(message, folder / "Results/pasy.txt" +
                           ": a FIFO stands where this run writes a file; move it away");
    // The FIFO has to go first, or it would be refused again and the folder at run.json would
    // never be the reason.
    std::filesystem::remove(folder / "Results/pasy.txt");
    std::filesystem::remove(folder / "Results/run.json");
    std::filesystem::create_directory(folder / "Results/run.json");
    message.clear();
    try {
        StartClick(host);
    } catch (const RunError &e) {
        message = e.what();
    }
    EXPECT_EQ(message, folder / "Results/run.json" +
                           ": a folder stands where this run writes a file; move it away");
    folder.Leave();
}

// A trial of a single record far from every axis reaches no station: a warning, and with
// strict checks a refusal, though the other trial reaches the axes.
TEST(InputChecksWarnings, AOneRecordTrialOffTheAxes) {
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "not strict");
        State.TrialCount = 0;
        StudyFolder folder;
        TestHost host;
        host.Coordinates = 0; // UTM
        folder.Write("viewer_Rirar10.cfg", Configuration({Axis}));
        folder.Write("ship.txt", Ship({"-5 -2", "5 -2", "5 2", "-5 2", "-5 -2"}));
        folder.Write("Trials/t1.txt", Track(3));
        folder.Write("Trials/far.txt", "Time Heading Easting Northing\r\n0 90 100000 100000\r\n");
        host.Ship = {true, {folder / "ship.txt"}};
        // The first trial reaches the axis, which keeps the refusal for a study where no trial
        // does out of play and leaves only the finding about far.txt.
        host.Trials = {true, {folder / "Trials/t1.txt", folder / "Trials/far.txt"}};
        folder.Enter();
        // A global switch, set just before the run and set back after the catch, so the strict
        // pass does not carry over into the tests that follow.
        StrictChecks = strict;
        std::string message;
        try {
            StartClick(host);
        } catch (const RunError &e) {
            message = e.what();
        }
        StrictChecks = false;
        folder.Leave();
        const std::string warning = folder / "Trials/far.txt" +
                                    ": no record reaches a station of any axis (first position "
                                    "E 100000.00, N 100000.00)";
        // The same finding either way: with strict checks it becomes the refusal's message with a
        // suffix, otherwise the run goes on and it is the only entry in the list of warnings.
        if (strict) {
            EXPECT_EQ(message, warning + " (with strict checks every warning refuses the run)");
        } else {
            EXPECT_EQ(message, "");
            EXPECT_EQ(RunWarnings(), std::vector<std::string>{warning});
        }
    }
}

// A port file's data lines are checked as its starboard file's are: one line short of a
// record is a warning naming the port file and the line.
TEST(InputChecksWarnings, AShortLineOfAPortFile) {
    State.TrialCount = 0;
    StudyFolder folder;
    TestHost host;
    host.Coordinates = 0; // UTM
    host.Heading = 0;     // 2 positions
    folder.Write("viewer_Rirar10.cfg", Configuration({Axis}));
    folder.Write("ship.txt", Ship({"-5 -2", "5 -2", "5 2", "-5 2", "-5 -2"}));
    folder.Write("Trials/runS1.txt", Track(3, "{e} 5"));
    folder.Write("Trials/runP1.txt", Track(3, "{e} 25") + "3 7\r\n");
    host.Ship = {true, {folder / "ship.txt"}};
    host.Trials = {true, {folder / "Trials/runS1.txt"}};
    folder.Enter();
    EXPECT_NO_THROW(StartClick(host));
    folder.Leave();
    // Comparing the whole list also shows that the short line is reported once and brings no
    // second warning.
    EXPECT_EQ(RunWarnings(),
              std::vector<std::string>{folder / "Trials/runP1.txt" +
                                       ", line 5: 1 data line holds fewer than the 3 numbers "
                                       "of a record"});
}

} // namespace
} // namespace navorel
