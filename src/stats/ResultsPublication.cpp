#include "stats/ResultsPublication.h"

#include "io/ResultFiles.h"
#include "io/WholeFile.h"
#include "state/RunRecords.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"
#include "stats/ResultsManifest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace navorel {

namespace {

constexpr const char *JournalHeader = "navorel publication 1\n";
// A journal names at most the files of one earlier manifest; anything larger is no
// journal of this program.
constexpr off_t MaxJournalBytes = off_t{64} << 20;

int Moved = 0;

// The earlier run's files (its manifest included) that the last publication could not
// move into "earlier", and the first of them with the system's reason.
int NotMoved = 0;
std::string FirstNotMoved;

// Whether the last run's staged files were withheld rather than published.
bool Withheld = false;

void NoteNotMoved(const std::string &path, const std::string &reason) {
    if (NotMoved++ == 0)
        FirstNotMoved = path + ": " + reason;
}

// The renames left before a cut (CutPublicationAfter); 0: no cut.
long RenamesBeforeCut = 0;

// A cut that the tests asked for, at the place of the next rename.
void CutHere() {
    if (RenamesBeforeCut > 0 && --RenamesBeforeCut == 0)
        throw PublicationCut{};
}

std::string StagingDir() { return PublishedResultsDir() + ResultsStagingName + "/"; }

bool Exists(const std::string &path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The journal: its header, the number of names and each name of an earlier file to set
// aside followed by a NUL byte (a name may hold any other byte).
std::string JournalText(const std::vector<std::string> &names) {
    std::string text = JournalHeader + std::to_string(names.size()) + "\n";
    for (const std::string &name : names) {
        text += name;
        text += '\0';
    }
    return text;
}

// The names of a complete journal; false when there is none or it is not whole.
bool ReadJournal(const std::string &path, std::vector<std::string> &names) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    std::string text;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MaxJournalBytes;
    if (ok) {
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (ok && got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    const std::size_t header = std::strlen(JournalHeader);
    if (!ok || text.compare(0, header, JournalHeader) != 0)
        return false;
    const std::size_t countEnd = text.find('\n', header);
    if (countEnd == std::string::npos || countEnd == header ||
        text.find_first_not_of("0123456789", header) != countEnd)
        return false;
    const std::size_t count = std::stoull(text.substr(header, countEnd - header));
    names.clear();
    std::size_t at = countEnd + 1;
    while (at < text.size()) {
        const std::size_t end = text.find('\0', at);
        if (end == std::string::npos)
            return false;
        names.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return names.size() == count;
}

// A large study publishes tens of thousands of files; renames within one folder are
// serialised by the system only in part, so a few threads share them.
constexpr int MaxRenameThreads = 4;

// Renames every file of names from the folder from into the folder to (both ending in
// "/"), on the run's threads (at most MaxRenameThreads). Returns the names that failed,
// each with the system's reason, in the order of names.
std::vector<std::pair<std::string, std::string>>
RenameAll(const std::vector<std::string> &names, const std::string &from, const std::string &to) {
    // A publication that the tests cut renames on one thread, one file after another.
    if (RenamesBeforeCut > 0) {
        std::vector<std::pair<std::string, std::string>> failed;
        for (const std::string &name : names) {
            CutHere();
            if (::rename((from + name).c_str(), (to + name).c_str()) != 0)
                failed.emplace_back(name, std::strerror(errno));
        }
        return failed;
    }
    const int threads = static_cast<int>(std::clamp<std::size_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(PassageThreads(), 1)),
                              names.size() / 1000),
        1, MaxRenameThreads));
    std::vector<std::vector<std::pair<std::size_t, std::string>>> failures(
        static_cast<std::size_t>(threads));
    RunOnThreads(threads, [&](int t) {
        for (std::size_t i = static_cast<std::size_t>(t); i < names.size();
             i += static_cast<std::size_t>(threads))
            if (::rename((from + names[i]).c_str(), (to + names[i]).c_str()) != 0)
                failures[static_cast<std::size_t>(t)].emplace_back(i, std::strerror(errno));
    });
    std::vector<std::pair<std::size_t, std::string>> all;
    for (const auto &share : failures)
        all.insert(all.end(), share.begin(), share.end());
    std::sort(all.begin(), all.end());
    std::vector<std::pair<std::string, std::string>> failed;
    for (const auto &[i, reason] : all)
        failed.emplace_back(names[i], reason);
    return failed;
}

// The folder "earlier" as an older run left it, set aside in the staging folder while the
// run before takes its place there, and removed at the end of the publication.
std::string OlderEarlierDir() { return StagingDir() + OlderEarlierName; }

// Makes room in "earlier/" for the run before: what an older run left there goes into the
// staging folder, to be removed once the publication has ended. Done once, before the
// first file goes into "earlier/": the older folder, made empty when there was nothing
// to set aside, marks it done, and once the staged manifest has taken its place (the
// older folder may be gone by then) there is nothing more to do.
void RetireOlderEarlierFiles(bool manifestStillEarlier) {
    const std::string earlier = PublishedResultsDir() + EarlierResultsFolder;
    const std::string older = OlderEarlierDir();
    if (!manifestStillEarlier || Exists(older))
        return;
    CutHere();
    // A run without a staging folder writes into the result folder directly, before its
    // computation: the older files are removed at once.
    if (!Exists(StagingDir())) {
        std::error_code error;
        std::filesystem::remove_all(earlier, error);
        if (error)
            AddRunWarning(earlier + ": the files of an older run there could not be removed (" +
                          error.message() + "); the files of the run before join them");
        return;
    }
    if (Exists(earlier)) {
        if (::rename(earlier.c_str(), older.c_str()) == 0)
            return;
        AddRunWarning(earlier + ": the files of an older run there could not be removed (" +
                      std::strerror(errno) + "); the files of the run before join them");
    }
    ::mkdir(older.c_str(), 0777);
}

// The earlier run's files named into "earlier/", each still in the result folder, and
// its manifest with them when any is named and the staged manifest has not taken its
// place yet; "earlier/" then holds the run before only. Failures are warnings: the file
// stays where it is.
int MoveEarlierFiles(const std::vector<std::string> &names, bool manifestStillEarlier) {
    const std::string results = PublishedResultsDir();
    const std::string earlier = results + EarlierResultsFolder;
    std::vector<std::string> present;
    for (const std::string &name : names)
        if (Exists(results + name)) // else moved before the publication was cut short
            present.push_back(name);
    if (!names.empty())
        RetireOlderEarlierFiles(manifestStillEarlier);
    if (!present.empty())
        ::mkdir(earlier.c_str(), 0777);
    const auto failed = RenameAll(present, results, earlier + "/");
    for (const auto &[name, reason] : failed) {
        AddRunWarning(results + name + ": an earlier run's file that could not be moved into " +
                      earlier + "/ (" + reason + ")");
        NoteNotMoved(results + name, reason);
    }
    const int moved = static_cast<int>(present.size() - failed.size());
    // The manifest that describes the files moved goes with them.
    if (!names.empty() && manifestStillEarlier && Exists(results + RunManifestName)) {
        CutHere();
        ::mkdir(earlier.c_str(), 0777);
        if (::rename((results + RunManifestName).c_str(),
                     (earlier + "/" + RunManifestName).c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            AddRunWarning(results + RunManifestName +
                          ": the earlier run's manifest could not be moved into " + earlier +
                          "/ (" + reason + ")");
            NoteNotMoved(results + RunManifestName, reason);
        }
    }
    return moved;
}

// Every step after the journal, each of which can be done again after a kill: the earlier
// files aside, the staged files into the result folder (each rename replaces the file of
// its name, a link there included, never its target), the manifest last, then the
// journal and the staging folder removed. A staged file that cannot take its place is
// passed to failed and removed. Returns the number of staged files published.
long long FinishPublication(const std::vector<std::string> &earlier,
                            void (*failed)(const std::string &path, const std::string &reason)) {
    const std::string results = PublishedResultsDir();
    const std::string staging = StagingDir();
    Moved = MoveEarlierFiles(earlier, Exists(staging + RunManifestName));
    std::vector<std::string> staged;
    if (DIR *folder = ::opendir(staging.c_str()); folder != nullptr) {
        while (const dirent *entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != PublicationJournalName &&
                name != RunManifestName && name != OlderEarlierName)
                staged.push_back(name);
        }
        ::closedir(folder);
    }
    // The manifest takes its place only after every other file has taken its own.
    std::vector<std::pair<std::string, std::string>> failures = RenameAll(staged, staging, results);
    if (Exists(staging + RunManifestName)) {
        staged.push_back(RunManifestName);
        const auto manifest = RenameAll({RunManifestName}, staging, results);
        failures.insert(failures.end(), manifest.begin(), manifest.end());
    }
    for (const auto &[name, reason] : failures) {
        WrittenResults.Forget(results + name);
        failed(results + name, reason);
        std::error_code ignored;
        std::filesystem::remove_all(staging + name, ignored);
    }
    const auto published = static_cast<long long>(staged.size() - failures.size());
    if (Exists(OlderEarlierDir())) {
        CutHere();
        std::error_code error;
        std::filesystem::remove_all(OlderEarlierDir(), error);
    }
    CutHere();
    ::unlink((staging + PublicationJournalName).c_str());
    CutHere();
    ::rmdir(staging.c_str());
    return published;
}

void RecordFailure(const std::string &path, const std::string &) { WriteFailures.Record(path); }

void WarnOfFailure(const std::string &path, const std::string &reason) {
    AddRunWarning(path + ": a file of the interrupted run that could not take its place (" +
                  reason + ")");
}

} // namespace

