#include "io/TrialFiles.h"

#include "geo/Courses.h"
#include "geo/UTMLaLo.h"
#include "io/NumberWriter.h"
#include "io/ResultFileNames.h"
#include "io/ResultFiles.h"
#include "io/TextReader.h"
#include "state/RunRecords.h"
#include "state/Variables_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {

namespace {

// One number of a record and the cell it is read into. Times, degrees and minutes are read
// as doubles; headings and grid positions as extended, so that each keeps the value its
// decimal text gives at the cell's own precision.
struct Cell {
    double *real = nullptr;
    Extended *wide = nullptr;
};

// The columns of one file of a trial, in file order.
struct FileColumns {
    Cell cells[5];
    int count = 0;

    void Add(double &cell) { cells[count++].real = &cell; }
    void Add(Extended &cell) { cells[count++].wide = &cell; }
};

struct TrialColumns {
    FileColumns starboard; // the single file with a compass
    FileColumns port;      // read with headings from two positions only
};

TrialColumns ColumnsOf(bool compass, bool latLon, TCurrentTrack &t) {
    TrialColumns c;
    FileColumns &s = c.starboard;
    FileColumns &p = c.port;
    s.Add(t.Time);
    if (compass) {
        s.Add(t.Heading);
        if (latLon) {
            // Decimal degrees stay in the degree cells.
            s.Add(t.StarboardLatDeg);
            s.Add(t.StarboardLonDeg);
        } else {
            s.Add(t.Easting);
            s.Add(t.Northing);
        }
        return c;
    }
    p.Add(t.PortTime);
    if (latLon) {
        s.Add(t.StarboardLatDeg);
        s.Add(t.StarboardLatMin);
        s.Add(t.StarboardLonDeg);
        s.Add(t.StarboardLonMin);
        p.Add(t.PortLatDeg);
        p.Add(t.PortLatMin);
        p.Add(t.PortLonDeg);
        p.Add(t.PortLonMin);
    } else {
        s.Add(t.Easting);
        s.Add(t.Northing);
        p.Add(t.PortEasting);
        p.Add(t.PortNorthing);
    }
    return c;
}

// Reads the next record of one file into its cells. The numbers are read across line
// ends; the rest of the line of the last one is skipped. A record with a number that is
// not valid is passed over and the reading starts again on the next line, so title lines
// and lines written with a decimal comma are lost as a whole. Returns false when the end
// of the file cut the record short.
bool ReadFileRecord(TextReader &file, const FileColumns &columns) {
    for (;;) {
        file.TakeReadError();
        bool fromTokens = true;
        for (int i = 0; i < columns.count; ++i) {
            const Cell &cell = columns.cells[i];
            if (cell.wide != nullptr)
                *cell.wide = file.ReadExtended();
            else
                *cell.real = file.ReadDouble();
            fromTokens = fromTokens && file.LastNumberFromToken();
        }
        file.SkipLine();
        const bool error = file.TakeReadError();
        if (!fromTokens)
            return false;
        if (!error)
            return true;
    }
}

// The data lines of a file's text: those that begin with a number, and how many of them
// hold fewer numbers than a record of the layout reads.
TrialLines ScanLines(const std::string &data, int numbers) {
    TrialLines lines;
    lines.Numbers = numbers;
    long line = 0;
    for (std::size_t pos = 0; pos < data.size();) {
        ++line;
        const std::size_t lf = data.find('\n', pos);
        const std::size_t end = lf == std::string::npos ? data.size() : lf;
        const int found = LeadingNumbers(std::string_view(data).substr(pos, end - pos), numbers);
        if (found > 0) {
            ++lines.DataLines;
            if (found < numbers) {
                if (lines.ShortLines++ == 0)
                    lines.FirstShortLine = line;
            } else {
                ++lines.FullLines;
            }
        }
        pos = end + 1;
    }
    return lines;
}

// Positions and heading of the record from the numbers read.
void FormTrackRecord(bool compass, bool latLon, TCurrentTrack &t) {
    std::uint8_t zone = 0;
    char letter = 0;
    if (compass) {
        if (latLon) {
            LatLonToUTM(WGS84, t.StarboardLatDeg, t.StarboardLonDeg, t.Northing, t.Easting, zone,
                        letter);
            NoteConvertedPosition(t.StarboardLatDeg, t.StarboardLonDeg);
        }
        return;
    }
    if (!latLon) {
        t.Heading = HeadingFromGrid(t.Northing, t.Easting, t.PortNorthing, t.PortEasting);
        return;
    }
    t.Heading = HeadingFromLatLon(t.StarboardLatDeg, t.StarboardLatMin, t.StarboardLonDeg,
                                  t.StarboardLonMin, t.PortLatDeg, t.PortLatMin, t.PortLonDeg,
                                  t.PortLonMin);
    // The minutes are added as they stand, whatever the sign of the degrees.
    const Extended latitude = static_cast<Extended>(t.StarboardLatDeg) + t.StarboardLatMin / 60.0L;
    const Extended longitude = static_cast<Extended>(t.StarboardLonDeg) + t.StarboardLonMin / 60.0L;
    LatLonToUTM(WGS84, latitude, longitude, t.Northing, t.Easting, zone, letter);
    NoteConvertedPosition(latitude, longitude);
}

std::string NumberText(const char *what, Extended value, const char *unit) {
    char text[80];
    std::snprintf(text, sizeof text, "%s %.10Lg%s", what, value, unit);
    return text;
}

// What of a record's time and grid position no clock or grid of the run holds: "" when
// they lie within the bounds. A NaN lies within no bound.
std::string BeyondBoundsOf(double time, const Extended *easting, const Extended *northing) {
    if (!(std::fabs(time) <= MaxTrialSeconds))
        return NumberText("time", time, " s");
    if (easting != nullptr && !(std::fabs(*easting) <= MaxGridMetres))
        return NumberText("easting", *easting, " m");
    if (northing != nullptr && !(std::fabs(*northing) <= MaxGridMetres))
        return NumberText("northing", *northing, " m");
    return std::string();
}

void NoteBeyondBounds(TrialScan &scan, long line, bool port, std::string what) {
    if (what.empty() || scan.BeyondBounds++ > 0)
        return;
    scan.FirstBeyondBoundsLine = line;
    scan.BeyondBoundsInPortFile = port;
    scan.BeyondBoundsWhat = std::move(what);
}

bool SameFile(const std::string &a, const std::string &b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The trial being read; its layout is fixed when it is opened.
struct OpenTrialFiles {
    TextReader starboard;
    TextReader port;
    bool compass = true;
    bool latLon = false;
    std::string trialPath;
    std::string trackPath;
};

OpenTrialFiles Current;

} // namespace

std::string PortFileName(const std::string &starboardPath) {
    std::string port = starboardPath;
    const auto slash = port.rfind('/');
    for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < port.size(); ++i)
        if (port[i] == 'S' || port[i] == 's')
            port[i] = 'P';
    return port;
}

