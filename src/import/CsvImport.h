#pragma once
// Simulator exports as delimited text (CSV and the like) read into trial records.
//
// The columns are chosen by header name or by number (from 1) for the keys
//   time, heading, east, north          a compass and grid positions
//   time, heading, lat, lon             a compass and geographic positions
//   time, east, north, port-east, port-north      two antennas in the grid
//   time, lat, lon, port-lat, port-lon            two antennas, geographic
// (east/north and lat/lon are the reference point: the starboard antenna with two).
// The delimiter (tab, semicolon, bar, comma or runs of blanks) is found from the first
// lines unless given, fields may be quoted ("a ""b"""), the decimal mark is a point or a
// comma, times are seconds or ISO 8601 date and time (then seconds from the first row),
// angles are degrees or radians, headings compass bearings or mathematical angles
// (counter-clockwise from east), grid positions metres in UTM or in a local grid whose
// origin lies at a given UTM point.
//
// A row that cannot be read is passed over and named with its line and column; a file
// without any usable row, or with more rows than a trial can hold, is refused. Reading
// writes nothing.

#include "import/TrialWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace navorel {

struct CsvOptions {
    // Key and the column's header name or number, in the order given.
    std::vector<std::pair<std::string, std::string>> Columns;
    char Delimiter = 0; // 0: found from the file; ' ': runs of blanks and tabs
    enum class Decimal { Auto, Point, Comma } DecimalMark = Decimal::Auto;
    enum class Time { Auto, Seconds, Iso } TimeFormat = Time::Auto;
    enum class Header { Auto, Yes, No } HeaderLine = Header::Auto;
    bool Radians = false;                     // headings and geographic positions in radians
    bool MathAngles = false;                  // headings counter-clockwise from east
    Extended OriginEast = 0, OriginNorth = 0; // UTM point of the local grid's origin
};

// "time=Time,east=X,north=Y,heading=HDG" into options.Columns; false with a message when a
// key is unknown, repeated or has no column.
bool ParseColumnSpec(const std::string &spec, CsvOptions &options, std::string &error);

// The trial layout that the chosen keys make; false with a message for any other set.
bool LayoutOfColumns(const CsvOptions &options, TrialLayout &layout, std::string &error);

struct CsvTrial {
    TrialLayout Layout = TrialLayout::CompassUtm;
    std::vector<ImportedRecord> Records;
    // The rows passed over, and a message for each of the first MaxNamedRows of them.
    static constexpr long long MaxNamedRows = 1000;
    long long SkippedRows = 0;
    std::vector<std::string> Skipped;
    std::string Refusal;       // why the file cannot be a trial; empty when usable
    char Delimiter = 0;        // the delimiter used
    bool DecimalComma = false; // the decimal mark used
};

// Reads one export; messages name the file as given.
CsvTrial ReadCsvTrial(const std::string &path, const CsvOptions &options);

// The fields of one line of delimited text: with a delimiter character, fields may be
// quoted ("a ""b""") and are trimmed; with ' ', fields are separated by runs of blanks.
std::vector<std::string> SplitDelimitedFields(const std::string &line, char delimiter);
// The delimiter of the first lines (up to ten) of an export, as the csv command finds it;
// 0 when none splits them alike.
char DetectDelimiterOf(const std::vector<std::string> &lines);

// An ISO 8601 date and time ("2024-05-01T12:00:00.25Z", "2024-05-01 12:00:00+02:00",
// without a zone taken as UTC) as whole seconds since 1970 and nanoseconds.
bool ParseIsoDateTime(const std::string &text, long long &seconds, long &nanoseconds);

} // namespace navorel
