#pragma once
// Trial files (one passage each, in four layouts), the trial list "nazwy.txt" and the
// per-trial track files in Results.

#include "state/Variables_graph.h"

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

// The bounds of the numbers of a record that the run's grid and clock can hold; a record
// beyond them is refused before the run writes anything. Grid positions are UTM eastings
// and northings in metres: within a zone eastings lie near 160 000 to 840 000 and
// northings from 0 to 10 000 000, somewhat beyond where a grid is carried past its zone's
// edge; 1e8 m, ten times the distance from the equator to the pole, holds every point of
// the Earth and any local grid with room, while a number far beyond it would overflow the
// figure's whole-metre grid labels and the areas' products. Times are seconds, from the
// trial's start or since 1970 (simulators write either): 1e10 s, some 317 years, holds both.
inline constexpr Extended MaxGridMetres = 1e8L;
inline constexpr double MaxTrialSeconds = 1e10;

// The data lines of one file of a trial: lines that begin with a number.
struct TrialLines {
    int Numbers = 0;          // the numbers of a record of the layout in this file
    long long DataLines = 0;  // lines that begin with a number
    long long ShortLines = 0; // of them, lines holding fewer numbers than Numbers
    long FirstShortLine = 0;  // the first such line (0: none)
    long long FullLines = 0;  // lines holding Numbers numbers or more
};

// What a trial file holds under the reading rules, found without writing anything: for
// the input checks before the run writes its first file.
struct TrialScan {
    bool Opened = false;           // the trial (starboard) file could be opened
    bool PortOpened = true;        // with two positions: the port file could be opened
    long long Records = 0;         // records of the trial (starboard) file
    long long PortRecords = 0;     // records of the port file (two positions)
    bool TrackIsTrialFile = false; // the track file path is the trial file's own path
    bool TrackIsPortFile = false;  // with two positions: it is the port file's path
    TrialLines Lines;              // of the trial (starboard) file
    TrialLines PortLines;          // of the port file (two positions)
    // The positions of the records as read (latitude and longitude in degrees, or easting
    // and northing), the first and the range; the grid positions of the records that have
    // one (every record with UTM, those within the geographic range with latitudes and
    // longitudes).
    double FirstX = 0, FirstY = 0;
    double FirstTime = 0, LastTime = 0;
    long long OutOfRange = 0;     // latitude beyond ±90° or longitude beyond ±180°
    long FirstOutOfRangeLine = 0; // its line
    double OutOfRangeLat = 0, OutOfRangeLon = 0;
    long long OutsideUtmBand = 0; // latitude outside -80° .. 84°
    long FirstOutsideUtmLine = 0;
    long long TimeSteps = 0; // records whose time is not after the previous one's
    long FirstTimeStepLine = 0;
    bool GridKnown = false; // at least one record has a grid position
    double MinEasting = 0, MaxEasting = 0, MinNorthing = 0, MaxNorthing = 0;
    bool ReachesStation = false; // a grid position satisfied the reach test
    // Records whose time or grid position lies beyond MaxTrialSeconds or MaxGridMetres (or,
    // with two positions in latitude and longitude, whose port antenna lies beyond ±90° or
    // ±180°); the first of them: its line, its file and what it holds ("easting 1e+300").
    long long BeyondBounds = 0;
    long FirstBeyondBoundsLine = 0;
    bool BeyondBoundsInPortFile = false;
    std::string BeyondBoundsWhat;
};

// The reach test of the input checks: whether a record at this grid position can reach a
// station of an axis. Called for every record with a grid position; may be empty.
using PositionTest = bool (*)(Extended easting, Extended northing, const void *context);

TrialScan ScanTrial(const std::string &trialPath, PositionTest reaches = nullptr,
                    const void *context = nullptr);

} // namespace navorel