std::string TrackFileName(const std::string &trialPath) {
    std::string name = NamePart(trialPath);
    if (!State.RunOptions.HeadingFromCompass) {
        const auto s = name.find('S');
        if (s != std::string::npos)
            name.erase(s, 1);
    }
    return ResultsDir() + name;
}

void OpenTrial(const std::string &trialPath) {
    CloseTrial();
    Current.compass = State.RunOptions.HeadingFromCompass;
    Current.latLon = State.RunOptions.LatLonInput;
    Current.starboard.Open(trialPath);
    if (!Current.compass)
        Current.port.Open(PortFileName(trialPath));
    Current.trialPath = trialPath;
    Current.trackPath = TrackFileName(trialPath);
}

bool EndOfTrial() { return Current.starboard.AtEnd(); }

bool ReadTrackRecord() {
    TCurrentTrack &track = State.CurrentTrack;
    const TrialColumns columns = ColumnsOf(Current.compass, Current.latLon, track);
    if (!ReadFileRecord(Current.starboard, columns.starboard))
        return false;
    // The port record is the port file's next readable record, whatever its time.
    if (!Current.compass && !ReadFileRecord(Current.port, columns.port))
        return false;
    FormTrackRecord(Current.compass, Current.latLon, track);
    return true;
}

void AppendTrackLineText(std::string &out, const TTrackRecord &record) {
    AppendFixed(out, record.Time, 0);
    out += ' ';
    AppendFixed(out, record.Heading, 3);
    out += ' ';
    AppendFixed(out, record.Easting, 3);
    out += ' ';
    AppendFixed(out, record.Northing, 3);
    out += LineEnd;
}

void AppendTrackLine(const std::string &trialPath) {
    static std::string line; // keeps its capacity from line to line
    line.clear();
    AppendTrackLineText(line, State.CurrentTrack);
    if (trialPath == Current.trialPath)
        AppendResultFile(Current.trackPath, line);
    else
        AppendResultFile(TrackFileName(trialPath), line);
}

void CloseTrial() {
    Current.starboard.Close();
    Current.port.Close();
}

std::vector<std::string> TrackFileNames() {
    std::vector<std::string> files;
    const std::size_t trials = std::min<std::size_t>(State.TrialCount, MaxTrialNames);
    for (std::size_t p = 1; p <= trials; ++p)
        files.push_back(TrackFileName(State.TrialList[p]));
    return files;
}

void WriteTrialList() {
    std::string list = NamePart(State.ShipFile);
    list += LineEnd;
    AppendInteger(list, State.TrialCount);
    list += LineEnd;
    for (std::size_t i = 1; i <= State.TrialCount; ++i) {
        AppendInteger(list, static_cast<long long>(i));
        list += ' ';
        list += NamePart(State.TrialList[i]);
        list += LineEnd;
    }
    CreateResultFile(ResultsDir() + TrialListFileName, list);

    const std::string header = std::string(TrackFileHeader) + LineEnd;
    for (std::size_t i = 1; i <= State.TrialCount; ++i)
        CreateResultFile(TrackFileName(State.TrialList[i]), header);

    // The file dialogs may have moved the current directory; a BaseDir that has gone away
    // meanwhile leaves it where it is.
    if (::chdir(State.BaseDir.c_str()) != 0)
        return;
}

