#pragma once
// What a run records beside the run state, for the run's end and for the plotter, the
// report and the GIS export afterwards: the result files that could not be written, the
// geographic positions converted to the grid, the meridian convergence met in turning
// headings, and the record of the completed run. All of them start afresh in one place,
// ResetRunRecords, at the start of every run, so that nothing of an earlier run is taken
// for this run's. The options of a run (ExtraOptions.h, the thread setting of Threads.h)
// are settings, not records: they stay as set.

#include "state/Numeric.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace navorel {

// Files that failed, each counted once however many of its writes failed. Record may be
// called from any thread of the run.
struct WriteFailureLog {
    int Count = 0;
    std::string FirstFile; // full path of the first file that failed
    void Record(const std::string &path);
    void Clear();

  private:
    std::mutex mutex_;
    std::set<std::string> files_;
};

// Failures of the run in progress.
extern WriteFailureLog WriteFailures;

// The result files that the run in progress made, each by its place in the result folder
// (a file made in the staging folder by the place it takes when published): what decides
// which files the run's manifest lists as the run's own, so that a file left there by an
// earlier run is never taken for one of this run's however recent its time. Record may be
// called from any thread of the run.
struct WrittenResultLog {
    void Record(const std::string &path);
    void Forget(const std::string &path);
    bool Holds(const std::string &path) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::set<std::string> files_;
};

// Files made by the run in progress (and the files saved after it into the result folder).
extern WrittenResultLog WrittenResults;

// The geographic trial positions that the trial reading has converted to the grid in this
// run: how many, and their extent in degrees. The grid values carry no zone, so this is
// what names the UTM zone of a geographic run's grid.
struct ConvertedPositionsRecord {
    long long Count;
    Extended MinLatitude, MaxLatitude;   // degrees north
    Extended MinLongitude, MaxLongitude; // degrees east
};
extern ConvertedPositionsRecord ConvertedPositions;
void ForgetConvertedPositions();
// Widens the extent by one converted position.
void NoteConvertedPosition(Extended latitudeDeg, Extended longitudeDeg);

// The meridian convergences met in turning true headings to grid headings.
struct ConvergenceRangeRecord {
    long long Records = 0; // headings turned
    Extended MinDeg = 0, MaxDeg = 0;
};
extern ConvergenceRangeRecord ConvergenceRange;
void ResetConvergenceRange();

// What an export needs to know of the last completed run beyond the run state. The run
// sequence takes it as the run completes, since the main window's option switches may
// change before the export (the track file names depend on the heading option); it is
// forgotten when the next run starts, since a run that ends early leaves the run state
// half renewed.
struct CompletedRunRecord {
    bool Completed = false;
    long long ConvertedPositions = 0; // geographic positions converted in the run
    Extended MinLatitude = 0, MaxLatitude = 0, MinLongitude = 0, MaxLongitude = 0;
    std::vector<std::string> TrackFiles; // passage 1 first
    bool Clearances = false;             // the run computed the clearances
};
const CompletedRunRecord &CompletedRun();
// Takes the record of a completed run; its track file names passage 1 first.
void KeepCompletedRun(std::vector<std::string> trackFiles);
void ForgetCompletedRun();

// Every record above afresh: called once, at the start of a run.
void ResetRunRecords();

} // namespace navorel
