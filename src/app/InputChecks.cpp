#include "app/InputChecks.h"

#include "publish/ResultsManifest.h"

#include "area/Collision.h"
#include "area/HullContour.h"
#include "area/Stations.h"
#include "io/AreaConfiguration.h"
#include "io/FileIdentity.h"
#include "io/InputFile.h"
#include "io/NumberWriter.h"
#include "io/ResultFileNames.h"
#include "io/ResultFiles.h"
#include "io/ShipContour.h"
#include "io/TextReader.h"
#include "io/TrialFiles.h"
#include "publish/ResultsPublication.h"
#include "state/ExtraOptions.h"
#include "state/RunError.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"
#include "stats/StationStatisticsFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace navorel {

namespace {

[[noreturn]] void Refuse(const std::string &message) { throw RunError(message); }

// A warning of the run; with strict checks a refusal.
void Warn(const std::string &message) {
    if (StrictChecks)
        Refuse(message + " (with strict checks every warning refuses the run)");
    AddRunWarning(message);
}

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
    // The counts derived from lengths stop at 2^40 rather than overflow: a figure there
    // would be no true count, so the message says only that it is too many.
    constexpr long long Saturated = 1LL << 40;
    if (n >= Saturated)
        Refuse(where + ": more than " + std::to_string(limit) + " " + many + ", at most " +
               std::to_string(limit));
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

// Why a file named as an input cannot be read: "" when it is a regular file that can be
// opened and keeps within the bounds of an input (io/InputFile.h).
std::string FileProblem(const std::string &path) { return InputFileProblem(path); }

void CheckAreaConfigurationFile() {
    const std::string path = State.BaseDir + "/" + AreaConfigurationName;
    if (const std::string problem = FileProblem(path); !problem.empty())
        Refuse(path + ": " + problem +
               "; run in the study folder, the folder that holds the area configuration");
    const AreaConfigurationCounts &c = LastAreaConfigurationCounts();
    if (c.Axes == 0)
        Refuse(std::string(AreaConfigurationName) + ", line " + std::to_string(c.AxesLine) +
               ": 0 axes, at least 1: the run measures the area along the axes");
}

// The chart feature files: a missing fairway edge cannot give edge distances, another
// missing feature only leaves the chart without it.
void CheckFeatureFiles() {
    const std::size_t features = std::min<std::size_t>(State.FeatureCount, MaxFeatures);
    for (std::size_t f = 1; f <= features; ++f) {
        const TFeature &feature = State.FeatureTable[f];
        const std::string path = FeatureFilePath(feature.FileName);
        const std::string problem = FileProblem(path);
        if (problem.empty())
            continue;
        const std::string what = std::string(AreaConfigurationName) + ": chart feature " +
                                 std::to_string(f) + " " + path + ": " + problem;
        if (problem != "not found")
            Refuse(what);
        if (feature.TypeCode == 2 && State.RunOptions.CollisionProbability)
            Refuse(what + "; the probability of collision needs this fairway edge");
        Warn(what + "; the chart is drawn without it");
    }
    // A coordinate that is no number or lies far beyond any grid would be drawn and
    // measured as if it were a position.
    const AreaConfigurationCounts &c = LastAreaConfigurationCounts();
    if (c.BadCoordinateFeature != 0) {
        const std::string file =
            FeatureFilePath(State.FeatureTable[c.BadCoordinateFeature].FileName);
        const std::string where = file + ", line " + std::to_string(c.BadCoordinateLine) +
                                  " (chart feature " + std::to_string(c.BadCoordinateFeature) +
                                  " of " + AreaConfigurationName + "): ";
        if (c.BadCoordinateToken)
            Refuse(where + "a coordinate that is not a number (or lies beyond the range of a "
                           "double); each line holds x and y in metres");
        Refuse(where + "coordinate " + Shortest(c.BadCoordinateValue) + " m lies beyond ±" +
               Shortest(MaxFeatureCoordinate) + " m, more than a UTM or a local grid holds");
    }
}

// A role given by a file name that no feature has would silently leave the feature meant
// with its default role.
void CheckFeatureRoles() {
    const std::size_t features = std::min<std::size_t>(State.FeatureCount, MaxFeatures);
    for (const FeatureRoleSetting &setting : ExtraOptions.FeatureRoles) {
        bool named = false;
        std::string files;
        for (std::size_t f = 1; f <= features && !named; ++f) {
            const std::string &file = State.FeatureTable[f].FileName;
            named = SameFeatureFile(setting.File, file);
            files += (f == 1 ? "" : ", ") + file;
        }
        if (!named)
            Refuse("Feature role " + setting.File + "=" + FeatureRoleName(setting.Role) +
                   ": no chart feature of " + AreaConfigurationName + " has the point file " +
                   setting.File +
                   (features == 0 ? "; it names no chart feature"
                                  : "; its features' files are " + files));
    }
}

void CheckShipFile() {
    if (State.ShipFile.empty())
        return;
    if (const std::string problem = ShipFileProblem(State.ShipFile); !problem.empty())
        Refuse(problem);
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

// Every file this run writes (the result files, the picture, the report and its manifest,
// the GIS file, run.json) against every file it reads and against each other, before
// anything is written: an output over an input would destroy it, two outputs of one name
// would lose one of them. A result path that holds a folder, a FIFO or a device cannot
// take a file. A link at an output path is replaced by the new file, never followed, so
// only the path itself is compared; an input is compared by the path and by the file a
// link there leads to.
void CheckOutputsSpareTheInputs(const FileChoice &trials) {
    InputFiles inputs;
    const auto add = [&inputs](const std::string &role, const std::string &path) {
        inputs.Add(role, path);
    };
    add("the area configuration", State.BaseDir + "/" + AreaConfigurationName);
    const std::size_t features = std::min<std::size_t>(State.FeatureCount, MaxFeatures);
    for (std::size_t f = 1; f <= features; ++f)
        add("chart feature file " + std::to_string(f),
            FeatureFilePath(State.FeatureTable[f].FileName));
    if (!State.ShipFile.empty())
        add("the ship file", State.ShipFile);
    for (std::size_t t = 0; t < trials.Files.size(); ++t) {
        add("trial " + std::to_string(t + 1), trials.Files[t]);
        if (!State.RunOptions.HeadingFromCompass)
            add("the port file of trial " + std::to_string(t + 1), PortFileName(trials.Files[t]));
    }

    // The result files by their names, each once: a trial chosen twice appends to its one
    // track file twice, as it always did.
    std::vector<std::string> outputs = RunResultFiles(trials.Files);
    std::sort(outputs.begin(), outputs.end());
    outputs.erase(std::unique(outputs.begin(), outputs.end()), outputs.end());
    for (const std::string &path : PlannedRunOutputs())
        outputs.push_back(path);
    outputs.push_back(ResultsDir() + RunManifestName);
    // Two outputs are one file when their folders are one folder and their names agree.
    if (std::size_t earlier = 0, later = 0; TwoOutputsAtOnePlace(outputs, earlier, later))
        Refuse(outputs[later] + ": would be written over " + outputs[earlier] +
               ", also written by this run");

    // Most result files do not exist yet: the result folder is listed once, and only the
    // names found there are looked at.
    const std::string results = ResultsDir();
    std::unordered_set<std::string> present;
    if (DIR *folder = ::opendir(results.c_str()); folder != nullptr) {
        while (const dirent *entry = ::readdir(folder))
            present.insert(entry->d_name);
        ::closedir(folder);
    }
    const std::size_t resultFiles = outputs.size() - PlannedRunOutputs().size() - 1;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string &output = outputs[i];
        if (output.size() > results.size() && output.compare(0, results.size(), results) == 0 &&
            output.find('/', results.size()) == std::string::npos &&
            present.count(output.substr(results.size())) == 0)
            continue;
        struct stat info {};
        if (::lstat(output.c_str(), &info) != 0)
            continue;
        // A folder in place of a result file only fails that file, reported at the run's
        // end with the run's other results written; a FIFO would hold the run, a device
        // take its lines.
        const bool folderFailsLater = S_ISDIR(info.st_mode) && i < resultFiles;
        if (folderFailsLater)
            continue;
        if (S_ISDIR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) ||
            S_ISBLK(info.st_mode) || S_ISSOCK(info.st_mode))
            Refuse(output + ": " +
                   (S_ISDIR(info.st_mode)    ? "a folder"
                    : S_ISFIFO(info.st_mode) ? "a FIFO"
                                             : "a device or other special file") +
                   " stands where this run writes a file; move it away");
        if (const InputFiles::Input *input = inputs.Under(output))
            Refuse(output + ": this run writes its output there, over " + input->Role + " " +
                   input->Path + "; name another output file or move the input");
    }
}

