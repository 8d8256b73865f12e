/*
 * Keeps what a run notes as it goes and what is asked about it afterwards. File names go through
 * PublishedResultPath before they are stored or looked up, so a staged file and its published
 * place are one entry. KeepCompletedRun copies the position record and an option into a file-local
 * object, so it has to come after the last position is noted and before ResetRunRecords.
 */
#include "state/RunRecords.h"

#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"

#include <utility>

namespace navorel {

WriteFailureLog WriteFailures;
WrittenResultLog WrittenResults;
ConvertedPositionsRecord ConvertedPositions{};
ConvergenceRangeRecord ConvergenceRange;

namespace {
CompletedRunRecord Completed;
} // namespace

void WriteFailureLog::Record(const std::string &written) {
    // A file that failed in the staging folder is named by its place in the result folder.
    const std::string path = PublishedResultPath(written);
    const std::lock_guard<std::mutex> lock(mutex_);
    // The set decides whether the file is new: two failed writes of one file insert it once and
    // leave Count at 1.
    if (!files_.insert(path).second)
        return;
    if (Count == 0)
        FirstFile = path;
    ++Count;
}

void WriteFailureLog::Clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    Count = 0;
    FirstFile.clear();
    files_.clear();
}

void WrittenResultLog::Record(const std::string &path) {
    const std::string published = PublishedResultPath(path);
    const std::lock_guard<std::mutex> lock(mutex_);
    files_.insert(published);
}

void WrittenResultLog::Forget(const std::string &path) {
    const std::string published = PublishedResultPath(path);
    const std::lock_guard<std::mutex> lock(mutex_);
    files_.erase(published);
}

// Either form of the path finds the entry, but only while ResultsFolder and BaseDir stay as they
// were when it was recorded.
bool WrittenResultLog::Holds(const std::string &path) const {
    const std::string published = PublishedResultPath(path);
    const std::lock_guard<std::mutex> lock(mutex_);
    return files_.count(published) != 0;
}

void WrittenResultLog::Clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_.clear();
}

void ForgetConvertedPositions() { ConvertedPositions = ConvertedPositionsRecord{}; }

void NoteConvertedPosition(Extended latitudeDeg, Extended longitudeDeg) {
    ConvertedPositionsRecord &c = ConvertedPositions;
    // The first position sets both ends of each range; compared with the zeroed record instead, a
    // lone latitude of 52 would give 0 to 52. No lock is taken, so calls must not overlap.
    if (c.Count++ == 0) {
        c.MinLatitude = c.MaxLatitude = latitudeDeg;
        c.MinLongitude = c.MaxLongitude = longitudeDeg;
        return;
    }
    if (latitudeDeg < c.MinLatitude)
        c.MinLatitude = latitudeDeg;
    if (latitudeDeg > c.MaxLatitude)
        c.MaxLatitude = latitudeDeg;
    if (longitudeDeg < c.MinLongitude)
        c.MinLongitude = longitudeDeg;
    if (longitudeDeg > c.MaxLongitude)
        c.MaxLongitude = longitudeDeg;
}

void ResetConvergenceRange() { ConvergenceRange = ConvergenceRangeRecord{}; }

const CompletedRunRecord &CompletedRun() { return Completed; }

void KeepCompletedRun(std::vector<std::string> trackFiles) {
    // Starting from a fresh record leaves nothing of an earlier run in it.
    Completed = CompletedRunRecord{};
    Completed.Completed = true;
    const ConvertedPositionsRecord &c = ConvertedPositions;
    Completed.ConvertedPositions = c.Count;
    Completed.MinLatitude = c.MinLatitude;
    Completed.MaxLatitude = c.MaxLatitude;
    Completed.MinLongitude = c.MinLongitude;
    Completed.MaxLongitude = c.MaxLongitude;
    Completed.TrackFiles = std::move(trackFiles);
    Completed.Clearances = ExtraOptions.Clearances;
}

void ForgetCompletedRun() { Completed = CompletedRunRecord{}; }

void ResetRunRecords() {
    WriteFailures.Clear();
    WrittenResults.Clear();
    ForgetConvertedPositions();
    ResetConvergenceRange();
    ForgetCompletedRun();
}

} // namespace navorel
