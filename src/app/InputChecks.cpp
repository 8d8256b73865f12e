#include "app/InputChecks.h"

#include "area/Collision.h"
#include "area/HullContour.h"
#include "area/Stations.h"
#include "io/AreaConfiguration.h"
#include "io/ResultFileNames.h"
#include "io/ResultFiles.h"
#include "io/ShipContour.h"
#include "io/TrialFiles.h"
#include "state/ExtraOptions.h"
#include "state/RunError.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"
#include "stats/StationStatisticsFile.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <charconv>
#include <exception>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace navorel {

namespace {

[[noreturn]] void Refuse(const std::string &message) { throw RunError(message); }

// A number as short as it can be written and still read back as itself.
std::string Shortest(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Count(long long n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void CheckCount(const std::string &where, long long n, long long limit, const char *one,
                const char *many) {
    if (n < 0 || n > limit)
        Refuse(where + ": " + Count(n, one, many) + ", at most " + std::to_string(limit));
}

void CheckAreaConfiguration() {
    const AreaConfigurationCounts &c = LastAreaConfigurationCounts();
    const std::string file = AreaConfigurationName;
    CheckCount(file, c.Axes, MaxAxes, "axis", "axes");
    CheckCount(file, c.Features, MaxFeatures, "chart feature", "chart features");
    CheckCount(file, c.FeaturePoints, MaxFeaturePoints, "chart feature point",
               "chart feature points");
    CheckCount(file, c.EdgePoints, MaxEdgePoints, "fairway edge point",
               "fairway edge points (type 2)");
    if (c.NegativePointCountLine != 0)
        Refuse(file + ", line " + std::to_string(c.NegativePointCountLine) + ": " +
               std::to_string(c.NegativePointCount) + " chart feature points, at least 0");
}

void CheckShipContour() {
    const std::string file = State.ShipFile.empty() ? "No ship file was chosen" : State.ShipFile;
    const long long points = LastShipContourPointCount();
    if (points < 2)
        Refuse(file + ": " + Count(points, "contour point", "contour points") + ", at least 2");
    CheckCount(file, points, MaxHullPoints, "contour point", "contour points");
    const long long dense = DenseContourPointCount();
    if (dense > static_cast<long long>(MaxDensePoints))
        Refuse(file + ": the contour filled every 2 m needs " + std::to_string(dense) +
               " points, at most " + std::to_string(MaxDensePoints));
}

// Creating a track file empties it. When it is the file of another chosen trial (or its
// port file), that trial would be lost before it is read.
void CheckTrackFilesSpareTheTrials(const FileChoice &trials) {
    struct Input {
        dev_t device;
        ino_t inode;
        std::string path;
    };
    std::vector<Input> inputs;
    auto add = [&inputs](const std::string &path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0)
            inputs.push_back({info.st_dev, info.st_ino, path});
    };
    for (const std::string &trial : trials.Files) {
        add(trial);
        if (!State.RunOptions.HeadingFromCompass)
            add(PortFileName(trial));
    }
    for (const std::string &trial : trials.Files) {
        struct stat track {};
        if (::stat(TrackFileName(trial).c_str(), &track) != 0)
            continue;
        for (const Input &input : inputs)
            if (input.device == track.st_dev && input.inode == track.st_ino)
                Refuse(trial + ": its track file in Results would be the trial file " + input.path);
    }
}

// The files in Results that the run writes under the options chosen. A track file of the
// same name would be mixed into one of them or replaced by it, and the passage lost.
std::vector<std::string> RunResultFiles(std::size_t trials) {
    const std::string results = ResultsDir();
    std::vector<std::string> files{results + TrialListFileName, results + DenseContourFileName,
                                   results + BoundaryFileName};
    // The passage contour files are made anew (empty without extra files) after the track
    // files have their headers: a track file of such a name would lose its header.
    for (std::size_t p = 1; p <= trials; ++p)
        files.push_back(PassageContourFileName(static_cast<int>(p)));
    if (State.RunOptions.CollisionProbability) {
        files.push_back(results + EdgePositionsFileName);
        files.push_back(results + CollisionListFileName);
        for (int k = 1; k <= static_cast<int>(State.AxisCount); ++k)
            files.push_back(CollisionFileName(k));
    }
    if (WritesStationStatistics())
        files.push_back(results + StationStatisticsFileName);
    if (ExtraOptions.Clearances) {
        files.push_back(results + ClearancesFileName);
        files.push_back(results + ClearanceSummaryFileName);
    }
    return files;
}

void CheckTrackFilesSpareTheResults(const FileChoice &trials) {
    const std::vector<std::string> results = RunResultFiles(trials.Files.size());
    for (const std::string &trial : trials.Files) {
        const std::string track = TrackFileName(trial);
        for (const std::string &result : results)
            if (track == result)
                Refuse(trial + ": its track file in Results would be the result file " +
                       NamePart(result));
    }
}

// The scans of the trials, which are independent of one another, on several threads. The
// floating-point exception flags that reading them raises are left raised on the caller's
// thread, as when the trials are read one after the other there.
std::vector<TrialScan> ScanTrials(const std::vector<std::string> &files) {
    std::vector<TrialScan> scans(files.size());
    std::atomic<std::size_t> next{0};
    const auto scan = [&](int) {
        for (std::size_t i = next.fetch_add(1); i < files.size(); i = next.fetch_add(1))
            scans[i] = ScanTrial(files[i]);
    };
    // A scan that fails (out of memory) ends the others' work and is thrown on the caller's
    // thread.
    const auto stop = [&] { next.store(files.size()); };
    // A scan holds its file (and its port file) in memory: the threads are as many as keep
    // the files being read at once within 1 GiB.
    constexpr long long MemoryForScans = 1LL << 30;
    long long largest = 1;
    const auto size = [](const std::string &path) -> long long {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    };
    for (const std::string &file : files)
        largest = std::max(
            largest,
            size(file) + (State.RunOptions.HeadingFromCompass ? 0 : size(PortFileName(file))));
    RunOnThreadsHandingBack(static_cast<int>(std::min<long long>(
                                {static_cast<long long>(files.size()), PassageThreads(),
                                 std::max(1LL, MemoryForScans / largest)})),
                            scan, stop);
    return scans;
}

void CheckTrials(const FileChoice &trials) {
    const long long count = static_cast<long long>(trials.Files.size());
    CheckCount("Trial files chosen", count, MaxPassages, "trial file", "trial files");
    const std::vector<TrialScan> scans = ScanTrials(trials.Files);
    for (std::size_t i = 0; i < trials.Files.size(); ++i) {
        const std::string &trial = trials.Files[i];
        const TrialScan &scan = scans[i];
        if (!scan.Opened)
            Refuse(trial + ": the trial file cannot be opened");
        if (!State.RunOptions.HeadingFromCompass) {
            const std::string port = PortFileName(trial);
            if (!scan.PortOpened)
                Refuse(port + ": the port file cannot be opened");
            if (scan.PortRecords < scan.Records)
                Refuse(port + ": " + Count(scan.PortRecords, "record", "records") +
                       ", fewer than the " + std::to_string(scan.Records) + " of " +
                       NamePart(trial));
        }
        CheckCount(trial, scan.Records, MaxRecords, "record", "records");
        if (scan.TrackIsTrialFile)
            Refuse(trial + ": its track file in Results would be the trial file itself");
        if (scan.TrackIsPortFile)
            Refuse(trial + ": its track file in Results would be its port file");
    }
    CheckTrackFilesSpareTheTrials(trials);
    CheckTrackFilesSpareTheResults(trials);
}

void CheckAxes() {
    for (std::uint8_t k = 1; k <= State.AxisCount; ++k) {
        const std::string axis = std::string(AreaConfigurationName) + ": axis " + std::to_string(k);
        const TAxisTable &a = State.AxisTable;
        if (!(a.Discretization[k] > 0))
            Refuse(axis + ": discretization " + Shortest(a.Discretization[k]) +
                   ", it must be positive");
        if (a.StartX[k] == a.StopX[k] && a.StartY[k] == a.StopY[k])
            Refuse(axis + ": start and stop are the same point");
        CheckCount(axis, AxisStationCount(k), MaxStations, "station", "stations");
        if (State.RunOptions.CollisionProbability)
            CheckCount(axis, DenseEdgePointCount(k), MaxDenseEdgePoints,
                       "fairway edge point resampled", "fairway edge points resampled");
    }
}

} // namespace

void CheckRunInputs(const FileChoice &trials) {
    CheckAreaConfiguration();
    CheckShipContour();
    CheckTrials(trials);
    CheckAxes();
}

} // namespace navorel