void RecoverInterruptedRun() {
    NotMoved = 0;
    FirstNotMoved.clear();
    const std::string staging = StagingDir();
    const std::string folder = staging.substr(0, staging.size() - 1);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return;
    std::vector<std::string> earlier;
    if (S_ISDIR(info.st_mode) && ReadJournal(staging + PublicationJournalName, earlier)) {
        const long long published = FinishPublication(earlier, WarnOfFailure);
        AddRunWarning(folder + ": the previous run was interrupted while it published its " +
                      "result files; its publication was finished now (" +
                      std::to_string(published) + " files)");
        return;
    }
    // A link or any other file there is removed itself, never what it leads to.
    std::error_code error;
    const bool empty = S_ISDIR(info.st_mode) && std::filesystem::is_empty(folder, error);
    std::filesystem::remove_all(folder, error);
    if (empty && !error) {
        // Stopped before its first file, or after its publication but for this folder.
        AddRunWarning(folder + ": the empty staging folder of an interrupted run was removed");
        return;
    }
    AddRunWarning(folder + ": the files of a run that was interrupted before it finished " +
                  (error ? "could not all be removed (" + error.message() + ")"
                         : std::string("were removed")) +
                  "; the result folder holds the run before it");
}

bool StartStagingResults() {
    Moved = 0;
    const std::string staging = StagingDir();
    if (::mkdir(staging.substr(0, staging.size() - 1).c_str(), 0777) != 0)
        return false;
    ResultsStaged = true;
    return true;
}