TrialScan ScanTrial(const std::string &trialPath, PositionTest reaches, const void *context) {
    TrialScan scan;
    const bool compass = State.RunOptions.HeadingFromCompass;
    const bool latLon = State.RunOptions.LatLonInput;
    TCurrentTrack scratch{};
    const TrialColumns columns = ColumnsOf(compass, latLon, scratch);

    TextReader trial;
    scan.Opened = trial.Open(trialPath);
    scan.Lines = ScanLines(trial.Data(), columns.starboard.count);
    bool first = true;
    double previousTime = 0;
    while (ReadFileRecord(trial, columns.starboard)) {
        ++scan.Records;
        const long line = trial.Line() - 1;
        double x = 0, y = 0;
        Extended easting = 0, northing = 0;
        bool grid = !latLon;
        if (latLon) {
            const Extended lat = compass
                                     ? static_cast<Extended>(scratch.StarboardLatDeg)
                                     : scratch.StarboardLatDeg + scratch.StarboardLatMin / 60.0L;
            const Extended lon = compass
                                     ? static_cast<Extended>(scratch.StarboardLonDeg)
                                     : scratch.StarboardLonDeg + scratch.StarboardLonMin / 60.0L;
            x = static_cast<double>(lat);
            y = static_cast<double>(lon);
            if (!(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180)) {
                if (scan.OutOfRange++ == 0) {
                    scan.FirstOutOfRangeLine = line;
                    scan.OutOfRangeLat = x;
                    scan.OutOfRangeLon = y;
                }
            } else {
                if (!(lat >= -80 && lat <= 84) && scan.OutsideUtmBand++ == 0)
                    scan.FirstOutsideUtmLine = line;
                std::uint8_t zone = 0;
                char letter = 0;
                LatLonToUTM(WGS84, lat, lon, northing, easting, zone, letter);
                grid = true;
            }
        } else {
            easting = scratch.Easting;
            northing = scratch.Northing;
            x = static_cast<double>(easting);
            y = static_cast<double>(northing);
        }
        NoteBeyondBounds(scan, line, false,
                         BeyondBoundsOf(scratch.Time, latLon ? nullptr : &scratch.Easting,
                                        latLon ? nullptr : &scratch.Northing));
        if (first) {
            scan.FirstX = x;
            scan.FirstY = y;
            scan.FirstTime = scratch.Time;
        } else if (!(scratch.Time > previousTime) && scan.TimeSteps++ == 0) {
            scan.FirstTimeStepLine = line;
        }
        previousTime = scratch.Time;
        scan.LastTime = scratch.Time;
        first = false;
        if (grid) {
            const double e = static_cast<double>(easting), n = static_cast<double>(northing);
            if (!scan.GridKnown) {
                scan.MinEasting = scan.MaxEasting = e;
                scan.MinNorthing = scan.MaxNorthing = n;
            }
            scan.GridKnown = true;
            scan.MinEasting = std::min(scan.MinEasting, e);
            scan.MaxEasting = std::max(scan.MaxEasting, e);
            scan.MinNorthing = std::min(scan.MinNorthing, n);
            scan.MaxNorthing = std::max(scan.MaxNorthing, n);
            if (!scan.ReachesStation && reaches != nullptr && reaches(easting, northing, context))
                scan.ReachesStation = true;
        }
    }
    const std::string trackPath = TrackFileName(trialPath);
    scan.TrackIsTrialFile = SameFile(trialPath, trackPath);
    if (!compass) {
        const std::string portPath = PortFileName(trialPath);
        TextReader port;
        scan.PortOpened = port.Open(portPath);
        scan.PortLines = ScanLines(port.Data(), columns.port.count);
        // The port records that the run pairs with the trial's records.
        while (ReadFileRecord(port, columns.port)) {
            if (++scan.PortRecords > scan.Records)
                continue;
            const long line = port.Line() - 1;
            if (!latLon) {
                NoteBeyondBounds(scan, line, true,
                                 BeyondBoundsOf(0, &scratch.PortEasting, &scratch.PortNorthing));
                continue;
            }
            const Extended lat = scratch.PortLatDeg + scratch.PortLatMin / 60.0L;
            const Extended lon = scratch.PortLonDeg + scratch.PortLonMin / 60.0L;
            if (!(std::fabs(lat) <= 90))
                NoteBeyondBounds(scan, line, true, NumberText("latitude", lat, "°"));
            else if (!(std::fabs(lon) <= 180))
                NoteBeyondBounds(scan, line, true, NumberText("longitude", lon, "°"));
        }
        scan.TrackIsPortFile = SameFile(portPath, trackPath);
    }
    return scan;
}

} // namespace navorel
