#include "publish/ResultsManifest.h"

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
#include "state/Threads.h"
#include "state/Variables_graph.h"
#include "stats/StationStatisticsFile.h"
#include "stats/StationSummary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {

namespace {

using Json = nlohmann::ordered_json;

struct TResultsManifest {
    std::vector<std::string> warnings;
    std::vector<std::string> planned; // full paths in the result folder
    std::vector<std::string> earlier; // names of the earlier run's files to set aside
    std::string error;                // the error that ended the run; empty: none
};

TResultsManifest Manifest;

// The files that the runs of the process write after their computation: set before a run,
// kept from run to run.
std::vector<std::string> PlannedOutputs;

std::size_t Axes() { return std::min<std::size_t>(State.AxisCount, MaxAxes); }
std::size_t Trials() { return std::min<std::size_t>(State.TrialCount, MaxPassages); }

// Hands the content of a regular file to take a piece at a time; false when it cannot be
// read. A file that is not regular (a FIFO, a device) is not opened for reading, so it is
// never waited on.
template <typename Take> bool ReadInPieces(const std::string &path, const Take &take) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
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
        take(std::string_view(chunk, static_cast<std::size_t>(got)));
    }
    ::close(fd);
    return true;
}

// The whole content of a regular file; false when it cannot be read.
bool ReadWholeFile(const std::string &path, std::string &content) {
    content.clear();
    return ReadInPieces(path, [&](std::string_view piece) { content.append(piece); });
}

bool RegularFile(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the run made the file (WrittenResults) and it is there, where it was written.
bool WrittenThisRun(const std::string &path, const std::string &at) {
    return WrittenResults.Holds(path) && RegularFile(at);
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Whether text is well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing beyond U+10FFFF.
bool ValidUtf8(const std::string &text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        int more = 0;
        unsigned low = 0x80, high = 0xBF;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else
            return false;
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            if (p >= end || *p < (i == 0 ? low : 0x80) || *p > (i == 0 ? high : 0xBF))
                return false;
        }
    }
    return true;
}

// A name the file system allows but UTF-8 does not, shown with each byte that is not
// UTF-8 as \xNN; well-formed text stays as it is.
std::string Escaped(const std::string &text) {
    if (ValidUtf8(text))
        return text;
    std::string out;
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // A whole well-formed sequence is kept as it is.
        std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (n > 1 && i + n <= text.size() && ValidUtf8(text.substr(i, n))) {
            out += text.substr(i, n);
            i += n - 1;
            continue;
        }
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Hex(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char b : bytes) {
        out += digits[static_cast<unsigned char>(b) >> 4];
        out += digits[static_cast<unsigned char>(b) & 15];
    }
    return out;
}

