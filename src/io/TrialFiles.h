#pragma once
// Trial files (one passage each, in four layouts), the trial list "nazwy.txt" and the
// per-trial track files in Results.

#include <string>
#include <vector>

namespace navorel {

struct TTrackRecord;

inline constexpr const char *TrackFileHeader = "Time[s] Hdg[deg] E[m] N[m]";

// Starboard path to port path: every letter S or s of the name becomes P.
std::string PortFileName(const std::string &starboardPath);

// Trial path to its track file path in ResultsDir(); with headings from two positions the
// first upper-case S of the name is deleted.
std::string TrackFileName(const std::string &trialPath);
// The track files of the run's trials, passage 1 first.
std::vector<std::string> TrackFileNames();

// Opens trial path (and its port file with two positions) for reading.
void OpenTrial(const std::string &trialPath);
// True when the starboard or single file has no character left.
bool EndOfTrial();
// Reads the next record into State.CurrentTrack. Returns false when the end of the file
// cut the record short: the passage ends there and the record does not count.
bool ReadTrackRecord();
// Appends State.CurrentTrack as one line to the trial's track file.
void AppendTrackLine(const std::string &trialPath);
// The text of a record's track line, appended to out: time, heading, easting and northing,
// with 0, 3, 3 and 3 decimals, and the line end.
void AppendTrackLineText(std::string &out, const TTrackRecord &record);
void CloseTrial();

// Writes "nazwy.txt" and creates every track file with its header line.
void WriteTrialList();

// What a trial file holds under the reading rules, found without writing anything: for
// the input checks before the run writes its first file.
struct TrialScan {
    bool Opened = false;           // the trial (starboard) file could be opened
    bool PortOpened = true;        // with two positions: the port file could be opened
    long long Records = 0;         // records of the trial (starboard) file
    long long PortRecords = 0;     // records of the port file (two positions)
    bool TrackIsTrialFile = false; // the track file path is the trial file's own path
    bool TrackIsPortFile = false;  // with two positions: it is the port file's path
};
TrialScan ScanTrial(const std::string &trialPath);

} // namespace navorel
