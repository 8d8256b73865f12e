/*
 * Reads a delimited text export into the records of one trial. ParseColumnSpec turns the user's
 * column choice into key and column pairs, and LayoutOfColumns maps the set of keys to a trial
 * layout. ReadCsvTrial then settles the delimiter, header, column positions and decimal mark from
 * the first lines, in that order because each step uses the ones before it, and converts the rows
 * one by one. A row that cannot be used is counted and passed over, while a problem with the whole
 * file or the choice sets Refusal and ends the reading.
 */
#include "import/CsvImport.h"

#include "io/InputFile.h"
#include "io/TextReader.h"
#include "io/TrialFiles.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <sstream>

namespace navorel {

namespace {

constexpr Extended RadToDeg = 57.295779513082320876798154814105170L;

// The keys of the column choice, and the field of a record each one fills.
enum Key {
    KeyTime,
    KeyHeading,
    KeyEast,
    KeyNorth,
    KeyLat,
    KeyLon,
    KeyPortEast,
    KeyPortNorth,
    KeyPortLat,
    KeyPortLon,
    KeyCount
};
// Indexed by Key, so the order must match the enumerators; a key added to one needs its name at
// the same place in the other.
constexpr std::array<const char *, KeyCount> KeyNames = {
    "time", "heading",   "east",       "north",    "lat",
    "lon",  "port-east", "port-north", "port-lat", "port-lon"};

// Gives -1 for an unknown name. ParseColumnSpec tests for that; the other callers index arrays
// with the result and rely on the keys having been checked.
int KeyIndex(const std::string &name) {
    for (int k = 0; k < KeyCount; ++k)
        if (name == KeyNames[static_cast<std::size_t>(k)])
            return k;
    return -1;
}

std::string Trim(const std::string &s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// An empty text is not a number here, and neither is "+3" or "3.0": such a column choice is looked
// up as a header name.
bool AllDigits(const std::string &s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Folds ASCII letters only, independent of the locale, so the bytes of a UTF-8 name pass through
// unchanged and accented letters must match in case.
std::string Lower(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The fields of a line: with a delimiter character, quoted fields may hold it and doubled
// quotes; with ' ', fields are separated by runs of blanks and tabs. Fields are trimmed.
std::vector<std::string> SplitFields(const std::string &line, char delimiter) {
    std::vector<std::string> fields;
    // Runs of blanks make no empty fields here, so an empty cell cannot be seen and shifts the
    // later ones left. Quotes have no meaning in this mode.
    if (delimiter == ' ') {
        std::string field;
        for (char c : line) {
            if (c == ' ' || c == '\t') {
                if (!field.empty())
                    fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        if (!field.empty())
            fields.push_back(field);
        return fields;
    }
    std::string field;
    bool quoted = false;
    bool wasQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes stands for one: "a""b" gives a"b. The second is
                // stepped over so that it does not close the field.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Delimiters and blanks inside quotes are kept as they stand. A quote never closed
                // takes the rest of the line, since a field cannot run on into the next line.
                field += c;
            }
        } else if (c == '"' && Trim(field).empty() && !wasQuoted) {
            // A quote opens a quoted field only when nothing but blanks came before it, and those
            // blanks are dropped; in 5"x it is an ordinary character.
            field.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == delimiter) {
            // Quoted text is not trimmed, so blanks the quotes protect survive; blanks after the
            // closing quote are dropped by the branch below.
            fields.push_back(wasQuoted ? field : Trim(field));
            field.clear();
            wasQuoted = false;
        } else if (!wasQuoted || (c != ' ' && c != '\t')) {
            field += c;
        }
    }
    // The last field has no delimiter after it. It is added even when empty, so "1;2;" has three
    // fields and an empty line has one.
    fields.push_back(wasQuoted ? field : Trim(field));
    return fields;
}

struct Line {
    long number; // from 1
    std::string text;
};

// Takes the first candidate that splits all of the sample lines into the same number of fields,
// more than one. The comma comes last because decimal commas can split a file evenly too: lines
// like "1,5;2,5" give two fields by semicolon and three by comma, and the semicolon must win.
char DetectDelimiter(const std::vector<Line> &lines) {
    const std::size_t sample = std::min<std::size_t>(lines.size(), 10);
    for (char candidate : {'\t', ';', '|', ','}) {
        std::size_t count = 0;
        bool consistent = sample > 0;
        for (std::size_t i = 0; i < sample && consistent; ++i) {
            const std::size_t n = SplitFields(lines[i].text, candidate).size();
            if (i == 0)
                count = n;
            consistent = n > 1 && n == count;
        }
        if (consistent)
            return candidate;
    }
    // Blanks are the last resort and are judged by the first line alone. 0 tells the caller that
    // no delimiter was found.
    return sample > 0 && SplitFields(lines[0].text, ' ').size() > 1 ? ' ' : 0;
}

std::string DelimiterName(char d) {
    switch (d) {
    case '\t':
        return "tab";
    case ' ':
        return "blanks";
    default:
        return std::string("'") + d + "'";
    }
}

// A field as a real of the cell's type, with a decimal comma taken as the point.
template <typename T> bool ParseField(const std::string &text, bool decimalComma, T &value) {
    std::string field = Trim(text);
    if (decimalComma) {
        // With a decimal comma, a point could only be a thousands mark, as in "1.234,5"; the field
        // is refused rather than misread.
        if (field.find('.') != std::string::npos)
            return false;
        std::replace(field.begin(), field.end(), ',', '.');
    }
    return ParseRealToken(field, value);
}

// Reads exactly count digits from position i and leaves i after them. On failure i stays at the
// character that did not fit, and value holds only the digits before it.
bool ParseDigits(const std::string &s, std::size_t &i, int count, int &value) {
    value = 0;
    for (int k = 0; k < count; ++k, ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// A column as the user named it, for messages.
struct Column {
    int index = -1;    // from 0
    std::string label; // "3 (Heading)"
};

} // namespace

std::vector<std::string> SplitDelimitedFields(const std::string &line, char delimiter) {
    return SplitFields(line, delimiter);
}

char DetectDelimiterOf(const std::vector<std::string> &lines) {
    std::vector<Line> numbered;
    for (const std::string &text : lines)
        numbered.push_back({static_cast<long>(numbered.size() + 1), text});
    return DetectDelimiter(numbered);
}

// Gives the time as seconds since 1970 in UTC, with the fraction apart in nanoseconds. Seconds,
// fraction and zone may be absent; a time without a zone counts as UTC. The outputs mean something
// only when the result is true, since nanoseconds may be set before a later part fails.
bool ParseIsoDateTime(const std::string &text, long long &seconds, long &nanoseconds) {
    const std::string s = Trim(text);
    std::size_t i = 0;
    int year, month, day, hour, minute, second = 0;
    if (!ParseDigits(s, i, 4, year) || i >= s.size() || s[i++] != '-' ||
        !ParseDigits(s, i, 2, month) || i >= s.size() || s[i++] != '-' ||
        !ParseDigits(s, i, 2, day) || i >= s.size() || (s[i] != 'T' && s[i] != ' '))
        return false;
    ++i;
    if (!ParseDigits(s, i, 2, hour) || i >= s.size() || s[i++] != ':' ||
        !ParseDigits(s, i, 2, minute))
        return false;
    nanoseconds = 0;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!ParseDigits(s, i, 2, second))
            return false;
        if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            int digits = 0;
            // The digits are scaled to nine places: ".25" reads as 25 with two digits, then seven
            // multiplications by ten give 250000000. Digits past the ninth are read but dropped,
            // which keeps the value below 1e9.
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                if (digits < 9)
                    nanoseconds = nanoseconds * 10 + (s[i] - '0');
                ++digits;
                ++i;
            }
            if (digits == 0)
                return false;
            for (; digits < 9; ++digits)
                nanoseconds *= 10;
        }
    }
    long long offset = 0;
    if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
        ++i;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        const bool west = s[i++] == '-';
        int oh, om = 0;
        if (!ParseDigits(s, i, 2, oh))
            return false;
        if (i < s.size() && s[i] == ':')
            ++i;
        if (i < s.size() && !ParseDigits(s, i, 2, om))
            return false;
        if (oh > 23 || om > 59)
            return false;
        // The offset is subtracted at the end to reach UTC: 1970-01-01T02:00+01:30 has an offset
        // of 5400, so 7200 - 5400 gives 1800 seconds.
        offset = (oh * 60LL + om) * 60;
        if (west)
            offset = -offset;
    }
    // Anything left after the zone refuses the text, so a valid beginning is not enough.
    if (i != s.size())
        return false;
    using namespace std::chrono;
    // The calendar type checks the day against its month and leap years; ok() has to hold before
    // the date is turned into a day count below.
    const year_month_day date{std::chrono::year(year),
                              std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // 24:00:00 is not taken; 23:59:60, a leap second, is.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60)
        return false;
    seconds = sys_days(date).time_since_epoch().count() * 86400LL + hour * 3600LL + minute * 60LL +
              second - offset;
    return true;
}

// Reads a list such as "time=1,heading=HDG". Items are cut at commas, so a column name holding a
// comma cannot be given here, while one holding '=' can, as only the first '=' separates. Keys are
// folded to lower case; column names keep theirs. On failure options.Columns holds the items
// before the bad one.
bool ParseColumnSpec(const std::string &spec, CsvOptions &options, std::string &error) {
    options.Columns.clear();
    std::stringstream items(spec);
    std::string item;
    while (std::getline(items, item, ',')) {
        const auto eq = item.find('=');
        const std::string key = Lower(Trim(item.substr(0, eq)));
        const std::string column = eq == std::string::npos ? "" : Trim(item.substr(eq + 1));
        if (KeyIndex(key) < 0) {
            error = "--columns: unknown key '" + key +
                    "' (keys: time, heading, east, north, lat, lon, port-east, port-north, "
                    "port-lat, port-lon)";
            return false;
        }
        if (column.empty()) {
            error = "--columns: key '" + key + "' names no column (write " + key + "=NAME or " +
                    key + "=NUMBER)";
            return false;
        }
        // The length is tested first so that std::stol sees at most six digits and cannot
        // overflow. Numbers count from 1, so 0 is refused.
        if (AllDigits(column) && (column.size() > 6 || std::stol(column) < 1)) {
            error = "--columns: column number " + column + " of '" + key + "' is not usable";
            return false;
        }
        for (const auto &[k, c] : options.Columns)
            if (k == key) {
                error = "--columns: key '" + key + "' is given twice";
                return false;
            }
        options.Columns.emplace_back(key, column);
    }
    if (options.Columns.empty()) {
        error = "--columns: no column chosen";
        return false;
    }
    return true;
}

// The set of keys must equal that of a layout: a missing key and a surplus one are both refused,
// and layout is then left unchanged. Expects keys that ParseColumnSpec has accepted, as each one
// indexes the array.
bool LayoutOfColumns(const CsvOptions &options, TrialLayout &layout, std::string &error) {
    std::array<bool, KeyCount> has{};
    for (const auto &[k, c] : options.Columns)
        has[static_cast<std::size_t>(KeyIndex(k))] = true;
    const auto only = [&](std::initializer_list<Key> keys) {
        std::array<bool, KeyCount> want{};
        for (Key k : keys)
            want[k] = true;
        return want == has;
    };
    if (only({KeyTime, KeyHeading, KeyEast, KeyNorth}))
        layout = TrialLayout::CompassUtm;
    else if (only({KeyTime, KeyHeading, KeyLat, KeyLon}))
        layout = TrialLayout::CompassLatLon;
    else if (only({KeyTime, KeyEast, KeyNorth, KeyPortEast, KeyPortNorth}))
        layout = TrialLayout::PositionsUtm;
    else if (only({KeyTime, KeyLat, KeyLon, KeyPortLat, KeyPortLon}))
        layout = TrialLayout::PositionsLatLon;
    else {
        error = "--columns: choose time, heading, east, north; or time, heading, lat, lon; or "
                "time, east, north, port-east, port-north; or time, lat, lon, port-lat, port-lon";
        return false;
    }
    return true;
}

// A caller must test Refusal before using the records, since a trial refused late may already hold
// some. Rows passed over do not refuse the trial unless none is left.
CsvTrial ReadCsvTrial(const std::string &path, const CsvOptions &options) {
    CsvTrial trial;
    std::string error;
    if (!LayoutOfColumns(options, trial.Layout, error)) {
        trial.Refusal = error;
        return trial;
    }
    // The export is read line by line: the first lines, which tell the delimiter, the
    // header and the decimal mark, are kept; the rows after them are read one at a time,
    // and the reading stops at the first row beyond what a trial holds.
    InputLines input(path, MaxInputFileBytes, MaxInputLineBytes, InputLines::Ends::LoneCr);
    std::vector<Line> lines;
    bool nul = false;
    // Gives the next line that is not blank, without a byte order mark. False means the end of the
    // file, a NUL byte or a reading problem alike, so unreadable() must be asked after a false
    // result to tell them apart.
    const auto nextLine = [&](Line &line) {
        std::string_view text;
        while (input.Next(text)) {
            // A UTF-8 byte order mark left in place would become part of the first header name,
            // and a column chosen by that name would not be found.
            if (input.Number() == 1 && text.substr(0, 3) == "\xEF\xBB\xBF")
                text.remove_prefix(3);
            if (text.find('\0') != std::string_view::npos) {
                nul = true;
                return false;
            }
            if (text.find_first_not_of(" \t") == std::string_view::npos)
                continue;
            // The number is the line's place in the file, with blank lines counted, so messages
            // point to the line an editor shows.
            line.number = static_cast<long>(input.Number());
            line.text.assign(text);
            return true;
        }
        return false;
    };
    const auto unreadable = [&]() -> std::string {
        if (nul)
            return path + ": holds NUL bytes, not a text export";
        return input.Problem();
    };
    // The delimiter is told from the first ten lines, the decimal mark from the first 20
    // rows after the header.
    constexpr std::size_t FirstLines = 21;
    for (Line line; lines.size() < FirstLines && nextLine(line);)
        lines.push_back(std::move(line));
    if (const std::string problem = unreadable(); !problem.empty()) {
        trial.Refusal = problem;
        return trial;
    }
    if (lines.empty()) {
        trial.Refusal = path + ": no rows";
        return trial;
    }
    trial.Delimiter = options.Delimiter != 0 ? options.Delimiter : DetectDelimiter(lines);
    if (trial.Delimiter == 0) {
        trial.Refusal = path + ": the delimiter cannot be told from the first lines; give it "
                               "with --delimiter";
        return trial;
    }

    // The header line: the first line when a column is chosen by name or, left to the
    // file, when none of its fields is a number.
    const std::vector<std::string> first = SplitFields(lines[0].text, trial.Delimiter);
    // A Yes or No from the options stands; only Auto looks at the column choice and the first
    // line.
    bool header = options.HeaderLine == CsvOptions::Header::Yes;
    if (options.HeaderLine == CsvOptions::Header::Auto) {
        header = std::any_of(options.Columns.begin(), options.Columns.end(),
                             [](const auto &c) { return !AllDigits(c.second); });
        if (!header)
            header = std::none_of(first.begin(), first.end(), [](const std::string &f) {
                Extended v;
                return ParseField(f, false, v) || ParseField(f, true, v);
            });
    }

    std::array<Column, KeyCount> columns{};
    for (const auto &[key, name] : options.Columns) {
        Column &c = columns[static_cast<std::size_t>(KeyIndex(key))];
        if (AllDigits(name)) {
            // Becomes an index from 0. It is not checked against the width of the file here: a
            // number too large makes each row lack the field, and the rows are then passed over as
            // missing.
            c.index = std::stoi(name) - 1;
            c.label = name;
            if (header && static_cast<std::size_t>(c.index) < first.size())
                c.label += " (" + first[static_cast<std::size_t>(c.index)] + ")";
            continue;
        }
        if (!header) {
            trial.Refusal = path + ": column '" + name + "' of '" + key +
                            "' is chosen by name, but the file has no header line";
            return trial;
        }
        // An exact match wins, the leftmost if there are several. Without one, a match that
        // ignores case counts only when it is unique: asking for "lat" finds "LAT", but is refused
        // when the header holds both "Lat" and "LAT".
        int exact = -1, folded = -1, foldedCount = 0;
        for (std::size_t i = 0; i < first.size(); ++i) {
            if (first[i] == name && exact < 0)
                exact = static_cast<int>(i);
            if (Lower(first[i]) == Lower(name)) {
                folded = static_cast<int>(i);
                ++foldedCount;
            }
        }
        c.index = exact >= 0 ? exact : (foldedCount == 1 ? folded : -1);
        if (c.index < 0) {
            std::string names;
            for (const std::string &f : first)
                names += (names.empty() ? "" : ", ") + f;
            trial.Refusal = path + ":" + std::to_string(lines[0].number) + ": no column '" + name +
                            "' for '" + key + "' in the header (" + names + ")";
            return trial;
        }
        c.label = std::to_string(c.index + 1) + " (" + name + ")";
    }

    const std::size_t firstData = header ? 1 : 0;
    // The decimal mark left to the file: a comma when the delimiter is not one and the
    // chosen fields of the first rows hold commas but no point.
    trial.DecimalComma = options.DecimalMark == CsvOptions::Decimal::Comma;
    // When the comma is the delimiter it is not taken for a decimal mark unless the options say
    // so.
    if (options.DecimalMark == CsvOptions::Decimal::Auto && trial.Delimiter != ',') {
        bool comma = false, point = false;
        for (std::size_t i = firstData; i < std::min(lines.size(), firstData + 20); ++i) {
            const std::vector<std::string> f = SplitFields(lines[i].text, trial.Delimiter);
            for (const Column &c : columns)
                if (c.index >= 0 && static_cast<std::size_t>(c.index) < f.size()) {
                    const std::string &v = f[static_cast<std::size_t>(c.index)];
                    if (&c == &columns[KeyTime] && v.find(':') != std::string::npos)
                        continue; // a date and time, whose fraction may take a comma
                    comma = comma || v.find(',') != std::string::npos;
                    point = point || v.find('.') != std::string::npos;
                }
        }
        // A point anywhere in the sampled fields decides for the point, and fields with a decimal
        // comma then fail as numbers in their own rows.
        trial.DecimalComma = comma && !point;
    }

    // Under Auto the first time field that is reached decides for the whole file: if it reads as a
    // number all times are seconds, else all are ISO. Rows in the other form are passed over.
    bool isoTime = options.TimeFormat == CsvOptions::Time::Iso;
    bool timeDecided = options.TimeFormat != CsvOptions::Time::Auto;
    long long firstSeconds = 0;
    long firstNanoseconds = 0;
    bool haveFirstTime = false;

    // Counts every row passed over but stores text for the first MaxNamedRows only, so a file full
    // of bad rows does not fill memory with messages. It must run once per row, as the count is
    // one of rows.
    const auto skip = [&](const Line &line, const Column &c, const std::string &what) {
        if (trial.SkippedRows++ < CsvTrial::MaxNamedRows)
            trial.Skipped.push_back(path + ":" + std::to_string(line.number) + ": column " +
                                    c.label + ": " + what);
    };

    std::size_t kept = firstData;
    Line streamed;
    for (;;) {
        // The lines kept for detection are used up first, then reading goes on from the input.
        // Once they are cleared the index stays beyond the empty list, so this branch is not
        // entered again.
        if (kept < lines.size()) {
            streamed = std::move(lines[kept++]);
        } else {
            lines.clear();
            if (!nextLine(streamed))
                break;
        }
        const Line &line = streamed;
        const std::vector<std::string> f = SplitFields(line.text, trial.Delimiter);
        ImportedRecord r;
        bool ok = true;
        // Keys are read in enumerator order and the loop stops at the first bad field, so a row is
        // reported for one column only and its time is read before the rest.
        for (int k = 0; k < KeyCount && ok; ++k) {
            const Column &c = columns[static_cast<std::size_t>(k)];
            if (c.index < 0)
                continue;
            if (static_cast<std::size_t>(c.index) >= f.size()) {
                skip(line, c, "missing (the row has " + std::to_string(f.size()) + " fields)");
                ok = false;
                break;
            }
            const std::string &field = f[static_cast<std::size_t>(c.index)];
            if (field.empty()) {
                skip(line, c, "empty");
                ok = false;
                break;
            }
            const std::string quotedField = "'" + field + "'";
            switch (k) {
            case KeyTime: {
                if (!timeDecided) {
                    double probe;
                    isoTime = !ParseField(field, trial.DecimalComma, probe);
                    timeDecided = true;
                }
                if (!isoTime) {
                    ok = ParseField(field, trial.DecimalComma, r.Time);
                    if (!ok)
                        skip(line, c, quotedField + " is not a time in seconds");
                    break;
                }
                long long s;
                long ns;
                if (!ParseIsoDateTime(field, s, ns)) {
                    skip(line, c, quotedField + " is not an ISO 8601 date and time");
                    ok = false;
                    break;
                }
                // ISO times count from the first one that can be read, even if its row is then
                // passed over for another column. Times given in seconds keep their own zero.
                if (!haveFirstTime) {
                    firstSeconds = s;
                    firstNanoseconds = ns;
                    haveFirstTime = true;
                }
                // Whole seconds and nanoseconds are subtracted apart, before any rounding to
                // double. From 10:00:00.75 to 10:00:01.25 the differences are 1 s and -500000000
                // ns, which give 0.5.
                r.Time = static_cast<double>(static_cast<Extended>(s - firstSeconds) +
                                             static_cast<Extended>(ns - firstNanoseconds) / 1e9L);
                break;
            }
            case KeyHeading: {
                Extended h;
                if (!ParseField(field, trial.DecimalComma, h)) {
                    skip(line, c, quotedField + " is not a number");
                    ok = false;
                    break;
                }
                // Radians are converted first, as the turn to a compass heading below works in
                // degrees.
                if (options.Radians)
                    h = h * RadToDeg;
                if (options.MathAngles) {
                    // Mathematical angles run counter-clockwise from east, headings clockwise from
                    // north: 0 becomes 90, and 180 becomes -90, which the correction below lifts
                    // to 270. std::fmod keeps the sign of its first argument, hence that
                    // correction.
                    h = std::fmod(90 - h, 360.0L);
                    if (h < 0)
                        h += 360;
                }
                r.Heading = h;
                break;
            }
            case KeyEast:
            case KeyNorth:
            case KeyPortEast:
            case KeyPortNorth: {
                Extended v;
                if (!ParseField(field, trial.DecimalComma, v)) {
                    skip(line, c, quotedField + " is not a number");
                    ok = false;
                    break;
                }
                const bool east = k == KeyEast || k == KeyPortEast;
                // The origin is added before the range test, so the limit applies to the full grid
                // position and not to the local figure in the file.
                v += east ? options.OriginEast : options.OriginNorth;
                // Written as a negated comparison so that a NaN fails it as well.
                if (!(std::fabs(v) <= MaxGridMetres)) {
                    skip(line, c,
                         quotedField + " gives a grid position beyond 1e8 m, which no grid holds");
                    ok = false;
                    break;
                }
                (k == KeyEast       ? r.Easting
                 : k == KeyNorth    ? r.Northing
                 : k == KeyPortEast ? r.PortEasting
                                    : r.PortNorthing) = v;
                break;
            }
            default: { // latitudes and longitudes
                double v;
                // Radians are scaled in the wider type and rounded to double once; degrees are
                // read straight into the double the record holds.
                if (options.Radians) {
                    Extended rad;
                    ok = ParseField(field, trial.DecimalComma, rad);
                    v = static_cast<double>(rad * RadToDeg);
                } else {
                    ok = ParseField(field, trial.DecimalComma, v);
                }
                if (!ok) {
                    skip(line, c, quotedField + " is not a number");
                    break;
                }
                const bool latitude = k == KeyLat || k == KeyPortLat;
                // The limits themselves are allowed: 90 and 180 pass.
                if (std::fabs(v) > (latitude ? 90 : 180)) {
                    skip(line, c,
                         quotedField + (latitude ? " is beyond 90 degrees of latitude"
                                                 : " is beyond 180 degrees of longitude"));
                    ok = false;
                    break;
                }
                (k == KeyLat       ? r.Latitude
                 : k == KeyLon     ? r.Longitude
                 : k == KeyPortLat ? r.PortLatitude
                                   : r.PortLongitude) = v;
                break;
            }
            }
        }
        // Tested after the columns, so it covers both time forms. Every layout has a time column
        // and ok means its field was present, so the index used in the message is valid.
        if (ok && !(std::fabs(r.Time) <= MaxTrialSeconds)) {
            skip(line, columns[KeyTime],
                 "'" + f[static_cast<std::size_t>(columns[KeyTime].index)] +
                     "' gives a time beyond 1e10 s, which no trial's clock holds");
            ok = false;
        }
        if (ok)
            trial.Records.push_back(r);
        // Tested after each row, so reading stops at the first record too many instead of going
        // through the rest of a large file. Rows passed over do not count towards the limit.
        if (trial.Records.size() > MaxRecords) {
            trial.Refusal = path + ": " + std::to_string(trial.Records.size()) +
                            " usable rows, a trial holds at most " + std::to_string(MaxRecords) +
                            " (read up to line " + std::to_string(line.number) + ")";
            return trial;
        }
    }
    // The loop also ends on a NUL byte or a reading problem; without this second test the rows
    // before it would pass for the whole export.
    if (const std::string problem = unreadable(); !problem.empty()) {
        trial.Refusal = problem;
        return trial;
    }

    // Names the delimiter and decimal mark in use, since a wrong guess at either can make every
    // row fail.
    if (trial.Records.empty()) {
        trial.Refusal = path + ": no usable row (" + std::to_string(trial.SkippedRows) +
                        " passed over, delimiter " + DelimiterName(trial.Delimiter) + ", decimal " +
                        (trial.DecimalComma ? "comma" : "point") + ")";
    }
    return trial;
}

} // namespace navorel
