/*
 * Turns AIS logs, as NMEA sentences or CSV exports, into the trial, ship and study files of a run,
 * with a summary. ResolveAisGates makes grid lines and a UTM zone from the gate texts, and
 * RunAisImport takes its gate and zone from such options. The two readers feed static data and
 * timed positions into one finder shared by all inputs, and the passages come out of it after
 * Finish. Passages that are taken are grouped by ship and dimensions. The file texts are collected
 * in memory and written by a single call at the end, so any earlier refusal leaves the study
 * folder untouched.
 */
#include "import/AisCommand.h"

#include "geo/UTMLaLo.h"
#include "import/CsvImport.h"
#include "import/ImportOutput.h"
#include "io/InputFile.h"
#include "io/NumberWriter.h"
#include "io/TextReader.h"
#include "io/TrialFiles.h"
#include "io/Utf8Text.h"
#include "state/Variables_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

namespace navorel {

namespace {

namespace fs = std::filesystem;

// An AIS log is read line by line, whatever its size: a busy coast's receivers log some
// 20 million sentences (2 GB) a day, and a study may take months of them. The bound keeps
// out what is no log (a disk image, a copy of a device) and its lines are those of any
// input; a sentence holds at most 82 characters, a tag block a few dozen more.
constexpr long long MaxAisLogBytes = 256LL << 30;

// The receive times of the reports: seconds since 1970, at most MaxTrialSeconds (in the
// year 2286); anything else is no time of a receiver's clock.
bool PossibleReceiveTime(double time) { return time >= 0 && time <= MaxTrialSeconds; }

// Ties the size limits and line ending of a log to its path, so that the CSV reader, the NMEA
// reader and the format probe open a file under the same terms.
class LogLines : public InputLines {
  public:
    explicit LogLines(const std::string &path)
        : InputLines(path, MaxAisLogBytes, MaxInputLineBytes, InputLines::Ends::Lf) {}
};

// Brings a header name to the spelling of the alias table: "Ship_Type" and "ship type" both become
// "shiptype". Only the ASCII letters A to Z are folded, so the bytes of UTF-8 characters pass
// unchanged in any locale. Other punctuation stays: "ship-type" keeps its hyphen and matches no
// alias.
std::string Lower(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '_' && c != '#')
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

// The columns of an AIS CSV export and the header names the common exports give them.
enum CsvColumn {
    // The values index both the table of CsvColumnNames and the column array of ReadAisCsv, so a
    // new column needs its table row at the same place. ColA to ColD must stay adjacent and in
    // this order, because the dimensions loop counts through them and stores at c - ColA.
    ColTime,
    ColMmsi,
    ColLat,
    ColLon,
    ColSog,
    ColCog,
    ColHeading,
    ColName,
    ColType,
    ColA,
    ColB,
    ColC,
    ColD,
    ColLength,
    ColWidth,
    ColumnCount
};
struct ColumnNames {
    // Shown to the user when a required column is not found in the header.
    const char *Label;
    std::vector<const char *> Names; // lower case, without blanks, '_' and '#'
};
const std::array<ColumnNames, ColumnCount> &CsvColumnNames() {
    // Built once, on the first call. The array pads absent rows with empty ones without a compile
    // error, so a forgotten row shows only as a column that is never found.
    static const std::array<ColumnNames, ColumnCount> names = {{
        {"time", {"basedatetime", "timestamp", "time", "datetime", "timestamputc", "t"}},
        {"MMSI", {"mmsi", "userid", "shipid"}},
        {"latitude", {"lat", "latitude"}},
        {"longitude", {"lon", "long", "longitude", "lng"}},
        {"speed", {"sog", "speed", "speedoverground"}},
        {"course", {"cog", "course", "courseoverground"}},
        {"heading", {"heading", "trueheading", "hdg"}},
        {"name", {"vesselname", "name", "shipname"}},
        {"ship type", {"vesseltype", "shiptype", "type", "shipandcargotype"}},
        {"A", {"a", "tobow", "dima", "dimensiona"}},
        {"B", {"b", "tostern", "dimb", "dimensionb"}},
        {"C", {"c", "toport", "dimc", "dimensionc"}},
        {"D", {"d", "tostarboard", "dimd", "dimensiond"}},
        {"length", {"length", "len", "loa"}},
        {"width", {"width", "beam"}},
    }};
    return names;
}

// "DD/MM/YYYY HH:MM:SS" as an ISO 8601 date and time.
bool DayFirstToIso(const std::string &text, std::string &iso) {
    // Checks the length up to the minutes and the separators only; digits and ranges are left to
    // the ISO parser. "05/03/2024 14:30:00" becomes "2024-03-05T14:30:00": the day comes first, so
    // this is 5 March.
    if (text.size() < 16 || text[2] != '/' || text[5] != '/' || text[10] != ' ')
        return false;
    iso = text.substr(6, 4) + "-" + text.substr(3, 2) + "-" + text.substr(0, 2) + "T" +
          text.substr(11);
    return true;
}

// Tries a plain number first, taken as seconds since 1970, then an ISO date and time, then the
// day-first form. The range is not tested here; ReadAisCsv does that with PossibleReceiveTime,
// which turns away a clock in milliseconds such as 1700000000000.
bool ParseTime(const std::string &text, double &time) {
    if (ParseRealToken(text, time))
        return true;
    long long seconds;
    long nanoseconds;
    std::string iso;
    if (!ParseIsoDateTime(text, seconds, nanoseconds) &&
        !(DayFirstToIso(text, iso) && ParseIsoDateTime(iso, seconds, nanoseconds)))
        return false;
    time = static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9;
    return true;
}

// An optional number field: empty is "not given".
bool OptionalNumber(const std::string &text, bool &given, double &value) {
    // Set before the parse, so a text that is no number returns false with given true. For an
    // empty text the result is true and value keeps what it held; read value only when given is
    // true.
    given = !text.empty();
    return !given || ParseRealToken(text, value);
}

// One instance runs through all inputs of an import, so the summary shows totals over the files.
// The map sorts the reasons, which gives the summary a fixed order. RowsRead counts CSV data rows,
// without the header and blank lines.
struct Counts {
    std::map<std::string, long long> Rows; // rows and sentences not used, by reason
    long long RowsRead = 0;
};

// Reads an AIS CSV export into the finder. False with a refusal for a file that cannot
// be used at all.
bool ReadAisCsv(const std::string &path, AisPassageFinder &finder, Counts &counts, long long &used,
                std::ostream &err, std::string &refusal) {
    LogLines lines(path);
    if (!lines.Problem().empty()) {
        refusal = lines.Problem();
        return false;
    }
    std::string_view view;
    std::vector<std::string> firstLines;
    std::string header;
    long long headerLine = 0;
    while (lines.Next(view)) {
        std::string text(view);
        // A byte order mark left in place would become part of the first column's name, and that
        // name would match no alias. It is removed before the blank test, so a line holding
        // nothing but the mark is passed over too.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        if (text.find_first_not_of(" \t") == std::string::npos)
            continue;
        header = text;
        headerLine = lines.Number();
        break;
    }
    if (header.empty()) {
        refusal = path + ": no rows";
        return false;
    }
    char delimiter = DetectDelimiterOf({header});
    // A blank as delimiter would cut a time such as "2024-03-05 14:30:00" into two fields, so such
    // a header is refused rather than read with shifted columns.
    if (delimiter == 0 || delimiter == ' ') {
        refusal = path + ": the header line is not delimited by tab, semicolon, bar or comma";
        return false;
    }
    const std::vector<std::string> names = SplitDelimitedFields(header, delimiter);
    std::array<int, ColumnCount> column;
    column.fill(-1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string name = Lower(names[i]);
        // The leftmost column of a kind wins, because an entry is set only while it is still -1.
        // With the header "Time,Timestamp" the time is read from column 0, whatever the order of
        // the aliases in the table.
        for (int c = 0; c < ColumnCount; ++c)
            for (const char *alias : CsvColumnNames()[static_cast<std::size_t>(c)].Names)
                if (column[static_cast<std::size_t>(c)] < 0 && name == alias)
                    column[static_cast<std::size_t>(c)] = static_cast<int>(i);
    }
    // Only these four columns are required. The others may stay at -1, and field then yields an
    // empty text for them.
    for (int c : {ColTime, ColMmsi, ColLat, ColLon})
        if (column[static_cast<std::size_t>(c)] < 0) {
            refusal = path + ":" + std::to_string(headerLine) + ": no column of the " +
                      CsvColumnNames()[static_cast<std::size_t>(c)].Label +
                      " in the header (an AIS export's header names its columns)";
            return false;
        }

    int named = 0;
    // Counts each refused row under its reason but prints only the first 20, so a file of the
    // wrong kind does not flood the output. With 25 such rows, 20 are printed and the closing line
    // reports 5 more. The column must be one found in the header, since it indexes names.
    const auto unusable = [&](const char *reason, int col, const std::string &value) {
        ++counts.Rows[reason];
        if (named++ < 20)
            err << path << ":" << lines.Number() << ": column " << col + 1 << " ("
                << names[static_cast<std::size_t>(col)] << "): '" << value << "' " << reason
                << "\n";
    };
    std::vector<std::string> fields;
    while (lines.Next(view)) {
        if (view.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        ++counts.RowsRead;
        fields = SplitDelimitedFields(std::string(view), delimiter);
        // A column absent from the header and a row shorter than the header both give the empty
        // text, so callers need no bounds test. The reference points into fields and holds only
        // until the next row is split; the static string gives the empty case something lasting to
        // refer to.
        const auto field = [&](int c) -> const std::string & {
            static const std::string none;
            const int i = column[static_cast<std::size_t>(c)];
            return i >= 0 && static_cast<std::size_t>(i) < fields.size()
                       ? fields[static_cast<std::size_t>(i)]
                       : none;
        };
        double time, lat, lon, mmsi;
        if (!ParseTime(field(ColTime), time) || !PossibleReceiveTime(time)) {
            unusable("is not a time", column[ColTime], field(ColTime));
            continue;
        }
        // The upper limit of nine digits also keeps the later cast to 32 bits within range. The
        // comparison with floor refuses fractions, and NaN as well, since NaN is unequal to
        // itself.
        if (!ParseRealToken(field(ColMmsi), mmsi) || mmsi < 1 || mmsi > 999999999 ||
            mmsi != std::floor(mmsi)) {
            unusable("is not an MMSI", column[ColMmsi], field(ColMmsi));
            continue;
        }
        if (!ParseRealToken(field(ColLat), lat)) {
            unusable("is not a latitude", column[ColLat], field(ColLat));
            continue;
        }
        if (!ParseRealToken(field(ColLon), lon)) {
            unusable("is not a longitude", column[ColLon], field(ColLon));
            continue;
        }
        AisPosition p;
        p.Type = 1;
        p.Mmsi = static_cast<std::uint32_t>(mmsi);
        // Latitude 91 and longitude 181 are the AIS values for "not available". They must be
        // tested before the ranges, which would otherwise refuse the row as impossible; here the
        // row is kept without a position and its static data still counts.
        if (lat == 91 || lon == 181) {
            p.HasPosition = false;
        } else if (std::fabs(lat) > 90) {
            unusable("is not a possible latitude", column[ColLat], field(ColLat));
            continue;
        } else if (std::fabs(lon) > 180) {
            unusable("is not a possible longitude", column[ColLon], field(ColLon));
            continue;
        } else {
            p.HasPosition = true;
            p.Latitude = lat;
            p.Longitude = lon;
        }
        // The lambda below cannot skip the row itself, so it raises this flag. Once it is set, the
        // remaining motion calls return at once and a row is counted under one reason only.
        bool bad = false;
        // An empty field means "not given", and so does a number at or beyond notAvailable or
        // above limit: a speed of 102.3 or a heading of 511 clears the has flag and keeps the row.
        // A negative number or a text that is no number drops the whole row.
        const auto motion = [&](int c, bool &has, double &value, double notAvailable,
                                double limit) {
            if (bad || column[static_cast<std::size_t>(c)] < 0)
                return;
            if (!OptionalNumber(field(c), has, value) || (has && value < 0)) {
                unusable("is not a number of its kind", column[static_cast<std::size_t>(c)],
                         field(c));
                bad = true;
                return;
            }
            has = has && value < notAvailable && value <= limit;
        };
        motion(ColSog, p.HasSpeed, p.SpeedKnots, 102.3, 102.2);
        motion(ColCog, p.HasCourse, p.CourseDeg, 360, 359.999);
        motion(ColHeading, p.HasHeading, p.HeadingDeg, 360, 359.999);
        if (bad)
            continue;

        AisStatic s;
        s.Mmsi = p.Mmsi;
        if (!field(ColName).empty()) {
            s.HasName = true;
            s.Name = field(ColName);
        }
        double value;
        // The ship type is a side detail: a word such as "Cargo", or a number outside 1 to 255,
        // leaves it unset without refusing or counting the row.
        if (ParseRealToken(field(ColType), value) && value >= 1 && value <= 255) {
            s.HasShipType = true;
            s.ShipType = static_cast<int>(value);
        }
        double dims[4];
        bool haveAll = true;
        // The && stops at the first field that fails, so later entries of dims may stay unset.
        // They are read only where haveAll is true.
        for (int c = ColA; c <= ColD; ++c)
            haveAll = haveAll && ParseRealToken(field(c), dims[c - ColA]) && dims[c - ColA] >= 0;
        double length, width;
        // Each pair needs a positive sum, but one side may be 0: A 0 and B 30 is an antenna at the
        // very bow. Four zeros give no hull and fall through to the length and width columns.
        if (haveAll && dims[0] + dims[1] > 0 && dims[2] + dims[3] > 0) {
            s.HasDimensions = true;
            s.ToBow = static_cast<int>(std::lround(dims[0]));
            s.ToStern = static_cast<int>(std::lround(dims[1]));
            s.ToPort = static_cast<int>(std::lround(dims[2]));
            s.ToStarboard = static_cast<int>(std::lround(dims[3]));
        } else if (ParseRealToken(field(ColLength), length) &&
                   ParseRealToken(field(ColWidth), width) && length > 0 && width > 0 &&
                   length < 1000 && width < 200) {
            // Length and width alone: the antenna taken amidships on the centre line.
            s.HasDimensions = true;
            // The second part is the rounded total less the first, so the parts add up to the
            // rounded length. For 25 m, ToBow is 13 and ToStern 12; rounding both halves would
            // give 13 + 13 = 26. The width is split the same way: 7 m gives 4 and 3.
            s.ToBow = static_cast<int>(std::lround(length / 2));
            s.ToStern = static_cast<int>(std::lround(length)) - s.ToBow;
            s.ToPort = static_cast<int>(std::lround(width / 2));
            s.ToStarboard = static_cast<int>(std::lround(width)) - s.ToPort;
        }
        if (s.HasName || s.HasShipType || s.HasDimensions)
            finder.AddStatic(s);
        finder.AddPosition(time, p);
        // A row whose position is marked not available counts as used too. RunAisImport refuses
        // the file only when this count stays 0.
        ++used;
    }
    if (named > 20)
        err << path << ": " << named - 20 << " more rows passed over\n";
    // The loop ends alike at the end of the file and at a reading problem, so the problem has to
    // be asked for again. By then rows have already reached the finder; that does no harm, because
    // RunAisImport writes nothing after a refusal.
    if (!lines.Problem().empty()) {
        refusal = lines.Problem();
        return false;
    }
    return true;
}

// Reads an NMEA log into the finder.
bool ReadNmea(const std::string &path, AisDecoder &decoder, AisPassageFinder &finder,
              Counts &counts, long long &used, std::string &refusal) {
    LogLines lines(path);
    if (!lines.Problem().empty()) {
        refusal = lines.Problem();
        return false;
    }
    std::string_view line;
    while (lines.Next(line)) {
        if (line.empty())
            continue;
        // An AIS message can be spread over several sentences, so all lines go through the same
        // decoder in file order. Results of other kinds are passed over here; the summary takes
        // the rejected ones from the decoder's own counts.
        const AisResult r = decoder.Feed(line);
        if (r.What == AisResult::Kind::Position || r.What == AisResult::Kind::Static) {
            // Static data needs no receive time and is handed over before the time is tested. A
            // position report that carries static data thus still contributes it when the position
            // itself is left out below.
            if (r.HasStatic)
                finder.AddStatic(r.Static);
            if (r.What == AisResult::Kind::Position) {
                if (!r.HasReceiveTime) {
                    // A log without receive times ends with used at 0, and RunAisImport then
                    // refuses it.
                    ++counts.Rows["position without a receive time"];
                    continue;
                }
                if (!PossibleReceiveTime(r.ReceiveTime)) {
                    ++counts.Rows["position with a receive time before 1970 or beyond 1e10 s"];
                    continue;
                }
                finder.AddPosition(r.ReceiveTime, r.Position);
                ++used;
            }
        }
    }
    if (!lines.Problem().empty()) {
        refusal = lines.Problem();
        return false;
    }
    return true;
}

// Whether a file is an NMEA log: one of its first lines holds an AIS sentence.
bool LooksLikeNmea(const std::string &path) {
    // The sentence name is searched anywhere in the line, so a tag block or a logger's own prefix
    // before it does not matter. A file that yields no line gives false and goes to ReadAisCsv,
    // which reports the reason.
    LogLines lines(path);
    std::string_view line;
    for (int i = 0; i < 20 && lines.Next(line); ++i)
        if (line.find("VDM,") != std::string_view::npos ||
            line.find("VDO,") != std::string_view::npos)
            return true;
    return false;
}

// Civil date and time (UTC) of seconds since 1970.
std::string DateTime(double time, bool compact) {
    const long long s = static_cast<long long>(std::floor(time));
    // Rounds down for negative times too, so that secondOfDay stays within 0 to 86399: s = -1
    // gives day -1 and second 86399.
    long long days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    const long long secondOfDay = s - days * 86400;
    // Days to civil date (H. Hinnant's algorithm).
    days += 719468;
    // Years are counted from 1 March, which puts the leap day at the end of the year, and in eras
    // of 400 years, which have 146097 days each. The 719468 added above are the days from 1 March
    // of year 0 to 1 January 1970.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    // For 951782400 s the day count is 11016, shifted 730484, which gives era 4 and doe 146096.
    // Then yoe is 399, doy 365 and mp 11 (March is 0), so day is 29, month 2 and year 399 + 1600 +
    // 1: 29 February 2000. January and February belong to the March year before, hence the added
    // 1.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[40];
    // The compact form has no colons or blanks and goes into file names. In the other form the
    // time of day begins at character 11, on which the summary relies when it cuts off the date.
    std::snprintf(buffer, sizeof buffer,
                  compact ? "%04lld%02lld%02lldT%02lld%02lld%02lld"
                          : "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                  year, month, day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return buffer;
}

// Returns false at the first part that is no number, with the numbers before it left in values.
// The count is not tested; the caller asks for four.
bool ParseNumbers(const std::string &text, std::vector<Extended> &values) {
    values.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        Extended v;
        // For the last number comma is npos, and npos - start is still larger than what remains,
        // so substr takes the rest of the text.
        if (!ParseRealToken(text.substr(start, comma - start), v))
            return false;
        values.push_back(v);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

std::string DimensionsText(const AisDimensions &d) {
    return std::to_string(d.Length()) + " m x " + std::to_string(d.Beam()) + " m (A " +
           std::to_string(d.ToBow) + ", B " + std::to_string(d.ToStern) + ", C " +
           std::to_string(d.ToPort) + ", D " + std::to_string(d.ToStarboard) + ")";
}

} // namespace

// Works in a fixed order: all lines are parsed, then degrees or grid is decided once for all of
// them, then the zone is set, and only then are the lines converted, since the conversion needs
// the zone. On false the options may be partly changed and must not be used.
bool ResolveAisGates(const AisGateText &text, AisPassageOptions &options, std::string &error) {
    struct Given {
        const char *Option;
        const std::string *Text;
        GridLine *Line;
        std::vector<Extended> Values;
    };
    std::vector<Given> lines = {{"--gate", &text.Gate, &options.Gate, {}}};
    // True when exactly one of the two is given.
    if (text.GateIn.empty() != text.GateOut.empty()) {
        error = "--gate-in and --gate-out go together";
        return false;
    }
    options.HasBounds = !text.GateIn.empty();
    if (options.HasBounds) {
        lines.push_back({"--gate-in", &text.GateIn, &options.GateIn, {}});
        lines.push_back({"--gate-out", &text.GateOut, &options.GateOut, {}});
    }
    // In "auto" a single number beyond 180 in any of the lines makes all of them grid coordinates:
    // 53.5,9.9,53.6,9.9 is read as degrees, 565000,5930000,565400,5930200 as eastings and
    // northings. The lines therefore cannot mix the two.
    bool anyBeyondDegrees = false;
    for (Given &g : lines) {
        if (!ParseNumbers(*g.Text, g.Values) || g.Values.size() != 4) {
            error = std::string(g.Option) + ": '" + *g.Text + "' is not four numbers A,B,C,D";
            return false;
        }
        for (Extended v : g.Values)
            anyBeyondDegrees = anyBeyondDegrees || std::fabs(v) > 180;
    }
    const bool geographic =
        text.Coordinates == "latlon" || (text.Coordinates == "auto" && !anyBeyondDegrees);
    if (!text.Zone.empty()) {
        long long zone = 0;
        std::size_t i = 0;
        // Reading at most three digits keeps the number small however long the text is. "032N" is
        // zone 32, while "0032N" leaves "2N" as hemisphere and is refused.
        while (i < text.Zone.size() && text.Zone[i] >= '0' && text.Zone[i] <= '9' && i < 3)
            zone = zone * 10 + (text.Zone[i++] - '0');
        const std::string hemisphere = text.Zone.substr(i);
        if (i == 0 || zone < 1 || zone > 60 ||
            (hemisphere != "N" && hemisphere != "S" && hemisphere != "n" && hemisphere != "s")) {
            error = "--zone: '" + text.Zone + "' is not a UTM zone such as 32N or 33S";
            return false;
        }
        options.Zone = static_cast<std::uint8_t>(zone);
        options.South = hemisphere == "S" || hemisphere == "s";
    } else if (!geographic) {
        error = "--zone: grid coordinates need their UTM zone, such as --zone 32N";
        return false;
    } else {
        // Without --zone the middle of the --gate line decides, and the in and out lines are held
        // to that zone as well. Longitudes 11.9 and 12.3 have their middle at 12.1, which is zone
        // 33. A middle latitude of exactly 0 counts as north.
        const std::vector<Extended> &v = lines[0].Values;
        const Extended midLat = (v[0] + v[2]) / 2, midLon = (v[1] + v[3]) / 2;
        if (std::fabs(midLat) > 84 || std::fabs(midLon) > 180) {
            error = "--gate: the middle of the line lies outside the UTM grid";
            return false;
        }
        options.Zone = UTMZoneOf(midLon);
        options.South = midLat < 0;
    }
    for (Given &g : lines) {
        const std::vector<Extended> &v = g.Values;
        if (geographic) {
            // k is the index of each point's latitude, k + 1 that of its longitude. Six degrees
            // from the central meridian let a line reach three degrees into the neighbouring zone.
            // The difference does not wrap, so a line from 179 to -179 is refused: its middle is
            // 0, far from both ends.
            for (int k : {0, 2})
                if (std::fabs(v[static_cast<std::size_t>(k)]) > 84 ||
                    std::fabs(v[static_cast<std::size_t>(k) + 1]) > 180 ||
                    std::fabs(v[static_cast<std::size_t>(k) + 1] -
                              ZoneCentralMeridianDeg(options.Zone)) > 6) {
                    error = std::string(g.Option) + ": '" + *g.Text +
                            "' is not latitude,longitude of two points in the UTM zone";
                    return false;
                }
            GridOfLatLon(options.Zone, v[0], v[1], g.Line->E1, g.Line->N1);
            GridOfLatLon(options.Zone, v[2], v[3], g.Line->E2, g.Line->N2);
        } else {
            *g.Line = {v[0], v[1], v[2], v[3]};
            // The conversion back to degrees serves only as a test that the points lie on the
            // zone's grid; its results are dropped.
            Extended la, lo;
            for (int k : {0, 2})
                if (!LatLonOfGrid(options.Zone, options.South, v[static_cast<std::size_t>(k)],
                                  v[static_cast<std::size_t>(k) + 1], la, lo)) {
                    error = std::string(g.Option) + ": '" + *g.Text +
                            "' is not easting,northing of two points of the zone's grid";
                    return false;
                }
        }
        // Two equal ends give a line no direction and nothing to cross. The test follows the
        // conversion, so it covers both kinds of coordinates.
        if (g.Line->E1 == g.Line->E2 && g.Line->N1 == g.Line->N2) {
            error = std::string(g.Option) + ": the line's two ends are one point";
            return false;
        }
    }
    return true;
}

// Returns 0 only after the files are written, and 1 in every other case, including a run whose
// passages were all left.
int RunAisImport(const AisImportRequest &request, std::ostream &out, std::ostream &err) {
    const AisPassageOptions &o = request.Passages;
    if (request.Inputs.empty()) {
        err << "navorel-import ais: no input file\n";
        return 1;
    }
    AisPassageFinder finder(o);
    AisDecoder decoder;
    Counts counts;
    bool refused = false;
    long long nmeaFiles = 0;
    // A refused input does not end the loop, so one run reports the problems of all inputs before
    // it gives up.
    for (const std::string &input : request.Inputs) {
        std::string refusal;
        long long used = 0;
        const bool nmea =
            request.InputFormat == AisImportRequest::Format::Nmea ||
            (request.InputFormat == AisImportRequest::Format::Auto && LooksLikeNmea(input));
        const bool read = nmea ? ReadNmea(input, decoder, finder, counts, used, refusal)
                               : ReadAisCsv(input, finder, counts, used, err, refusal);
        nmeaFiles += nmea ? 1 : 0;
        if (read && used == 0)
            refusal =
                input + (nmea ? ": no AIS position report with a receive time" : ": no usable row");
        if (!refusal.empty()) {
            err << refusal << "\n";
            refused = true;
        }
    }
    if (refused) {
        err << "navorel-import ais: nothing written\n";
        return 1;
    }
    // Must follow the last input and precede the questions for crossings and passages below.
    finder.Finish();
    if (finder.Crossings() == 0) {
        err << "navorel-import ais: no track crosses the gate; nothing written\n";
        return 1;
    }

    // Groups of passages: per ship and dimension set, at most a run's passages each.
    struct Group {
        std::uint32_t Mmsi;
        AisDimensions Dimensions;
        std::vector<const AisPassage *> Passages;
        std::string Name, Ship;
        std::vector<std::string> Trials;
    };
    std::vector<Group> groups;
    // Keyed by the address of the passage inside the finder, as are the pointers in the groups.
    // The finder must therefore take no more data from here on.
    std::map<const AisPassage *, std::pair<std::string, std::string>> placed; // trial, group
    std::vector<OutputFile> files;
    const fs::path study(request.Study);
    for (const AisPassage &p : finder.Passages()) {
        if (!p.Left.empty())
            continue;
        // Only the last group is compared, so a group gathers neighbours in the finder's order. A
        // change of ship or dimensions opens a new group, and so does the passage after the one
        // that fills a group to MaxPassages.
        if (groups.empty() || groups.back().Mmsi != p.Mmsi ||
            groups.back().Dimensions != p.Dimensions ||
            groups.back().Passages.size() == MaxPassages)
            groups.push_back({p.Mmsi, p.Dimensions, {}, {}, {}, {}});
        groups.back().Passages.push_back(&p);
    }
    if (groups.empty()) {
        // No return yet: the summary below tells why each passage was left, and the function ends
        // after printing it.
        err << "navorel-import ais: no passage is taken; nothing written\n";
    }
    std::set<std::string> shipFiles;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        Group &g = groups[i];
        const AisShip &ship = finder.Ships().at(g.Mmsi);
        // A ship's groups are numbered only when there is more than one, which shows in a
        // neighbour with the same MMSI. Groups of ships 1, 1 and 2 are named "mmsi1-1", "mmsi1-2"
        // and "mmsi2".
        const bool several = (i > 0 && groups[i - 1].Mmsi == g.Mmsi) ||
                             (i + 1 < groups.size() && groups[i + 1].Mmsi == g.Mmsi);
        int index = 1;
        for (std::size_t k = 0; k < i; ++k)
            index += groups[k].Mmsi == g.Mmsi ? 1 : 0;
        g.Name = "mmsi" + std::to_string(g.Mmsi) + (several ? "-" + std::to_string(index) : "");
        const AisDimensions &d = g.Dimensions;
        g.Ship = "Ships/" + std::to_string(g.Mmsi) + "-" + std::to_string(d.ToBow) + "-" +
                 std::to_string(d.ToStern) + "-" + std::to_string(d.ToPort) + "-" +
                 std::to_string(d.ToStarboard) + ".txt";
        // The name holds the ship and its four dimensions, so groups split at MaxPassages share
        // one ship file. insert reports true the first time only, which keeps the file from being
        // listed twice.
        if (shipFiles.insert(g.Ship).second) {
            std::string text;
            ShipFileText(ship, d, text); // checked when the passages were taken
            files.push_back({(study / g.Ship).string(), text});
        }
        for (const AisPassage *p : g.Passages) {
            const std::string trial = "Trials/ais-" + std::to_string(p->Mmsi) + "-" +
                                      DateTime(p->StartTime, true) + ".txt";
            files.push_back({(study / trial).string(),
                             WriteTrialText(TrialLayout::CompassUtm, p->Records).Starboard});
            g.Trials.push_back(trial);
            placed[p] = {trial, g.Name};
        }
    }

    // The study files, as many as the study runner takes scenarios each.
    constexpr std::size_t ScenariosPerStudy = 8;
    const char hemisphere = o.South ? 'S' : 'N';
    std::vector<std::string> studyFiles;
    const fs::path studyFile(request.StudyFile);
    for (std::size_t first = 0; first < groups.size(); first += ScenariosPerStudy) {
        // The first study file keeps the requested name and the later ones count from 2: 20 groups
        // with the name "ais.toml" give "ais.toml", "ais-2.toml" and "ais-3.toml" with 8, 8 and 4
        // scenarios.
        const std::size_t n = first / ScenariosPerStudy;
        const std::string name = n == 0 ? studyFile.string()
                                        : (studyFile.parent_path() /
                                           (studyFile.stem().string() + "-" +
                                            std::to_string(n + 1) + studyFile.extension().string()))
                                              .string();
        std::string text = "# Passages of AIS traffic through the gate (UTM zone " +
                           std::to_string(o.Zone) + hemisphere +
                           "), made by navorel-import ais; one scenario per ship and set of "
                           "dimensions.\n# Trials in the UTM grid of that zone, headings "
                           "turned to grid north.\n\n[options]\nheading = \"compass\"\n"
                           "coordinates = \"utm\"\n";
        for (std::size_t i = first; i < std::min(groups.size(), first + ScenariosPerStudy); ++i) {
            const Group &g = groups[i];
            const AisShip &ship = finder.Ships().at(g.Mmsi);
            text += "\n[[scenario]]\nname = " + TomlString(g.Name) + "    # " +
                    (ship.Name.empty() ? std::string("no name") : Utf8Text(ship.Name)) + ", " +
                    std::to_string(g.Passages.size()) + " passages\nship = " + TomlString(g.Ship) +
                    "\ntrials = [";
            for (std::size_t k = 0; k < g.Trials.size(); ++k)
                text += std::string(k == 0 ? "" : ",") + "\n    " + TomlString(g.Trials[k]);
            // TOML allows the comma after the last element of an array.
            text += ",\n]\n";
        }
        files.push_back({(study / name).string(), text});
        studyFiles.push_back(name);
    }

    // The summary.
    std::string summary =
        "AIS import: gate in UTM zone " + std::to_string(o.Zone) + hemisphere + "\n";
    if (nmeaFiles > 0) {
        summary += "Sentences: " + std::to_string(decoder.Sentences()) + " AIS sentences read\n";
        // Runs over the values below Count, so a new reason placed before Count appears without a
        // change here. NotAis is left to its own line below, since other sentences in a log are
        // nothing unusual.
        for (int r = 0; r < static_cast<int>(AisReject::Count); ++r) {
            const auto reason = static_cast<AisReject>(r);
            if (reason != AisReject::NotAis && decoder.Rejected(reason) > 0)
                summary += "  left: " + std::string(AisRejectText(reason)) + ": " +
                           std::to_string(decoder.Rejected(reason)) + "\n";
        }
        if (decoder.Rejected(AisReject::NotAis) > 0)
            summary += "  other lines passed over: " +
                       std::to_string(decoder.Rejected(AisReject::NotAis)) + "\n";
    }
    if (counts.RowsRead > 0)
        summary += "Rows: " + std::to_string(counts.RowsRead) + " rows of AIS exports read\n";
    for (const auto &[reason, n] : counts.Rows)
        summary += "  left: " + reason + ": " + std::to_string(n) + "\n";
    for (const auto &[reason, n] : finder.Unused())
        summary += "  position reports left: " + reason + ": " + std::to_string(n) + "\n";
    std::size_t taken = 0, left = 0;
    for (const AisPassage &p : finder.Passages())
        (p.Left.empty() ? taken : left) += 1;
    summary += "Ships: " + std::to_string(finder.Ships().size()) +
               "; passages: " + std::to_string(taken) + " taken, " + std::to_string(left) +
               " left; " + std::to_string(groups.size()) + " scenarios\n";
    for (const auto &[mmsi, ship] : finder.Ships()) {
        summary += "\nMMSI " + std::to_string(mmsi) +
                   (ship.Name.empty() ? "" : " \"" + Utf8Text(ship.Name) + "\"") +
                   (ship.HasShipType ? ", type " + std::to_string(ship.ShipType) : "") +
                   (ship.HasDimensions ? ", " + DimensionsText(ship.Dimensions) : "") + ", " +
                   std::to_string(ship.Reports) + " position reports\n";
        bool any = false;
        for (const AisPassage &p : finder.Passages()) {
            if (p.Mmsi != mmsi)
                continue;
            any = true;
            // Only the start carries a date. A passage over midnight therefore shows an end
            // earlier than its start, such as 23:50:00 to 00:20:00.
            summary += "  passage " + DateTime(p.StartTime, false) + " to " +
                       DateTime(p.EndTime, false).substr(11) + " UTC, crossing at " +
                       DateTime(p.CrossingTime, false).substr(11) + " toward " +
                       FormatFixedHalfEven(p.CourseDeg, 0) + " deg: ";
            if (p.Left.empty()) {
                // Passages with an empty Left are exactly those grouped above, so at finds each of
                // them; it would throw for one that was not placed.
                const auto &[trial, group] = placed.at(&p);
                summary += "taken, " + std::to_string(p.Records.size()) + " time steps -> " +
                           trial + " (scenario " + group + ")";
                if (p.CogHeadings > 0)
                    summary +=
                        "; course for heading in " + std::to_string(p.CogHeadings) + " reports";
            } else {
                summary += "left: " + p.Left;
            }
            if (!p.Note.empty())
                summary += "; " + p.Note;
            summary += "\n";
        }
        if (!any)
            summary += "  no passage: the track does not cross the gate\n";
    }
    // Printed before anything is written, so the user has the summary even when the writing fails.
    out << summary;
    if (groups.empty())
        return 1;
    const std::string summaryName =
        (studyFile.parent_path() / (studyFile.stem().string() + "-summary.txt")).string();
    // The summary joins the same list and is written together with the files it describes, beside
    // the study file: "ais.toml" gives "ais-summary.txt".
    files.push_back({(study / summaryName).string(), summary});

    std::string error;
    InputFiles logs;
    for (const std::string &input : request.Inputs)
        logs.Add("the log", input);
    if (!WriteAllOrNothing(files, request.Overwrite, error, logs)) {
        err << error << "\nnavorel-import ais: nothing written\n";
        return 1;
    }
    out << "\nWritten into " << request.Study << ": " << taken << " trials, " << shipFiles.size()
        << " ship files, the summary " << summaryName
        << ".\nThe area configuration must be in the grid of UTM zone " << static_cast<int>(o.Zone)
        << hemisphere << ". Run the study there with:\n";
    for (const std::string &s : studyFiles)
        out << "  navorel-study " << ShellWord(s) << "\n";
    return 0;
}

} // namespace navorel
