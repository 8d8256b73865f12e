#include "publish/ResultsPublication.h"

#include "io/ResultFiles.h"
#include "io/WholeFile.h"
#include "publish/ResultsManifest.h"
#include "state/RunRecords.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <string_view>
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

// The journal of a staging folder as it was read.
struct Journal {
    bool Found = false;             // a file stands at the journal's name
    std::vector<std::string> Names; // the earlier run's files to set aside
    std::string Problem;            // why a file found is no journal to follow; "" when it is
};

// A name as a message shows it: its bytes outside printable ASCII as '?', a long one cut.
std::string ShownName(const std::string &name) {
    constexpr std::size_t Shown = 80;
    std::string text;
    for (const char c : name.substr(0, Shown))
        text += c >= ' ' && c <= '~' ? c : '?';
    return name.size() > Shown ? text + "..." : text;
}

// What is wrong with a name that the journal gives for a file to set aside; "" when it is
// a plain file name of the result folder, which the publication never keeps for itself.
// The earlier run's own manifest goes with its files on its own, never by the journal.
std::string JournalNameProblem(const std::string &name) {
    if (!PlainFileName(name) || name.size() > NAME_MAX)
        return "names \"" + ShownName(name) + "\", which is not a file of the result folder";
    for (const char *own : {RunManifestName, ResultsStagingName, EarlierResultsFolder})
        if (name == own)
            return "names \"" + name + "\", which the result folder keeps for itself";
    return std::string();
}

// Reads and checks the journal at path, its whole content bounded by MaxJournalBytes: the
// header, the count line (digits that fit a count) and as many names as it gives, each
// ending in a NUL byte, the last at the file's end. Never throws: a journal that cannot be
// read or checked has its Problem.
Journal ReadJournal(const std::string &path) noexcept {
    Journal journal;
    try {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            const int reason = errno;
            journal.Found = reason != ENOENT;
            journal.Problem = reason == ELOOP ? "a link, not a journal" : std::strerror(reason);
            return journal;
        }
        journal.Found = true;
        // Closed however the reading ends, out of memory included.
        const struct Closed {
            int fd;
            ~Closed() { ::close(fd); }
        } closed{fd};
        struct stat info {};
        std::string text;
        if (::fstat(fd, &info) != 0)
            journal.Problem = std::strerror(errno);
        else if (!S_ISREG(info.st_mode))
            journal.Problem = "not a regular file";
        else if (info.st_size > MaxJournalBytes)
            journal.Problem = std::to_string(info.st_size) + " bytes, more than any journal holds";
        else {
            text.resize(static_cast<std::size_t>(info.st_size));
            std::size_t got = 0;
            while (journal.Problem.empty() && got < text.size()) {
                const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    journal.Problem = std::strerror(errno);
                else if (n == 0)
                    journal.Problem = "shorter than its size";
                else
                    got += static_cast<std::size_t>(n);
            }
        }
        if (!journal.Problem.empty())
            return journal;
        const std::size_t header = std::strlen(JournalHeader);
        if (text.compare(0, header, JournalHeader) != 0) {
            journal.Problem = "no journal of a publication (its first line)";
            return journal;
        }
        // A count of names has at most as many digits as the largest count; the line is
        // looked for only that far.
        constexpr std::size_t MaxCountDigits = std::numeric_limits<std::size_t>::digits10;
        const std::size_t countLength =
            std::string_view(text).substr(header, MaxCountDigits + 1).find('\n');
        const std::size_t countEnd =
            countLength == std::string_view::npos ? std::string::npos : header + countLength;
        std::size_t count = 0;
        if (countEnd == std::string::npos || countEnd == header ||
            std::from_chars(text.data() + header, text.data() + countEnd, count).ptr !=
                text.data() + countEnd) {
            journal.Problem = "its second line is no count of names";
            return journal;
        }
        // Each name takes at least two bytes, so a count beyond them is refused before any
        // name is kept.
        if (count > (text.size() - countEnd - 1) / 2) {
            journal.Problem =
                "its count of names, " + std::to_string(count) + ", is more than the file holds";
            return journal;
        }
        journal.Names.reserve(count);
        std::size_t at = countEnd + 1;
        while (at < text.size() && journal.Names.size() < count) {
            const std::size_t end = text.find('\0', at);
            if (end == std::string::npos)
                break;
            journal.Names.push_back(text.substr(at, end - at));
            if (const std::string problem = JournalNameProblem(journal.Names.back());
                !problem.empty()) {
                journal.Problem = problem;
                return journal;
            }
            at = end + 1;
        }
        if (journal.Names.size() != count || at != text.size())
            journal.Problem = "its count of names, " + std::to_string(count) +
                              ", is not the number of names it holds";
    } catch (const std::exception &e) {
        journal.Problem = e.what();
    }
    return journal;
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

// Makes the result folder's folder for the earlier runs' files. A link at its name is
// replaced by the folder, never followed, so that the earlier files stay in the result
// folder whatever the link leads to; the link's target is left as it is.
bool IsLink(const std::string &path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void WarnOfEarlierLink(const std::string &earlier) {
    AddRunWarning(earlier + ": a link, replaced by a folder for the earlier run's files; what it "
                            "led to was left as it was");
}

void MakeEarlierFolder(const std::string &earlier) {
    if (IsLink(earlier) && ::unlink(earlier.c_str()) == 0)
        WarnOfEarlierLink(earlier);
    ::mkdir(earlier.c_str(), 0777);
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
    // A link at "earlier" goes aside (or is removed) as a link: what it leads to is never
    // looked into.
    if (IsLink(earlier))
        WarnOfEarlierLink(earlier);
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
        MakeEarlierFolder(earlier);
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
        MakeEarlierFolder(earlier);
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

// A warning too, so that the manifest, written again, says why the file is not listed.
void RecordFailure(const std::string &path, const std::string &reason) {
    WriteFailures.Record(path);
    AddRunWarning(path + ": a file of the run that could not take its place (" + reason + ")");
}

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
    if (S_ISDIR(info.st_mode)) {
        const Journal journal = ReadJournal(staging + PublicationJournalName);
        if (journal.Found && journal.Problem.empty()) {
            const long long published = FinishPublication(journal.Names, WarnOfFailure);
            AddRunWarning(folder + ": the previous run was interrupted while it published its " +
                          "result files; its publication was finished now (" +
                          std::to_string(published) + " files)");
            return;
        }
        // A journal that cannot be followed moves nothing: the staging folder is taken for
        // that of a run that stopped before its files were complete.
        if (journal.Found)
            AddRunWarning(staging + PublicationJournalName + ": " + journal.Problem +
                          "; the journal was not followed and no file was moved by it");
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
