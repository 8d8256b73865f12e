/*
 * Records a run as JSON in its result folder: inputs with their hashes, options, counts, warnings
 * and the result files written. A start clears the run's state and takes the time; setting earlier
 * results aside then stores the planned files and uses the previous manifest to move away what
 * this run will not write again. The manifest written afterwards lists the planned files whose
 * times fit the start, so start, setting aside, computation and writing must keep this order. The
 * state is shared by the whole process, and the list of later outputs outlives each run.
 */
#include "app/ResultsManifest.h"

#include "area/Collision.h"
#include "area/Stations.h"
#include "io/AreaConfiguration.h"
#include "io/ResultFileNames.h"
#include "io/ResultFiles.h"
#include "io/Sha256.h"
#include "io/TrialFiles.h"
#include "io/WholeFile.h"
#include "state/ExtraOptions.h"
#include "state/RunError.h"
#include "state/RunRecords.h"
#include "state/Variables_graph.h"
#include "stats/StationStatisticsFile.h"
#include "stats/StationSummary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {

namespace {

using Json = nlohmann::ordered_json;

// The state of one run, replaced as a whole at each start so that no warning or planned file of an
// earlier run stays in it.
struct TResultsManifest {
    std::vector<std::string> warnings;
    std::vector<std::string> planned; // full paths in the result folder
    std::timespec start{};
    int moved = 0;
};

TResultsManifest Manifest;

// The files that the runs of the process write after their computation: set before a run,
// kept from run to run.
std::vector<std::string> PlannedOutputs;

// Both counts are capped at their limits, because the loops below use them to index tables from 1
// up to and including the count.
std::size_t Axes() { return std::min<std::size_t>(State.AxisCount, MaxAxes); }
std::size_t Trials() { return std::min<std::size_t>(State.TrialCount, MaxPassages); }

// The whole content of a regular file; false when it cannot be read. A file that is not
// regular (a FIFO, a device) is not opened for reading, so it is never waited on.
bool ReadWholeFile(const std::string &path, std::string &content) {
    // Without O_NONBLOCK the open itself would wait on a FIFO that has no writer. The type is then
    // checked on the descriptor, so it is the file really opened that is judged.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // A failed open or a wrong type leaves the caller's text untouched, but a failed read leaves
    // it partly filled: use it only after true.
    content.clear();
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        content.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

// A name of the result folder's manifest that is one plain file name: a manifest edited by
// hand cannot move a file from or into another folder.
bool PlainFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Follows symbolic links, so a link to a regular file counts as one.
bool RegularFile(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the file was written since the run started. File times come from the system's
// coarse clock and some file systems keep them in whole seconds: two seconds of slack.
bool WrittenThisRun(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Whole seconds are compared: with a start at 1000.9, a file stamped 998 counts and one
    // stamped 997 does not.
    return info.st_mtim.tv_sec >= Manifest.start.tv_sec - 2;
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Inputs carry a role, result files a bare name instead, and that name is what a later run looks
// for first when it moves them. A file that could not be read gets found = false and neither size
// nor hash.
Json FileObject(const StudyFile &file) {
    Json o = Json::object();
    if (!file.Role.empty())
        o["role"] = file.Role;
    o["path"] = file.Path;
    if (file.Role.empty())
        o["name"] = NamePart(file.Path);
    o["found"] = file.Found;
    if (file.Found) {
        o["bytes"] = file.Bytes;
        o["sha256"] = file.Sha256;
    }
    return o;
}

// The run's files in the result folder: those planned and written since the run started,
// each once, in name order.
std::vector<std::string> WrittenResultFiles() {
    // The set gives both the order and the uniqueness: a path that is planned twice, or stands in
    // both lists, is listed once.
    const std::string results = ResultsDir();
    std::set<std::string> files;
    for (const std::string &path : Manifest.planned)
        if (WrittenThisRun(path))
            files.insert(path);
    // Later outputs may lie in other folders and are then left out. The folders are compared as
    // text, so a path must spell the result folder as ResultsDir() does.
    for (const std::string &path : PlannedOutputs)
        if (FolderPart(path) + "/" == results && WrittenThisRun(path))
            files.insert(path);
    // The manifest cannot contain its own hash, so it does not list itself.
    files.erase(results + RunManifestName);
    return {files.begin(), files.end()};
}

} // namespace

// A file that cannot be read is no error here: the description comes back with just its role and
// path filled in. Size and hash are taken from the same bytes in memory, so they agree with each
// other even if the file changes meanwhile.
StudyFile DescribeFile(const std::string &role, const std::string &path) {
    StudyFile file;
    file.Role = role;
    file.Path = path;
    std::string content;
    if (!ReadWholeFile(path, content))
        return file;
    file.Found = true;
    file.Bytes = static_cast<long long>(content.size());
    file.Sha256 = Sha256Hex(content);
    return file;
}

// Needs the working folder, the configuration and the trial list in State. The order is that of
// the manifest's inputs, and it also decides which role is named when an output would hit a file
// that is listed twice. Port files are inputs only when the heading comes from two positions.
std::vector<std::pair<std::string, std::string>> StudyInputPaths() {
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("area configuration", State.BaseDir + "/" + AreaConfigurationName);
    const std::size_t features = std::min<std::size_t>(State.FeatureCount, MaxFeatures);
    for (std::size_t f = 1; f <= features; ++f)
        files.emplace_back("chart feature " + std::to_string(f),
                           FeatureFilePath(State.FeatureTable[f].FileName));
    files.emplace_back("ship contour", State.ShipFile);
    for (std::size_t t = 1; t <= Trials(); ++t) {
        const std::string &trial = State.TrialList[t];
        files.emplace_back("trial " + std::to_string(t), trial);
        if (!State.RunOptions.HeadingFromCompass)
            files.emplace_back("port file of trial " + std::to_string(t), PortFileName(trial));
    }
    return files;
}

std::vector<StudyFile> StudyInputs() {
    std::vector<StudyFile> files;
    for (const auto &[role, path] : StudyInputPaths())
        files.push_back(DescribeFile(role, path));
    return files;
}

// Returns an empty text when the output hits no input or planned result, otherwise the message to
// show. The planned files are known only once earlier results have been set aside.
std::string OutputOverStudyFile(const std::string &output) {
    struct stat target {};
    // An output that does not exist yet can overwrite nothing. One that is a symbolic link is
    // identified as the link itself, not as its target.
    if (::lstat(output.c_str(), &target) != 0)
        return std::string();
    // Compares device and inode, not names, so another spelling or a hard link is found too. Each
    // study path is tried both as itself and as what it points to, which catches an output that is
    // the target of a linked input.
    const auto same = [&target](const std::string &path) {
        struct stat info {};
        return (::lstat(path.c_str(), &info) == 0 && info.st_dev == target.st_dev &&
                info.st_ino == target.st_ino) ||
               (::stat(path.c_str(), &info) == 0 && info.st_dev == target.st_dev &&
                info.st_ino == target.st_ino);
    };
    for (const auto &[role, path] : StudyInputPaths())
        if (!path.empty() && same(path))
            return output + ": would be written over the " + role + " " + path +
                   " of the run; name another file";
    for (const std::string &path : Manifest.planned)
        if (same(path))
            return output + ": would be written over the result file " + path +
                   " of the run; name another file";
    return std::string();
}

const std::vector<std::string> &RunWarnings() { return Manifest.warnings; }

// The manifest takes the warnings present when it is written; one added later appears only if the
// manifest is written again.
void AddRunWarning(const std::string &text) { Manifest.warnings.push_back(text); }

// Must come before the first result file is written, since the time taken here is the lower bound
// for a file to count as this run's. The planned later outputs are not cleared.
void StartResultsManifest() {
    Manifest = TResultsManifest{};
    ::clock_gettime(CLOCK_REALTIME, &Manifest.start);
}

// Works from the options and tables alone, so it can run before anything is written, but only
// after the options and the area configuration are in State. A name listed here is no promise: the
// manifest drops those that were not written.
std::vector<std::string> RunResultFiles(const std::vector<std::string> &trials,
                                        bool withTrackFiles) {
    const std::string results = ResultsDir();
    std::vector<std::string> files{results + TrialListFileName, results + DenseContourFileName,
                                   results + BoundaryFileName};
    if (withTrackFiles)
        for (const std::string &trial : trials)
            files.push_back(TrackFileName(trial));
    // The passage contour files are created at every axis's set-up, empty unless extra
    // files are saved.
    for (std::size_t p = 1; p <= trials.size(); ++p)
        files.push_back(PassageContourFileName(static_cast<int>(p)));
    const TRunOptions &run = State.RunOptions;
    if (run.SaveExtraFiles) {
        for (int k = 1; k <= static_cast<int>(Axes()); ++k) {
            // The station files of an axis: one more than its stations reported.
            const long long spans = std::clamp(AxisStationCount(static_cast<std::uint8_t>(k)) - 1,
                                               0LL, static_cast<long long>(MaxStations) - 1);
            // A station count of 11 gives 10 spans and files 1 to 11. A count of 0 still gives
            // file 1, and a count above MaxStations stops at file MaxStations.
            for (long long j = 1; j <= spans + 1; ++j)
                files.push_back(StationExtentFileName(k, static_cast<int>(j)));
        }
    }
    if (run.CollisionProbability) {
        files.push_back(results + EdgePositionsFileName);
        files.push_back(results + CollisionListFileName);
        for (int k = 1; k <= static_cast<int>(Axes()); ++k)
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

// Call this before earlier results are set aside, or an older file of that name is moved away.
// Duplicates do no harm, because the lists built from this one are sets.
void PlanRunOutput(const std::string &path) { PlannedOutputs.push_back(path); }

const std::vector<std::string> &PlannedRunOutputs() { return PlannedOutputs; }

// For a file finished after the manifest was written: it must already be on disk, or the new
// manifest will not list it. Nothing happens before a run has set the working folder, or for a
// file elsewhere. The manifest is made anew as a whole, so every input and result is read and
// hashed again.
void AddWrittenResult(const std::string &path) {
    if (State.BaseDir.empty() || FolderPart(path) + "/" != ResultsDir())
        return;
    Manifest.planned.push_back(path);
    // Its time is after the run's start; a manifest that cannot be written again stays.
    WriteResultsManifest();
}

// Moves only files that the earlier manifest names; anything else in the folder stays. Returns the
// number moved, 0 also when there is no earlier manifest, which gives no warning. With strict
// checks it throws before the first move, never between two.
int SetAsideEarlierResults(const std::vector<std::string> &planned, bool strict) {
    // Stored before any return, since the new manifest and the check of output names need the list
    // even when there is nothing to move.
    Manifest.planned = planned;
    const std::string results = ResultsDir();
    std::string text;
    if (!ReadWholeFile(results + RunManifestName, text))
        return 0;
    // The last argument turns parse exceptions off: damaged text gives a discarded value, which is
    // handled below as a warning.
    const Json manifest = Json::parse(text, nullptr, false);
    const std::string strictNote = " (with strict checks every warning refuses the run)";
    if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("results") ||
        !manifest["results"].is_array()) {
        const std::string warning =
            results + RunManifestName +
            ": the earlier run's manifest cannot be read; its files stay in place";
        if (strict)
            throw RunError(warning + strictNote);
        AddRunWarning(warning);
        return 0;
    }
    // Bare names, because the earlier manifest's entries are compared by name. Files that this run
    // writes again stay where they are.
    std::set<std::string> kept;
    for (const std::string &path : Manifest.planned)
        kept.insert(NamePart(path));
    for (const std::string &path : PlannedOutputs)
        if (FolderPart(path) + "/" == results)
            kept.insert(NamePart(path));
    // The files to move, and which of them were changed, found before any moves, so that
    // with strict checks a changed file refuses the run with everything in place.
    struct Earlier {
        std::string name;
        bool changed;
    };
    std::vector<Earlier> files;
    for (const Json &entry : manifest["results"]) {
        if (!entry.is_object())
            continue;
        // The types are tested before reading, since get would throw on a number. An entry without
        // a name falls back on the last part of its path; one with neither keeps an empty name and
        // is skipped.
        std::string name;
        if (entry.contains("name") && entry["name"].is_string())
            name = entry["name"].get<std::string>();
        else if (entry.contains("path") && entry["path"].is_string())
            name = NamePart(entry["path"].get<std::string>());
        // The name is checked before it is joined to the folder for the file test.
        if (!PlainFileName(name) || name == RunManifestName || kept.count(name) != 0 ||
            !RegularFile(results + name))
            continue;
        // An entry without a hash makes a readable file count as changed, as no digest can match
        // it.
        const std::string sha = entry.contains("sha256") && entry["sha256"].is_string()
                                    ? entry["sha256"].get<std::string>()
                                    : std::string();
        files.push_back({name, DescribeFile(std::string(), results + name).Sha256 != sha});
    }
    const std::string earlier = results + EarlierResultsFolder;
    for (const Earlier &file : files) {
        if (!file.changed)
            continue;
        const std::string warning = results + file.name +
                                    ": changed since the earlier run wrote it; moved into " +
                                    earlier + "/ with the earlier run's other files";
        if (strict)
            throw RunError(warning + strictNote);
        AddRunWarning(warning);
    }
    // The result is not needed: an existing folder is fine, and any other failure shows as a
    // warning for each file that cannot be moved.
    if (!files.empty())
        ::mkdir(earlier.c_str(), 0777);
    int moved = 0;
    for (const Earlier &file : files) {
        // A file of the same name from a still earlier run is replaced there, so the folder keeps
        // one copy of each name. A failed move does not stop the others.
        if (::rename((results + file.name).c_str(), (earlier + "/" + file.name).c_str()) != 0) {
            AddRunWarning(results + file.name +
                          ": an earlier run's file that could not be moved into " + earlier + "/");
            continue;
        }
        ++moved;
    }
    Manifest.moved = moved;
    // The manifest that describes the files moved goes with them.
    if (moved > 0)
        (void)::rename((results + RunManifestName).c_str(),
                       (earlier + "/" + RunManifestName).c_str());
    return moved;
}

int MovedToEarlier() { return Manifest.moved; }

// Removes symbolic links at the planned paths, so that a result is created as a new file instead
// of being written through the link into its target. The targets are left alone, and a link that
// cannot be removed is not counted.
int ReplaceLinksAtResultPaths(const std::vector<std::string> &planned) {
    int removed = 0;
    for (const std::string &path : planned) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

// Describes State and the files on disk as they are at this call, so the counts must be final and
// the result files complete. Inputs are hashed now, not when the run read them.
std::string RunManifestText(const std::string &reportName) {
    Json manifest = Json::object();
    manifest["program"] = "Navorel";
    manifest["version"] = NAVOREL_VERSION;
    manifest["created_utc"] = UtcNow();
    if (!reportName.empty())
        manifest["report"] = reportName;
    manifest["study_folder"] = State.BaseDir;
    manifest["results_folder"] = ResultsDir();

    Json inputs = Json::array();
    for (const StudyFile &file : StudyInputs())
        inputs.push_back(FileObject(file));
    manifest["inputs"] = inputs;

    const TRunOptions &run = State.RunOptions;
    Json options = Json::object();
    options["save_extra_files"] = run.SaveExtraFiles;
    options["heading_from"] = run.HeadingFromCompass ? "compass" : "2 positions";
    options["coordinates"] = run.LatLonInput ? "Lat Lon" : "UTM";
    options["probability_of_collision"] = run.CollisionProbability;
    options["north_orientation_deg"] = run.NorthOrientation;
    options["station_statistics"] = ExtraOptions.StationStatistics;
    options["coverage"] = ExtraOptions.Coverage;
    options["confidence"] = ExtraOptions.Confidence;
    options["grid_headings"] = ExtraOptions.GridHeadings;
    manifest["options"] = options;

    Json counts = Json::object();
    counts["axes"] = Axes();
    counts["chart_features"] = State.FeatureCount;
    counts["ship_contour_points"] = State.HullCount;
    counts["dense_contour_points"] = State.DenseCount;
    counts["trials"] = State.TrialCount;
    Json records = Json::array();
    for (std::size_t t = 1; t <= Trials(); ++t)
        records.push_back(State.RecordCount[t]);
    counts["records"] = records;
    Json stations = Json::array();
    for (std::size_t a = 1; a <= Axes(); ++a)
        stations.push_back(State.OutputStationCount[a]);
    counts["stations"] = stations;
    manifest["counts"] = counts;

    // Starts at two passages: three trials give entries for 2 and 3, one trial or none gives an
    // empty list. The inner braces form an object, because each element is a pair that begins with
    // a string.
    Json factors = Json::array();
    for (int n = 2; n <= static_cast<int>(Trials()); ++n)
        factors.push_back({{"passages", n}, {"k", static_cast<double>(ToleranceFactorFor(n))}});
    manifest["tolerance_factors"] = factors;
    manifest["warnings"] = RunWarnings();

    Json results = Json::array();
    for (const std::string &path : WrittenResultFiles())
        results.push_back(FileObject(DescribeFile(std::string(), path)));
    manifest["results"] = results;
    return manifest.dump(2) + "\n";
}

// "study.PDF" gives "study.json", the four characters of the ending being replaced, while
// "study.txt" gives "study.txt.json".
std::string ManifestPathFor(const std::string &reportPath) {
    if (EndsWithIgnoringCase(reportPath, ".pdf"))
        return reportPath.substr(0, reportPath.size() - 4) + ".json";
    return reportPath + ".json";
}

// Call it when the result files are closed, since their sizes and hashes are read back from disk
// here. The returned value speaks for the manifest alone: failures of other files do not make it
// false.
bool WriteResultsManifest() {
    const std::string path = ResultsDir() + RunManifestName;
    // Written whole and synced to disk before it takes its name, so that a manifest is
    // never half written. When other result files failed, the manifest failing too adds
    // nothing to the report of the run's end.
    WholeFile file(path, WholeFile::Durability::Synced);
    file.Write(RunManifestText());
    const bool ok = file.Commit();
    if (!ok && WriteFailures.Count == 0)
        WriteFailures.Record(path);
    return ok;
}

} // namespace navorel