void CheckTrackFilesSpareTheResults(const FileChoice &trials) {
    const std::vector<std::string> results = RunResultFiles(trials.Files, false);
    for (const std::string &trial : trials.Files) {
        const std::string track = TrackFileName(trial);
        // The folders of the result folder and the publication's journal keep their names.
        for (const char *reserved :
             {ResultsStagingName, EarlierResultsFolder, PublicationJournalName, OlderEarlierName})
            if (NamePart(track) == reserved)
                Refuse(trial + ": its track file in Results would be named " + reserved +
                       ", which the result folder keeps for itself; rename the trial file");
        for (const std::string &result : results)
            if (track == result)
                Refuse(trial + ": its track file in Results would be the result file " +
                       NamePart(result));
    }
}

bool ReachesAStation(Extended easting, Extended northing, const void *context);

// The scans of the trials, which are independent of one another, on several threads. The
// floating-point exception flags that reading them raises are left raised on the caller's
// thread, as when the trials are read one after the other there.
std::vector<TrialScan> ScanTrials(const std::vector<std::string> &files, const void *reach) {
    std::vector<TrialScan> scans(files.size());
    std::atomic<std::size_t> next{0};
    const auto scan = [&](int) {
        for (std::size_t i = next.fetch_add(1); i < files.size(); i = next.fetch_add(1))
            scans[i] = ScanTrial(files[i], ReachesAStation, reach);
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

// The reach test: a record can reach a station when the foot of its reference point on
// an axis, widened on either side by the hull's radius (the farthest contour point from
// the reference point), lies between the axis's ends.
struct ReachAxes {
    std::size_t count = 0;
    Extended startX[MaxAxes], startY[MaxAxes], dx[MaxAxes], dy[MaxAxes], length[MaxAxes];
    Extended radius = 0;
};

ReachAxes ReachAxesOf() {
    ReachAxes r;
    const TAxisTable &a = State.AxisTable;
    r.count = std::min<std::size_t>(State.AxisCount, MaxAxes);
    for (std::size_t k = 1; k <= r.count; ++k) {
        r.startX[k - 1] = a.StartX[k];
        r.startY[k - 1] = a.StartY[k];
        r.dx[k - 1] = static_cast<Extended>(a.StopX[k]) - a.StartX[k];
        r.dy[k - 1] = static_cast<Extended>(a.StopY[k]) - a.StartY[k];
        r.length[k - 1] = std::sqrt(r.dx[k - 1] * r.dx[k - 1] + r.dy[k - 1] * r.dy[k - 1]);
    }
    const std::size_t points = std::min<std::size_t>(State.HullCount, MaxHullPoints);
    for (std::size_t i = 1; i <= points; ++i) {
        const TContourPoint &p = State.HullContour[i];
        r.radius = std::max(r.radius, std::sqrt(static_cast<Extended>(p.x) * p.x +
                                                static_cast<Extended>(p.y) * p.y));
    }
    return r;
}

bool ReachesAStation(Extended easting, Extended northing, const void *context) {
    const ReachAxes &r = *static_cast<const ReachAxes *>(context);
    for (std::size_t k = 0; k < r.count; ++k) {
        if (!(r.length[k] > 0))
            continue;
        const Extended along =
            ((easting - r.startX[k]) * r.dx[k] + (northing - r.startY[k]) * r.dy[k]) / r.length[k];
        if (along >= -r.radius && along <= r.length[k] + r.radius)
            return true;
    }
    return false;
}

std::string LayoutText() {
    const bool compass = State.RunOptions.HeadingFromCompass;
    if (State.RunOptions.LatLonInput)
        return compass ? "time, heading, latitude and longitude in degrees (compass, Lat Lon)"
                       : "time, latitude degrees and minutes, longitude degrees and minutes "
                         "(2 positions, Lat Lon)";
    return compass ? "time, heading, easting and northing (compass, UTM)"
                   : "time, easting and northing (2 positions, UTM)";
}

// A file whose data lines never hold a whole record of the layout is of another layout:
// its records would take their numbers across line ends. Some short lines can be meant
// (a record cut off at the end) and are a warning.
void CheckLines(const std::string &file, const TrialLines &lines) {
    if (lines.DataLines > 0 && lines.FullLines == 0)
        Refuse(file + ": no data line holds the " + std::to_string(lines.Numbers) +
               " numbers of a record (" + LayoutText() +
               "); the file is of another layout: check where the heading comes from and the "
               "coordinates");
    if (lines.ShortLines > 0)
        Warn(file + ", line " + std::to_string(lines.FirstShortLine) + ": " +
             Count(lines.ShortLines, "data line holds", "data lines hold") + " fewer than the " +
             std::to_string(lines.Numbers) + " numbers of a record");
}

std::string AxesExtentText() {
    const TAxisTable &a = State.AxisTable;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    const std::size_t axes = std::min<std::size_t>(State.AxisCount, MaxAxes);
    for (std::size_t k = 1; k <= axes; ++k) {
        const double xs[] = {a.StartX[k], a.StopX[k]}, ys[] = {a.StartY[k], a.StopY[k]};
        for (int i = 0; i < 2; ++i) {
            minX = k == 1 && i == 0 ? xs[i] : std::min(minX, xs[i]);
            maxX = k == 1 && i == 0 ? xs[i] : std::max(maxX, xs[i]);
            minY = k == 1 && i == 0 ? ys[i] : std::min(minY, ys[i]);
            maxY = k == 1 && i == 0 ? ys[i] : std::max(maxY, ys[i]);
        }
    }
    return "E " + FormatFixedHalfEven(minX, 2) + " .. " + FormatFixedHalfEven(maxX, 2) + ", N " +
           FormatFixedHalfEven(minY, 2) + " .. " + FormatFixedHalfEven(maxY, 2);
}

std::string FirstPositionText(const TrialScan &scan) {
    if (State.RunOptions.LatLonInput)
        return "latitude " + FormatFixedHalfEven(scan.FirstX, 6) + ", longitude " +
               FormatFixedHalfEven(scan.FirstY, 6);
    return "E " + FormatFixedHalfEven(scan.FirstX, 2) + ", N " +
           FormatFixedHalfEven(scan.FirstY, 2);
}

std::vector<TrialScan> LastScans;

void CheckTrials(const FileChoice &trials) {
    const long long count = static_cast<long long>(trials.Files.size());
    CheckCount("Trial files chosen", count, MaxPassages, "trial file", "trial files");
    const bool compass = State.RunOptions.HeadingFromCompass;
    for (const std::string &trial : trials.Files) {
        // The trial list holds one name a line.
        if (NamePart(trial).find_first_of("\r\n") != std::string::npos)
            Refuse(trial + ": a trial name holding a line end cannot stand in " +
                   TrialListFileName + ", one name a line; rename the file");
        if (const std::string problem = FileProblem(trial);
            !problem.empty() && problem != "not found")
            Refuse(trial + ": the trial file cannot be opened: " + problem);
        if (compass)
            continue;
        const std::string port = PortFileName(trial);
        struct stat a {
        }, b{};
        if (port == trial || (::stat(trial.c_str(), &a) == 0 && ::stat(port.c_str(), &b) == 0 &&
                              a.st_dev == b.st_dev && a.st_ino == b.st_ino))
            Refuse(trial + ": with headings from 2 positions its port file would be the file "
                           "itself (the name holds no S to turn into P): choose the starboard "
                           "files, named with an S, or headings from a compass");
        if (const std::string problem = FileProblem(port);
            !problem.empty() && problem != "not found")
            Refuse(port + ": the port file cannot be opened: " + problem);
    }
    const ReachAxes reach = ReachAxesOf();
    const std::vector<TrialScan> scans = ScanTrials(trials.Files, &reach);
    for (std::size_t i = 0; i < trials.Files.size(); ++i) {
        const std::string &trial = trials.Files[i];
        const TrialScan &scan = scans[i];
        if (!scan.Opened)
            Refuse(trial + ": the trial file cannot be opened");
        if (!compass) {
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
    LastScans = scans;
}

// What the records of the trials hold, after the axes are known to be usable: refusals
// first for every trial, then the warnings.
void CheckTrialContents(const FileChoice &trials) {
    const bool compass = State.RunOptions.HeadingFromCompass;
    const ReachAxes reach = ReachAxesOf();
    const std::vector<TrialScan> &scans = LastScans;
    for (std::size_t i = 0; i < trials.Files.size(); ++i) {
        const std::string &trial = trials.Files[i];
        const TrialScan &scan = scans[i];
        if (scan.OutOfRange > 0)
            Refuse(trial + ", line " + std::to_string(scan.FirstOutOfRangeLine) + ": latitude " +
                   Shortest(scan.OutOfRangeLat) + ", longitude " + Shortest(scan.OutOfRangeLon) +
                   " read as a geographic position: a latitude lies within ±90°, a longitude "
                   "within ±180°; positions in easting and northing need UTM coordinates");
        CheckLines(trial, scan.Lines);
        if (!compass)
            CheckLines(PortFileName(trial), scan.PortLines);
    }
    bool anyReach = trials.Files.empty() || reach.count == 0;
    for (const TrialScan &scan : scans)
        anyReach = anyReach || scan.ReachesStation || scan.Records == 0;
    if (!anyReach)
        Refuse("No record of any trial reaches a station of any axis: the first position of " +
               NamePart(trials.Files.front()) + " is " + FirstPositionText(scans.front()) +
               ", the axes of " + AreaConfigurationName + " lie within " + AxesExtentText() +
               "; check the coordinates (UTM or latitude and longitude) and where the heading "
               "comes from");
    for (std::size_t i = 0; i < trials.Files.size(); ++i) {
        const std::string &trial = trials.Files[i];
        const TrialScan &scan = scans[i];
        if (scan.Records > 0 && reach.count > 0 && !scan.ReachesStation)
            Warn(trial + ": no record reaches a station of any axis (first position " +
                 FirstPositionText(scan) + ")");
        if (scan.OutsideUtmBand > 0)
            Warn(trial + ", line " + std::to_string(scan.FirstOutsideUtmLine) + ": " +
                 Count(scan.OutsideUtmBand, "latitude lies", "latitudes lie") +
                 " outside the UTM range of -80° to 84°");
        if (scan.TimeSteps > 0)
            Warn(trial + ", line " + std::to_string(scan.FirstTimeStepLine) + ": " +
                 Count(scan.TimeSteps, "record whose time goes back or repeats",
                       "records whose time goes back or repeats") +
                 " the time before it");
    }
}

// A record whose time or grid position no clock or grid holds (io/TrialFiles.h) would
// overflow the computation or the figure's labels long after the first result file is
// written: it is refused here, naming its file and line.
void CheckTrialRecordBounds(const FileChoice &trials) {
    const std::vector<TrialScan> &scans = LastScans;
    for (std::size_t i = 0; i < trials.Files.size() && i < scans.size(); ++i) {
        const TrialScan &scan = scans[i];
        if (scan.BeyondBounds == 0)
            continue;
        const std::string file =
            scan.BeyondBoundsInPortFile ? PortFileName(trials.Files[i]) : trials.Files[i];
        const bool time = scan.BeyondBoundsWhat.rfind("time", 0) == 0;
        const bool geographic = scan.BeyondBoundsWhat.rfind("lat", 0) == 0 ||
                                scan.BeyondBoundsWhat.rfind("lon", 0) == 0;
        Refuse(file + ", line " + std::to_string(scan.FirstBeyondBoundsLine) + ": " +
               scan.BeyondBoundsWhat + ": " +
               (time         ? "a time lies within ±1e10 s (seconds from the trial's start or "
                               "since 1970)"
                : geographic ? "a latitude lies within ±90°, a longitude within ±180°"
                             : "a grid position lies within ±1e8 m") +
               (scan.BeyondBounds > 1 ? "; " + Count(scan.BeyondBounds, "record", "records") +
                                            " of this file lie beyond"
                                      : std::string()));
    }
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

bool StrictChecks = false;

std::string ShipFileProblem(const std::string &path) {
    if (const std::string problem = FileProblem(path); !problem.empty())
        return path + ": " + problem + " (the ship file)";
    return std::string();
}

void CheckRunInputs(const FileChoice &trials) {
    LastScans.clear();
    if (const std::string problem = ThreadsVariableProblem(); !problem.empty())
        Refuse(problem);
    CheckAreaConfigurationFile();
    CheckAreaConfiguration();
    CheckFeatureFiles();
    CheckFeatureRoles();
    CheckShipFile();
    CheckShipContour();
    CheckTrials(trials);
    CheckOutputsSpareTheInputs(trials);
    CheckAxes();
    CheckTrialRecordBounds(trials);
    CheckTrialContents(trials);
}

std::string StudySummaryText() {
    std::string text = "Study folder " + State.BaseDir + "\n";
    const TAxisTable &a = State.AxisTable;
    const std::size_t axes = std::min<std::size_t>(State.AxisCount, MaxAxes);
    text += Count(static_cast<long long>(axes), "axis", "axes") + " (" + AxesExtentText() + ")\n";
    for (std::size_t k = 1; k <= axes; ++k) {
        const Extended dx = static_cast<Extended>(a.StopX[k]) - a.StartX[k];
        const Extended dy = static_cast<Extended>(a.StopY[k]) - a.StartY[k];
        text += "  axis " + std::to_string(k) + ": E " + FormatFixedHalfEven(a.StartX[k], 2) +
                " N " + FormatFixedHalfEven(a.StartY[k], 2) + " to E " +
                FormatFixedHalfEven(a.StopX[k], 2) + " N " + FormatFixedHalfEven(a.StopY[k], 2) +
                ", " + FormatFixedHalfEven(static_cast<double>(std::sqrt(dx * dx + dy * dy)), 2) +
                " m, " +
                Count(AxisStationCount(static_cast<std::uint8_t>(k)), "station", "stations") +
                " every " + Shortest(a.Discretization[k]) + " m\n";
    }
    text += Count(static_cast<long long>(LastScans.size()), "trial", "trials") + "\n";
    bool known = false;
    double minE = 0, maxE = 0, minN = 0, maxN = 0;
    const std::size_t trials = std::min<std::size_t>(LastScans.size(), State.TrialCount);
    for (std::size_t i = 0; i < LastScans.size(); ++i) {
        const TrialScan &scan = LastScans[i];
        const std::string name =
            i < trials ? NamePart(State.TrialList[i + 1]) : "trial " + std::to_string(i + 1);
        text += "  " + name + ": " + Count(scan.Records, "record", "records");
        if (scan.Records > 0)
            text += ", time " + Shortest(scan.FirstTime) + " .. " + Shortest(scan.LastTime) + " s";
        if (scan.GridKnown) {
            text += ", E " + FormatFixedHalfEven(scan.MinEasting, 2) + " .. " +
                    FormatFixedHalfEven(scan.MaxEasting, 2) + ", N " +
                    FormatFixedHalfEven(scan.MinNorthing, 2) + " .. " +
                    FormatFixedHalfEven(scan.MaxNorthing, 2);
            minE = known ? std::min(minE, scan.MinEasting) : scan.MinEasting;
            maxE = known ? std::max(maxE, scan.MaxEasting) : scan.MaxEasting;
            minN = known ? std::min(minN, scan.MinNorthing) : scan.MinNorthing;
            maxN = known ? std::max(maxN, scan.MaxNorthing) : scan.MaxNorthing;
            known = true;
        }
        text += "\n";
    }
    if (known)
        text += "Positions of all trials: E " + FormatFixedHalfEven(minE, 2) + " .. " +
                FormatFixedHalfEven(maxE, 2) + ", N " + FormatFixedHalfEven(minN, 2) + " .. " +
                FormatFixedHalfEven(maxN, 2) + "; axes: " + AxesExtentText() + "\n";
    const std::size_t points = std::min<std::size_t>(State.HullCount, MaxHullPoints);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (std::size_t i = 1; i <= points; ++i) {
        const TContourPoint &p = State.HullContour[i];
        minX = i == 1 ? p.x : std::min(minX, p.x);
        maxX = i == 1 ? p.x : std::max(maxX, p.x);
        minY = i == 1 ? p.y : std::min(minY, p.y);
        maxY = i == 1 ? p.y : std::max(maxY, p.y);
    }
    text += "Ship " + NamePart(State.ShipFile) + ": length " + FormatFixedHalfEven(maxX - minX, 2) +
            " m, beam " + FormatFixedHalfEven(maxY - minY, 2) + " m, " +
            Count(static_cast<long long>(points), "contour point", "contour points") + "\n";
    return text;
}

} // namespace navorel
