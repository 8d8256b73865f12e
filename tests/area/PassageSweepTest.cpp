// The one pass over the passages for several axes finds a floating-point fault where one
// pass per axis would meet it first: at the axis and passage whose own pass raises it.

#include "area/PassageSweep.h"
#include "AreaTestSupport.h"
#include "area/PassageFiles.h"
#include "area/Stations.h"
#include "geo/Courses.h"
#include "io/ResultFiles.h"
#include "io/TrialFiles.h"
#include "io/WholeFile.h"
#include "state/ExtraOptions.h"
#include "state/RunRecords.h"
#include "state/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace navorel {
namespace {

TEST(SweepPassages, FaultOfALaterAxisIsFoundAtThatAxisAndItsFirstPassage) {
    areatest::ResultsFolder folder;
    State.RunOptions = {false, true, false, false, 0};
    areatest::SetHull({{5, 0}, {-5, 0}, {5, 0}});
    const std::string trial = folder.Write("one.txt", "0 0 100 100\r\n1 0 100 110\r\n");
    State.TrialCount = 3;
    for (std::size_t p = 1; p <= 3; ++p)
        State.TrialList[p] = trial;
    // Axis 1 is sound; axes 2 and 3 start and stop at one point, so the foot of a point
    // is 0/0 on them.
    areatest::SetAxis(1, 50, 0, 150, 200, 10);
    areatest::SetAxis(2, 100, 100, 100, 100, 10);
    areatest::SetAxis(3, 100, 100, 100, 100, 10);
    for (std::uint8_t k = 1; k <= 3; ++k) {
        TAxisTable &a = State.AxisTable;
        a.Bearing[k] = AxisBearing(a.StartX[k], a.StartY[k], a.StopX[k], a.StopY[k]);
        SetUpStations(k);
        SetOutputStationCount(k);
    }
    areatest::RecordingHost host;
    for (int threads : {1, 4}) {
        SetPassageThreads(threads);
        PassageSweep sweep;
        std::feclearexcept(FE_ALL_EXCEPT);
        SweepPassages(host, 1, 3, sweep);
        EXPECT_EQ(sweep.faultAxis, 2) << threads;
        EXPECT_EQ(sweep.faultPassage, 1) << threads;
        EXPECT_EQ(sweep.faultFlags & FE_INVALID, FE_INVALID) << threads;
        // The sound axis got its extents all the same.
        int reached = 0;
        for (std::size_t k = 1; k <= State.OutputStationCount[1]; ++k)
            reached += State.PassageExtents[k][3][1].max != 0 ? 1 : 0;
        EXPECT_GT(reached, 0) << threads;
        EXPECT_EQ(State.RecordCount[3], 2);
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
    }
    SetPassageThreads(0);
    State.TrialCount = 0;
}

// A passage's extents are stored in single precision: an offset beyond its range is a
// fault of the store, found at the station where a pass storing station by station meets
// it, also at the axis's last reported station. The ship is one point 1e39 m ahead of its
// reference, heading north, so that it lies 1e39 m off an east-west axis of ten 10 m
// stations, its foot where the ship is.
TEST(SweepPassages, AStoreFaultIsFoundAtItsStationUpToTheLast) {
    areatest::ResultsFolder folder;
    State.RunOptions = {false, true, false, false, 0};
    areatest::SetHull({{1e39, 0}});
    State.TrialCount = 1;
    areatest::SetAxis(1, 0, 0, 100, 0, 10, M_PI / 2);
    SetUpStations(1);
    SetOutputStationCount(1);
    ASSERT_EQ(State.OutputStationCount[1], 10);
    areatest::RecordingHost host;
    const struct {
        const char *easting;
        int station;
    } cases[] = {{"5", 1}, {"45", 5}, {"95", 10}};
    for (const auto &c : cases)
        for (int threads : {1, 4}) {
            SCOPED_TRACE(std::string("station ") + std::to_string(c.station));
            SetPassageThreads(threads);
            State.TrialList[1] = folder.Write("one.txt", std::string("0 0 ") + c.easting +
                                                             " 0\r\n1 0 " + c.easting + " 0\r\n");
            PassageSweep sweep;
            std::feclearexcept(FE_ALL_EXCEPT);
            SweepPassages(host, 1, 1, sweep);
            EXPECT_EQ(sweep.faultAxis, 1);
            EXPECT_EQ(sweep.faultPassage, 1);
            EXPECT_EQ(sweep.faultFlags & FE_OVERFLOW, FE_OVERFLOW);
            EXPECT_EQ(sweep.faultRecords, 2);
            EXPECT_EQ(sweep.faultStations, c.station - 1);
        }
    SetPassageThreads(0);
    State.TrialCount = 0;
}

// The faulty passage's line goes to the files of the stations before its store fault
// only; a station file whose close fails is named among the files not written.
TEST(WriteAxisPassageFiles, StationFilesAreCutAtTheStoreFaultAndTheirFailuresNamed) {
    areatest::ResultsFolder folder;
    State.RunOptions = {true, true, false, false, 0};
    areatest::SetHull({{1e39, 0}});
    State.TrialCount = 1;
    State.TrialList[1] = folder.Write("one.txt", "0 0 45 0\r\n1 0 45 0\r\n");
    areatest::SetAxis(1, 0, 0, 100, 0, 10, M_PI / 2);
    SetUpStations(1);
    PrepareAxisFiles(1);
    areatest::RecordingHost host;
    SetPassageThreads(1);
    PassageSweep sweep;
    SweepPassages(host, 1, 1, sweep);
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_EQ(sweep.faultStations, 4);
    CreateResultFile(TrackFileName(State.TrialList[1]));
    WriteFailures.Clear();
    // The track file's append closes once; the close of station 1's file fails.
    InjectedFileFaults.FailCloseIn = 2;
    WriteAxisPassageFiles(1, sweep);
    InjectedFileFaults.Clear();
    EXPECT_EQ(WriteFailures.Count, 1);
    EXPECT_EQ(WriteFailures.FirstFile, StationExtentFileName(1, 1));
    EXPECT_EQ(areatest::Lines(areatest::ReadResult("pasy   1.   4")).size(), 1u);
    EXPECT_EQ(areatest::ReadResult("pasy   1.   5"), "");
    EXPECT_EQ(areatest::ReadResult("pasy   1.  10"), "");
    WriteFailures.Clear();
    SetPassageThreads(0);
    State.TrialCount = 0;
}

TEST(FirstLines, TakesWholeLinesUpToTheCount) {
    EXPECT_EQ(FirstLines("a\nb\nc", 0), "");
    EXPECT_EQ(FirstLines("a\nb\nc", 1), "a\n");
    EXPECT_EQ(FirstLines("a\nb\nc", 2), "a\nb\n");
    EXPECT_EQ(FirstLines("a\nb\nc", 3), "a\nb\nc");
    EXPECT_EQ(FirstLines("a\nb\nc", 9), "a\nb\nc");
}

// The descriptors the process holds open.
int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// A passage contour file whose write or whose last close fails (a full disk) is named
// among the files that could not be written, and its descriptor is given back either way.
// The sweep's writes are the dense contour file's, then the contour file's one piece; its
// closes the dense contour file's, the contour file's when it is made empty and when its
// piece is written.
TEST(SweepPassages, AContourFileWhoseWriteOrCloseFailsIsNamed) {
    areatest::ResultsFolder folder;
    State.RunOptions = {true, true, false, false, 0};
    areatest::SetHull({{5, 0}, {-5, 0}, {5, 0}});
    State.TrialCount = 1;
    State.TrialList[1] = folder.Write("one.txt", "0 0 100 100\r\n1 0 100 110\r\n");
    areatest::SetAxis(1, 50, 0, 150, 200, 10);
    TAxisTable &a = State.AxisTable;
    a.Bearing[1] = AxisBearing(a.StartX[1], a.StartY[1], a.StopX[1], a.StopY[1]);
    SetUpStations(1);
    SetOutputStationCount(1);
    areatest::RecordingHost host;
    SetPassageThreads(2);
    struct Case {
        const char *name;
        long failWrite, failClose;
        int failures;
    } cases[] = {
        {"nothing fails", 0, 0, 0}, {"the piece's write", 2, 0, 1}, {"the last close", 0, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int descriptors = OpenDescriptors();
        WriteFailures.Clear();
        InjectedFileFaults.FailWriteIn = c.failWrite;
        InjectedFileFaults.FailCloseIn = c.failClose;
        PassageSweep sweep;
        SweepPassages(host, 1, 1, sweep);
        InjectedFileFaults.Clear();
        EXPECT_EQ(WriteFailures.Count, c.failures);
        if (c.failures > 0) {
            EXPECT_EQ(WriteFailures.FirstFile, PassageContourFileName(1));
        }
        EXPECT_EQ(OpenDescriptors(), descriptors);
        EXPECT_EQ(State.RecordCount[1], 2);
    }
    WriteFailures.Clear();
    SetPassageThreads(0);
    State.TrialCount = 0;
}

// Without the contour history the sweep gives the same extents and the same tracks, and
// leaves the placed hulls of the records untouched.
TEST(SweepPassages, WithoutTheContourHistoryTheExtentsAndTracksStay) {
    areatest::ResultsFolder folder;
    State.RunOptions = {false, true, false, false, 0};
    areatest::SetHull({{5, 2}, {-5, 2}, {-5, -2}, {5, -2}, {5, 2}});
    const std::string trial =
        folder.Write("one.txt", "0 10 100 100\r\n1 20 103 104\r\n2 30 106 109\r\n");
    State.TrialCount = 2;
    for (std::size_t p = 1; p <= 2; ++p)
        State.TrialList[p] = trial;
    areatest::SetAxis(1, 50, 0, 150, 200, 2);
    TAxisTable &a = State.AxisTable;
    a.Bearing[1] = AxisBearing(a.StartX[1], a.StartY[1], a.StopX[1], a.StopY[1]);
    SetUpStations(1);
    SetOutputStationCount(1);
    const std::size_t stations = State.OutputStationCount[1];
    ASSERT_GT(stations, 0u);
    areatest::RecordingHost host;
    std::vector<TExtentPair> extents[2];
    std::vector<double> tracks[2];
    for (const bool history : {true, false}) {
        ExtraOptions.ContourHistory = history;
        State.PositionHistory[1][2][2] = {-7, -7};
        PassageSweep sweep;
        SweepPassages(host, 1, 1, sweep);
        for (std::size_t k = 1; k <= stations; ++k)
            extents[history].push_back(State.PassageExtents[k][2][1]);
        for (std::size_t r = 1; r <= 3; ++r)
            tracks[history].push_back(State.TrackHistory[r][2].Easting);
        const TPoint kept = State.PositionHistory[1][2][2];
        EXPECT_EQ(kept.x == -7 && kept.y == -7, !history);
    }
    ExtraOptions.ContourHistory = true;
    for (std::size_t k = 0; k < stations; ++k) {
        EXPECT_EQ(extents[0][k].max, extents[1][k].max) << k;
        EXPECT_EQ(extents[0][k].min, extents[1][k].min) << k;
    }
    EXPECT_EQ(tracks[0], tracks[1]);
    EXPECT_EQ(tracks[0][2], 106);
    int reached = 0;
    for (const TExtentPair &e : extents[0])
        reached += e.max != 0 ? 1 : 0;
    EXPECT_GT(reached, 2);
    State.TrialCount = 0;
}

std::string FileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The track lines of every axis go to each passage's track file in passage order, on one
// thread or several: passages that share a file one after another, also when the file
// comes back after another passage's; failures are named in passage order.
TEST(AppendAxisTrackLines, EachTrackFileGetsItsPassagesLinesInAxisAndPassageOrder) {
    areatest::ResultsFolder folder;
    State.RunOptions = {false, true, false, false, 0};
    const std::string a = folder.Write("a.txt", ""), b = folder.Write("b.txt", ""),
                      c = folder.Write("c.txt", ""), d = folder.Write("d.txt", "");
    for (int threads : {1, 4}) {
        SetPassageThreads(threads);
        const std::vector<std::string> trials{a, b, a, c, c, d};
        PassageSweep sweep;
        State.TrialCount = static_cast<std::uint8_t>(trials.size());
        for (std::size_t p = 1; p <= trials.size(); ++p) {
            State.TrialList[p] = trials[p - 1];
            sweep.trackLines.push_back(std::to_string(p) + "\r\n");
        }
        for (const std::string &trial : {a, b, c})
            CreateResultFile(TrackFileName(trial));
        WriteFailures.Clear();
        AppendAxisTrackLines(1, sweep);
        AppendAxisTrackLines(2, sweep);
        EXPECT_EQ(FileText(TrackFileName(a)), "1\r\n3\r\n1\r\n3\r\n") << threads;
        EXPECT_EQ(FileText(TrackFileName(b)), "2\r\n2\r\n") << threads;
        EXPECT_EQ(FileText(TrackFileName(c)), "4\r\n5\r\n4\r\n5\r\n") << threads;
        // d's track file does not exist: appending to it fails.
        EXPECT_EQ(WriteFailures.Count, 1) << threads;
        EXPECT_EQ(WriteFailures.FirstFile, TrackFileName(d)) << threads;

        // Distinct files, appended on several threads: the first failure in passage order
        // is the one named.
        std::remove(TrackFileName(b).c_str());
        std::remove(TrackFileName(c).c_str());
        const std::vector<std::string> distinct{a, b, c, d};
        PassageSweep other;
        State.TrialCount = static_cast<std::uint8_t>(distinct.size());
        for (std::size_t p = 1; p <= distinct.size(); ++p) {
            State.TrialList[p] = distinct[p - 1];
            other.trackLines.push_back("x\r\n");
        }
        WriteFailures.Clear();
        AppendAxisTrackLines(1, other);
        EXPECT_EQ(WriteFailures.Count, 3) << threads;
        EXPECT_EQ(WriteFailures.FirstFile, TrackFileName(b)) << threads;
        EXPECT_EQ(FileText(TrackFileName(a)), "1\r\n3\r\n1\r\n3\r\nx\r\n") << threads;
    }
    WriteFailures.Clear();
    SetPassageThreads(0);
    State.TrialCount = 0;
}

// The window host of the child below: the first status line the sweep shows comes once
// the first passage is done, and puts the limit on descriptors back.
class LimitRestoringHost : public areatest::RecordingHost {
  public:
    rlimit normal{};
    std::atomic<bool> lowered{false}, restored{false};
    void ShowStatus(const std::string &text) override {
        if (lowered && !restored) {
            ::setrlimit(RLIMIT_NOFILE, &normal);
            restored = true;
        }
        RecordingHost::ShowStatus(text);
    }
};

// A passage contour file that was made but cannot be opened again to take the passage's
// lines (every descriptor the process may hold in use, as when many passages are written
// at once) is named among the files that could not be written. In a child process the
// sweep reads its one trial from a pipe; while it waits for the text, the limit on
// descriptors is lowered to those the process held before the sweep, so that the contour
// file, made before the trial is opened, cannot be opened again once the trial is read.
// A first sweep, of the same trial from a plain file, meets every type that the sweep's
// threads and the window use before the limit is lowered, and the limit is put back once
// the passage is done: the sanitizers' check of a type met for the first time needs
// descriptors of its own.
TEST(SweepPassages, ContourFileThatCannotBeOpenedAgainIsNamedAsFailed) {
    areatest::ResultsFolder folder;
    State.RunOptions = {true, true, false, false, 0};
    areatest::SetHull({{5, 0}, {-5, 0}, {5, 0}});
    const std::string trial = folder.Path() + "/trial.txt";
    ASSERT_EQ(::mkfifo(trial.c_str(), 0600), 0);
    State.TrialCount = 1;
    areatest::SetAxis(1, 50, 0, 150, 200, 10);
    TAxisTable &a = State.AxisTable;
    a.Bearing[1] = AxisBearing(a.StartX[1], a.StartY[1], a.StopX[1], a.StopY[1]);
    SetUpStations(1);
    SetOutputStationCount(1);

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        ::alarm(30); // a sweep that never opens its trial, or a limit never put back, ends here
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        ::close(lowestFree);
        LimitRestoringHost host;
        ::getrlimit(RLIMIT_NOFILE, &host.normal);
        const std::string text = "0 0 100 100\r\n1 0 100 110\r\n";
        SetPassageThreads(2);
        PassageSweep sweep;
        State.TrialList[1] = folder.Write("plain.txt", text);
        SweepPassages(host, 1, 1, sweep);
        State.TrialList[1] = trial;
        std::thread writer([&] {
            // Returns once the sweep opens the trial, after it made the contour file.
            const int fd = ::open(trial.c_str(), O_WRONLY | O_CLOEXEC);
            rlimit lowered = host.normal;
            lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
            ::setrlimit(RLIMIT_NOFILE, &lowered);
            host.lowered = true;
            if (fd < 0 || ::write(fd, text.data(), text.size()) != std::ssize(text))
                ::_exit(2);
            ::close(fd);
            while (!host.restored)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        WriteFailures.Clear();
        SweepPassages(host, 1, 1, sweep);
        writer.join();
        const std::string named = WriteFailures.FirstFile;
        const bool sent = ::write(report[1], named.data(), named.size()) == std::ssize(named);
        ::_exit(sent && State.RecordCount[1] == 2 ? 0 : 3);
    }
    ::close(report[1]);
    std::string named;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        named.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(named, PassageContourFileName(1));
    EXPECT_TRUE(areatest::ResultExists("passage  1.txt"));
    State.TrialCount = 0;
}

} // namespace
} // namespace navorel