bool FromHex(const std::string &hex, std::string &bytes) {
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const auto value = [](char h) {
            return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
        };
        const int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// A path or name under key; one that is not UTF-8 is escaped there and its raw bytes kept,
// in hexadecimal, under key + "_bytes".
void PutName(Json &o, const std::string &key, const std::string &text) {
    o[key] = Escaped(text);
    if (!ValidUtf8(text))
        o[key + "_bytes"] = Hex(text);
}

Json FileObject(const StudyFile &file) {
    Json o = Json::object();
    if (!file.Role.empty())
        o["role"] = file.Role;
    PutName(o, "path", file.Path);
    if (file.Role.empty())
        PutName(o, "name", NamePart(file.Path));
    o["found"] = file.Found;
    if (file.Found) {
        o["bytes"] = file.Bytes;
        o["sha256"] = file.Sha256;
    }
    return o;
}

// The run's files in the result folder: those planned and written since the run started,
// each once, in name order, by their place in the result folder. While the run's files
// are staged, each is read where it was written (the second of each pair).
std::vector<std::pair<std::string, std::string>> WrittenResultFiles() {
    const std::string results = PublishedResultsDir();
    const std::string written = ResultsDir();
    const std::string manifest = results + RunManifestName;
    std::map<std::string, std::string> files;
    for (const std::string &path : Manifest.planned) {
        const bool inResults = FolderPart(path) + "/" == results;
        const std::string at = inResults ? written + NamePart(path) : path;
        if (path != manifest && WrittenThisRun(path, at))
            files.emplace(path, at);
    }
    // The files written after the computation, staged with the others.
    for (const std::string &path : PlannedOutputs)
        if (FolderPart(path) + "/" == results && path != manifest &&
            WrittenThisRun(path, written + NamePart(path)))
            files.emplace(path, written + NamePart(path));
    return {files.begin(), files.end()};
}

// The manifest's JSON text as every manifest lays it out: members indented by two. Every
// text is UTF-8 by now; should one slip through, it is replaced, never thrown on.
std::string Dump(const Json &value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

// The manifest's text on its way to the file, gathered into pieces of at most 1 MB.
class ManifestPieces {
  public:
    explicit ManifestPieces(WholeFile &file) : file_(file) {}
    void Add(std::string_view text) {
        if (piece_.size() + text.size() > PieceBytes)
            Flush();
        if (text.size() >= PieceBytes)
            file_.Write(text);
        else
            piece_ += text;
    }
    void Flush() {
        if (!piece_.empty())
            file_.Write(piece_);
        piece_.clear();
    }

  private:
    static constexpr std::size_t PieceBytes = 1 << 20;
    WholeFile &file_;
    std::string piece_;
};

} // namespace

StudyFile DescribeFile(const std::string &role, const std::string &path) {
    StudyFile file;
    file.Role = role;
    file.Path = path;
    // Read a piece at a time: the passage contour files of a large run are tens of
    // megabytes each, and several are hashed at once.
    Sha256Digest digest;
    long long bytes = 0;
    if (!ReadInPieces(path, [&](std::string_view piece) {
            digest.Update(piece);
            bytes += static_cast<long long>(piece.size());
        }))
        return file;
    file.Found = true;
    file.Bytes = bytes;
    file.Sha256 = digest.Hex();
    return file;
}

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

std::vector<StudyFile>
DescribeFiles(const std::vector<std::pair<std::string, std::string>> &rolesAndPaths) {
    // Files are read and hashed on the run's threads, each file whole on one of them: the
    // result files of a large run are tens of megabytes.
    std::vector<StudyFile> files(rolesAndPaths.size());
    const int threads =
        std::clamp(PassageThreads(), 1, static_cast<int>(std::max<std::size_t>(files.size(), 1)));
    std::atomic<std::size_t> next{0};
    RunOnThreadsHandingBack(
        threads,
        [&](int) {
            for (std::size_t i = next++; i < files.size(); i = next++)
                files[i] = DescribeFile(rolesAndPaths[i].first, rolesAndPaths[i].second);
        },
        [&] { next = files.size(); });
    return files;
}

std::vector<StudyFile> StudyInputs() { return DescribeFiles(StudyInputPaths()); }

std::string OutputOverStudyFile(const std::string &output) {
    struct stat target {};
    if (::lstat(output.c_str(), &target) != 0)
        return std::string();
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

void AddRunWarning(const std::string &text) { Manifest.warnings.push_back(text); }

void RecordRunError(const std::string &text) { Manifest.error = text; }

void StartResultsManifest() { Manifest = TResultsManifest{}; }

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

void PlanRunOutput(const std::string &path) { PlannedOutputs.push_back(path); }

const std::vector<std::string> &PlannedRunOutputs() { return PlannedOutputs; }

void ForgetPlannedRunOutputs() { PlannedOutputs.clear(); }

void AddWrittenResult(const std::string &path) {
    if (State.BaseDir.empty() || FolderPart(path) + "/" != PublishedResultsDir())
        return;
    Manifest.planned.push_back(path);
    WrittenResults.Record(path);
    // A manifest that cannot be written again stays as it was.
    WriteResultsManifest();
}

int FindEarlierResults(const std::vector<std::string> &planned, bool strict) {
    Manifest.planned = planned;
    Manifest.earlier.clear();
    const std::string results = PublishedResultsDir();
    std::string text;
    if (!ReadWholeFile(results + RunManifestName, text))
        return 0;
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
    std::set<std::string> kept;
    for (const std::string &path : Manifest.planned)
        kept.insert(NamePart(path));
    for (const std::string &path : PlannedOutputs)
        if (FolderPart(path) + "/" == results)
            kept.insert(NamePart(path));
    // The files to set aside, and which of them were changed, found before anything is
    // written, so that with strict checks a changed file refuses the run with everything
    // in place.
    struct Earlier {
        std::string name;
        bool changed;
    };
    std::vector<Earlier> files;
    for (const Json &entry : manifest["results"]) {
        if (!entry.is_object())
            continue;
        std::string name;
        if (entry.contains("name_bytes") && entry["name_bytes"].is_string() &&
            FromHex(entry["name_bytes"].get<std::string>(), name)) {
        } else if (entry.contains("name") && entry["name"].is_string())
            name = entry["name"].get<std::string>();
        else if (entry.contains("path") && entry["path"].is_string())
            name = NamePart(entry["path"].get<std::string>());
        if (!PlainFileName(name) || name == RunManifestName || kept.count(name) != 0 ||
            !RegularFile(results + name))
            continue;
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
    // A name listed twice is set aside once.
    std::set<std::string> once;
    for (const Earlier &file : files)
        if (once.insert(file.name).second)
            Manifest.earlier.push_back(file.name);
    return static_cast<int>(Manifest.earlier.size());
}

const std::vector<std::string> &EarlierResultNames() { return Manifest.earlier; }

bool PlainFileName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

int ReplaceLinksAtResultPaths(const std::vector<std::string> &planned) {
    // The result folder is listed once for its links; the planned files are many more.
    const std::string results = ResultsDir();
    std::set<std::string> links;
    if (DIR *folder = ::opendir(results.c_str()); folder != nullptr) {
        while (const dirent *entry = ::readdir(folder)) {
            struct stat info {};
            const std::string path = results + entry->d_name;
            if (entry->d_type == DT_LNK ||
                (entry->d_type == DT_UNKNOWN && ::lstat(path.c_str(), &info) == 0 &&
                 S_ISLNK(info.st_mode)))
                links.insert(path);
        }
        ::closedir(folder);
    }
    int removed = 0;
    for (const std::string &path : planned)
        if (links.count(path) != 0 && ::unlink(path.c_str()) == 0)
            ++removed;
    return removed;
}

void WriteRunManifest(WholeFile &file, const std::string &reportName) {
    Json manifest = Json::object();
    manifest["program"] = "Navorel";
    manifest["version"] = NAVOREL_VERSION;
    manifest["created_utc"] = UtcNow();
    if (!reportName.empty())
        PutName(manifest, "report", reportName);
    PutName(manifest, "study_folder", State.BaseDir);
    PutName(manifest, "results_folder", PublishedResultsDir());

    Json inputs = Json::array();
    for (const StudyFile &file : StudyInputs())
        inputs.push_back(FileObject(file));
    manifest["inputs"] = std::move(inputs);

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
    manifest["options"] = std::move(options);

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
    manifest["counts"] = std::move(counts);

    Json factors = Json::array();
    KnowToleranceFactors(static_cast<int>(Trials()), PassageThreads());
    for (int n = 2; n <= static_cast<int>(Trials()); ++n)
        factors.push_back({{"passages", n}, {"k", static_cast<double>(ToleranceFactorFor(n))}});
    manifest["tolerance_factors"] = std::move(factors);
    Json warnings = Json::array();
    for (const std::string &warning : RunWarnings())
        warnings.push_back(Escaped(warning));
    manifest["warnings"] = std::move(warnings);
    // Only a run that ended with an error has one, so a sound run's manifest is as it was.
    if (!Manifest.error.empty())
        manifest["error"] = Escaped(Manifest.error);

    // The result files, the last member, are tens of thousands on a large run: rather than
    // hold them all described, as one JSON tree and as its whole text, they are read a
    // block at a time and each is formed, indented and handed to the file in turn, giving
    // the bytes that the whole tree's text would have.
    // Each staged file is read where it was written and named by its place in Results.
    const std::vector<std::pair<std::string, std::string>> written = WrittenResultFiles();
    manifest["results"] = Json::array();
    std::string head = Dump(manifest);
    manifest = Json();
    ManifestPieces out(file);
    if (written.empty()) {
        out.Add(head);
        out.Add("\n");
        out.Flush();
        return;
    }
    const std::string_view emptyResults = "[]\n}";
    head.resize(head.size() - emptyResults.size());
    out.Add(head);
    out.Add("[\n");
    constexpr std::size_t BlockFiles = 2048;
    std::vector<std::pair<std::string, std::string>> block;
    for (std::size_t first = 0; first < written.size(); first += BlockFiles) {
        block.clear();
        for (std::size_t i = first; i < std::min(written.size(), first + BlockFiles); ++i)
            block.emplace_back(std::string(), written[i].second);
        std::vector<StudyFile> results = DescribeFiles(block);
        for (std::size_t i = 0; i < results.size(); ++i) {
            results[i].Path = written[first + i].first;
            if (first + i > 0)
                out.Add(",\n");
            // A result sits two levels deep; its text holds no line break but those of its
            // layout, as every string is escaped.
            const std::string text = Dump(FileObject(results[i]));
            out.Add("    ");
            for (std::size_t from = 0;;) {
                const std::size_t lineEnd = text.find('\n', from);
                if (lineEnd == std::string::npos) {
                    out.Add(std::string_view(text).substr(from));
                    break;
                }
                out.Add(std::string_view(text).substr(from, lineEnd + 1 - from));
                out.Add("    ");
                from = lineEnd + 1;
            }
        }
    }
    out.Add("\n  ]\n}\n");
    out.Flush();
}

std::string ManifestPathFor(const std::string &reportPath) {
    if (EndsWithIgnoringCase(reportPath, ".pdf"))
        return reportPath.substr(0, reportPath.size() - 4) + ".json";
    return reportPath + ".json";
}

bool WriteResultsManifest() {
    const std::string path = ResultsDir() + RunManifestName;
    // Written whole and synced to disk before it takes its name, so that a manifest is
    // never half written. When other result files failed, the manifest failing too adds
    // nothing to the report of the run's end.
    WholeFile file(path, WholeFile::Durability::Synced);
    WriteRunManifest(file);
    const bool ok = file.Commit();
    if (!ok && WriteFailures.Count == 0)
        WriteFailures.Record(path);
    return ok;
}

} // namespace navorel