void WithholdStagedResults() {
    Withheld = true;
    const std::string staging = StagingDir();
    const std::string folder = staging.substr(0, staging.size() - 1);
    ResultsStaged = false;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    AddRunWarning(
        "the run's files could not all be written, so they were not published" +
        std::string(error ? " (" + folder + " could not be removed: " + error.message() + ")"
                          : "") +
        "; " + PublishedResultsDir() + " holds the run before it, as it was");
}

bool PublishStagedResults() {
    Withheld = false;
    NotMoved = 0;
    FirstNotMoved.clear();
    if (!ResultsStaged)
        return WriteResultsManifest();
    // The manifest describes the staged files by their places in the result folder.
    const bool manifest = WriteResultsManifest();
    // A run whose files, or whose manifest, could not all be written (a full disk) is never
    // published over the run before.
    if (WriteFailures.Count > 0) {
        WithholdStagedResults();
        return false;
    }
    const std::vector<std::string> &earlier = EarlierResultNames();
    WholeFile journal(StagingDir() + PublicationJournalName, WholeFile::Durability::Synced);
    journal.Write(JournalText(earlier));
    const std::size_t warningsBefore = RunWarnings().size();
    // A journal that cannot be written (a full disk) leaves the run's files to be
    // published without it, as a run that writes into the result folder directly would
    // leave them: only a kill in the next moments could then cut the publication short.
    if (!journal.Commit())
        AddRunWarning(journal.Error() + "; the run's files were published without it");
    ResultsStaged = false;
    RenamesBeforeCut = CutPublicationAfter;
    CutPublicationAfter = 0;
    CutHere();
    FinishPublication(earlier, RecordFailure);
    // A move that failed, or the journal, is a warning of the run, which its manifest holds
    // too.
    if (RunWarnings().size() != warningsBefore)
        return WriteResultsManifest() && manifest;
    return manifest;
}

long CutPublicationAfter = 0;

void SetAsideEarlierResults() {
    NotMoved = 0;
    FirstNotMoved.clear();
    Moved = MoveEarlierFiles(EarlierResultNames(), true);
}

int EarlierFilesNotMoved() { return NotMoved; }

bool RunWithheld() { return Withheld; }

const std::string &FirstEarlierFileNotMoved() { return FirstNotMoved; }

int MovedToEarlier() { return Moved; }

} // namespace navorel
