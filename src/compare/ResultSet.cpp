#include "compare/ResultSet.h"

#include "area/Statistics.h"
#include "io/AreaConfiguration.h"
#include "io/InputFile.h"
#include "io/ResultFileNames.h"
#include "io/Sha256.h"
#include "io/TextReader.h"
#include "stats/StationStatisticsFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace navorel {

namespace {

using Json = nlohmann::json;

// A station that no passage reached has its extents at 1e8 m in the boundary file.
constexpr double UnreachedExtent = 1e7;
// Axes of two sets are the same when their ends and discretization agree to this, in
// metres: the configuration's numbers are read from text with a few decimals.
constexpr double SameAxisTolerance = 1e-6;

// A file of the result folder, or one its manifest names, read whole as the run reads its
// inputs: a regular file only, never waited on, within the bound of an input. found says
// whether the file is there at all; problem why it cannot be read ("" when it was).
std::string ReadWhole(const std::string &path, bool &found, std::string &problem) {
    std::string text;
    problem = ReadInputFile(path, text, MaxInputFileBytes);
    found = problem != "not found";
    return text;
}

// The boundary file and the station statistics hold a header and a row per station: at
// most this many lines.
constexpr std::size_t MaxResultLines = 1 + MaxAxes * MaxStations;

// The lines of a text, at most MaxResultLines of them; more says whether the text holds
// more.
std::vector<std::string> Lines(const std::string &text, bool &more) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    more = false;
    while (start < text.size()) {
        if (lines.size() == MaxResultLines) {
            more = true;
            break;
        }
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The numbers of a line: fields separated by runs of blanks, or by single commas (where an
// empty field is NaN). Returns false when a field is not a number.
bool Numbers(const std::string &line, char separator, std::vector<double> &out) {
    out.clear();
    std::vector<std::string> fields;
    if (separator == ',') {
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = line.find(',', start);
            // For the last field comma is npos; the count is then larger than the rest of the
            // line, and substr stops at its end.
            fields.push_back(line.substr(start, comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    } else {
        std::istringstream words(line);
        for (std::string w; words >> w;)
            fields.push_back(w);
    }
    for (const std::string &field : fields) {
        if (field.empty() && separator == ',') {
            // "1,,3" gives 1, NaN, 3. A written "nan" or "inf" is refused below, so a NaN in out
            // stands for an empty field.
            out.push_back(NAN);
            continue;
        }
        char *end = nullptr;
        // strtod sets errno on a range error but does not clear it, so a value left by an earlier
        // call would make a good number fail.
        errno = 0;
        const double v = std::strtod(field.c_str(), &end);
        // end must have reached the end of the field: "12x" stops at the x and is refused.
        if (field.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
            return false;
        out.push_back(v);
    }
    return true;
}

// Whether the JSON text nests arrays and objects deeper than most: a run manifest nests
// four deep, and a text of millions of brackets would take gigabytes once parsed.
bool NestedDeeperThan(const std::string &text, int most) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > most)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Gives an empty string when the key is missing or holds something other than a string, so
// optional manifest entries need no check by the caller. contains has to come first, because
// operator[] on a const object requires the key to exist.
std::string Text(const Json &j, const char *key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// The axes of the area configuration in the study folder, read as the run reads them.
bool ReadAxes(const std::string &studyFolder, TResultSet &set, std::string &error) {
    const std::string config = studyFolder + "/" + AreaConfigurationName;
    if (const std::string problem = InputFileProblem(config); !problem.empty()) {
        error = config + ": " + problem + " (its axes place the boundaries of " + set.Folder + ")";
        return false;
    }
    std::vector<ConfiguredAxis> axes;
    if (!ReadConfiguredAxes(config, axes)) {
        error = config + ": cannot be read (its axes place the boundaries of " + set.Folder + ")";
        return false;
    }
    for (const ConfiguredAxis &a : axes) {
        TComparedAxis axis;
        axis.StartX = a.StartX;
        axis.StartY = a.StartY;
        axis.StopX = a.StopX;
        axis.StopY = a.StopY;
        axis.Discretization = a.Discretization;
        set.Axes.push_back(axis);
    }
    return true;
}

// Signed distance of (x, y) to the right of the axis line, seen from its start.
double RightOf(const TComparedAxis &axis, double x, double y) {
    // The cross product of the axis direction and the offset from its start, divided by the axis
    // length, so the two ends must differ. For an axis from (0, 0) to (0, 100) the point (5, 50)
    // gives (5 * 100 - 50 * 0) / 100 = 5, and (-5, 50) gives -5.
    const double ux = axis.StopX - axis.StartX, uy = axis.StopY - axis.StartY;
    const double length = std::hypot(ux, uy);
    return ((x - axis.StartX) * uy - (y - axis.StartY) * ux) / length;
}

// The boundary rows of one axis: rows[k] holds the 12 numbers of station k + 1.
void PlaceBoundaryRows(TComparedAxis &axis, const std::vector<std::array<double, 12>> &rows) {
    // Which point of each pair lies to the right: the outermost points of the reached
    // stations decide for the whole axis.
    double firstRightBy = 0;
    for (const auto &r : rows)
        if (std::fabs(RightOf(axis, r[0], r[1])) < UnreachedExtent)
            firstRightBy += RightOf(axis, r[0], r[1]) - RightOf(axis, r[2], r[3]);
    const bool firstIsRight = firstRightBy >= 0;
    for (const auto &r : rows) {
        TComparedStation s;
        // The station's point as the run computes it for the station statistics, so that
        // the comparison's rows join theirs on the written x and y.
        StationPointOfAxis(axis.StartX, axis.StartY, axis.StopX, axis.StopY, axis.Discretization,
                           static_cast<int>(axis.Stations.size() + 1), 0, s.X, s.Y);
        s.Reached = std::fabs(RightOf(axis, r[0], r[1])) < UnreachedExtent &&
                    std::fabs(RightOf(axis, r[2], r[3])) < UnreachedExtent;
        for (int kind = 0; kind < 3; ++kind) {
            const double *right = &r[static_cast<std::size_t>(4 * kind + (firstIsRight ? 0 : 2))];
            const double *left = &r[static_cast<std::size_t>(4 * kind + (firstIsRight ? 2 : 0))];
            auto &points = s.Points[static_cast<std::size_t>(kind)];
            points = {right[0], right[1], left[0], left[1]};
            TSides &e = s.Extents[static_cast<std::size_t>(kind)];
            e.Right = RightOf(axis, right[0], right[1]);
            e.Left = -RightOf(axis, left[0], left[1]);
            e.Known = s.Reached;
        }
        axis.Stations.push_back(s);
    }
}

// The tolerance extents from the station statistics. Columns (0-based): axis 0, station 1,
// x 2, y 3, passages 4, max_of_max 9, min_of_min 10, tolerance_upper 18, tolerance_lower 19.
bool ReadStationStatistics(const std::string &path, TResultSet &set, std::string &error) {
    bool found = false;
    std::string problem;
    bool more = false;
    const std::vector<std::string> lines = Lines(ReadWhole(path, found, problem), more);
    if (!found)
        return true;
    if (!problem.empty()) {
        error = path + ": " + problem;
        return false;
    }
    if (more) {
        error = path + ": more than " + std::to_string(MaxResultLines) +
                " lines, the header and a row for each of 10 axes of 4000 stations";
        return false;
    }
    if (lines.empty() || lines[0].rfind(StationStatisticsHeader, 0) != 0) {
        error = path + ":1: not the header of the station statistics";
        return false;
    }
    struct Row {
        double maxOfMax, minOfMin, upper, lower;
    };
    std::vector<std::vector<Row>> rows(set.Axes.size());
    std::vector<double> f;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string where = path + ":" + std::to_string(i + 1) + ": ";
        if (lines[i].empty())
            continue;
        if (!Numbers(lines[i], ',', f) || f.size() < 20) {
            error = where + "not a row of the station statistics";
            return false;
        }
        const double axis = f[0], station = f[1];
        if (!(axis >= 1 && axis <= static_cast<double>(set.Axes.size())) ||
            station != static_cast<double>(rows[static_cast<std::size_t>(axis) - 1].size() + 1)) {
            error = where + "axis " + std::to_string(static_cast<long long>(axis)) + ", station " +
                    std::to_string(static_cast<long long>(station)) +
                    " out of order or beyond the boundary file";
            return false;
        }
        rows[static_cast<std::size_t>(axis) - 1].push_back({f[9], f[10], f[18], f[19]});
    }
    for (std::size_t a = 0; a < set.Axes.size(); ++a) {
        TComparedAxis &axis = set.Axes[a];
        if (rows[a].size() != axis.Stations.size()) {
            error = path + ": axis " + std::to_string(a + 1) + " has " +
                    std::to_string(rows[a].size()) + " stations, the boundary file " +
                    std::to_string(axis.Stations.size());
            return false;
        }
        // The side of the positive offsets, from the axis's ends.
        const bool rightIsPositive = PositiveOffsetsRight(axis.StartX, axis.StopX);
        for (std::size_t k = 0; k < rows[a].size(); ++k) {
            TComparedStation &s = axis.Stations[k];
            const Row &r = rows[a][k];
            TSides &t = s.Extents[static_cast<std::size_t>(BoundaryKind::Tolerance)];
            t.Known = s.Reached && !std::isnan(r.upper) && !std::isnan(r.lower);
            if (!t.Known)
                continue;
            t.Right = rightIsPositive ? r.upper : -r.lower;
            t.Left = rightIsPositive ? -r.lower : r.upper;
            // The points of the bounds, across the axis at the station's point.
            const double ux = axis.StopX - axis.StartX, uy = axis.StopY - axis.StartY;
            const double length = std::hypot(ux, uy);
            const double rx = uy / length, ry = -ux / length; // unit vector to the right
            s.Points[static_cast<std::size_t>(BoundaryKind::Tolerance)] = {
                s.X + t.Right * rx, s.Y + t.Right * ry, s.X - t.Left * rx, s.Y - t.Left * ry};
        }
    }
    set.HasStatistics = true;
    return true;
}

} // namespace

void AddInputsOf(const TResultSet &set, InputFiles &inputs) {
    const std::string of = " of set " + set.Name;
    inputs.Add("the run manifest" + of, set.Folder + "/run.json");
    inputs.Add("the boundary file" + of, set.Folder + "/" + BoundaryFileName);
    inputs.Add("the station statistics" + of, set.Folder + "/" + StationStatisticsFileName);
    inputs.Add("the area configuration" + of, set.StudyFolder + "/" + AreaConfigurationName);
    for (const TManifestInput &in : set.Inputs)
        if (!in.Path.empty())
            inputs.Add("the " + in.Role + of,
                       in.Path.front() == '/' ? in.Path : set.StudyFolder + "/" + in.Path);
}

// The sum holds also when both boundaries lie on one side: 60 + (-20) = 40 m. Known is not looked
// at here, so callers have to check it first.
double StationWidth(const TComparedStation &station, BoundaryKind kind) {
    const TSides &e = station.Extents[static_cast<std::size_t>(kind)];
    return e.Right + e.Left;
}

bool ReadResultSet(const std::string &name, const std::string &folder, TResultSet &set,
                   std::string &error) {
    set = TResultSet{};
    set.Name = name;
    set.Folder = folder;
    const std::string manifestPath = folder + "/run.json";
    bool found = false;
    std::string problem;
    const std::string manifestText = ReadWhole(manifestPath, found, problem);
    if (!found) {
        error = manifestPath + ": not found (is " + folder + " a result folder?)";
        return false;
    }
    if (!problem.empty()) {
        error = manifestPath + ": " + problem;
        return false;
    }
    if (NestedDeeperThan(manifestText, 32)) {
        error = manifestPath + ": not a run manifest (nested deeper than any manifest)";
        return false;
    }
    Json manifest;
    try {
        manifest = Json::parse(manifestText);
    } catch (const Json::exception &e) {
        error = manifestPath + ": not a run manifest (" + e.what() + ")";
        return false;
    }
    if (!manifest.is_object() || !manifest.contains("counts") ||
        !manifest["counts"].contains("stations") || !manifest["counts"]["stations"].is_array()) {
        error = manifestPath + ": not a run manifest (no station counts)";
        return false;
    }
    set.StudyFolder = Text(manifest, "study_folder");
    set.Created = Text(manifest, "created_utc");
    if (manifest.contains("options") && manifest["options"].is_object())
        for (const auto &[key, value] : manifest["options"].items())
            set.Options += (set.Options.empty() ? "" : ", ") + key + " " + value.dump();
    if (manifest.contains("inputs") && manifest["inputs"].is_array())
        for (const Json &in : manifest["inputs"])
            if (in.is_object())
                set.Inputs.push_back({Text(in, "role"), Text(in, "path"), Text(in, "sha256"),
                                      in.contains("bytes") && in["bytes"].is_number_integer()
                                          ? in["bytes"].get<long long>()
                                          : 0});
    std::vector<std::size_t> stations;
    for (const Json &n : manifest["counts"]["stations"]) {
        if (!n.is_number_unsigned()) {
            error = manifestPath + ": a station count that is not a count";
            return false;
        }
        stations.push_back(n.get<std::size_t>());
        if (stations.back() > MaxStations) {
            error = manifestPath + ": " + std::to_string(stations.back()) +
                    " stations on an axis, at most " + std::to_string(MaxStations);
            return false;
        }
    }

    if (!ReadAxes(set.StudyFolder, set, error))
        return false;
    if (set.Axes.size() != stations.size()) {
        error = manifestPath + ": " + std::to_string(stations.size()) + " axes, its study's " +
                AreaConfigurationName + " now " + std::to_string(set.Axes.size());
        return false;
    }
    for (const TManifestInput &in : set.Inputs)
        if (in.Role == "area configuration" && !in.Sha256.empty()) {
            // A path of the manifest is read as any input is, whatever it names.
            bool there = false;
            const std::string now = ReadWhole(in.Path, there, problem);
            if (there && !problem.empty())
                set.Warnings.push_back(in.Path + ", the area configuration of the run of " +
                                       folder + ", cannot be compared with it: " + problem);
            else if (there && Sha256Hex(now) != in.Sha256)
                set.Warnings.push_back(in.Path + " has changed since the run of " + folder +
                                       ": the axes are those of the file as it is now");
        }

    const std::string boundaryPath = folder + "/" + BoundaryFileName;
    bool more = false; // rows beyond the stations counted are not read
    const std::vector<std::string> lines = Lines(ReadWhole(boundaryPath, found, problem), more);
    if (!problem.empty()) {
        error = boundaryPath + ": " + problem;
        return false;
    }
    std::size_t line = 1; // the header
    std::vector<double> f;
    for (std::size_t a = 0; a < set.Axes.size(); ++a) {
        std::vector<std::array<double, 12>> rows;
        for (std::size_t k = 0; k < stations[a]; ++k) {
            if (line >= lines.size()) {
                error = boundaryPath + ": ends in axis " + std::to_string(a + 1) + " at station " +
                        std::to_string(k + 1) + " of " + std::to_string(stations[a]);
                return false;
            }
            if (!Numbers(lines[line], ' ', f) || f.size() != 12) {
                error = boundaryPath + ":" + std::to_string(line + 1) +
                        ": not a boundary row of 12 numbers";
                return false;
            }
            std::array<double, 12> row{};
            std::copy(f.begin(), f.end(), row.begin());
            rows.push_back(row);
            ++line;
        }
        PlaceBoundaryRows(set.Axes[a], rows);
    }
    return ReadStationStatistics(folder + "/" + StationStatisticsFileName, set, error);
}

std::vector<std::vector<TPoint>> BoundaryLines(const TComparedAxis &axis, BoundaryKind kind,
                                               bool right) {
    // Starts with one empty line that the first known station fills. An unknown station opens a
    // new line unless the current one is still empty, so a long gap does not pile up empty lines.
    std::vector<std::vector<TPoint>> lines(1);
    const std::size_t k = static_cast<std::size_t>(kind);
    for (const TComparedStation &s : axis.Stations) {
        // Goes by Known and not by Reached, so a missing tolerance breaks the tolerance line while
        // the other kinds run on.
        if (!s.Extents[k].Known) {
            if (!lines.back().empty())
                lines.emplace_back();
            continue;
        }
        lines.back().push_back(right ? TPoint{s.Points[k][0], s.Points[k][1]}
                                     : TPoint{s.Points[k][2], s.Points[k][3]});
    }
    // A line needs two points. With stations 1 to 3, 5, and 7 to 8 known, the result is one line
    // of three points and one of two; station 5 is dropped, as is an empty line left at the end.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::vector<TPoint> &l) { return l.size() < 2; }),
                lines.end());
    return lines;
}

// Holds each set against the first, the baseline, and stops at the first difference. After success
// the same axis index and station index mean the same place in all sets, which the drawing code
// relies on. sets must not be empty.
bool CheckComparable(const std::vector<TResultSet> &sets, std::string &error) {
    const TResultSet &base = sets.front();
    for (std::size_t i = 1; i < sets.size(); ++i) {
        const TResultSet &s = sets[i];
        const std::string who = "set " + s.Name + " (" + s.Folder + ")";
        // The axis named is the first one without a counterpart: four axes against a baseline of
        // three report axis 4.
        if (s.Axes.size() > base.Axes.size()) {
            error = who + ": axis " + std::to_string(base.Axes.size() + 1) +
                    " is not in the baseline " + base.Name + ", which has " +
                    std::to_string(base.Axes.size()) + " axes";
            return false;
        }
        if (s.Axes.size() < base.Axes.size()) {
            error = who + ": axis " + std::to_string(s.Axes.size() + 1) + " of the baseline " +
                    base.Name + " is missing: the set has " + std::to_string(s.Axes.size()) +
                    " axes";
            return false;
        }
        for (std::size_t a = 0; a < s.Axes.size(); ++a) {
            const TComparedAxis &x = s.Axes[a], &b = base.Axes[a];
            const std::string axis = who + ": axis " + std::to_string(a + 1);
            // An absolute tolerance and not equality, applied to the four coordinates and the
            // discretization alike.
            const auto near = [](double p, double q) {
                return std::fabs(p - q) <= SameAxisTolerance;
            };
            if (!near(x.StartX, b.StartX) || !near(x.StartY, b.StartY) || !near(x.StopX, b.StopX) ||
                !near(x.StopY, b.StopY) || !near(x.Discretization, b.Discretization)) {
                char text[400];
                std::snprintf(text, sizeof text,
                              " runs from (%.3f, %.3f) to (%.3f, %.3f) every %.3f m, the "
                              "baseline's from (%.3f, %.3f) to (%.3f, %.3f) every %.3f m",
                              x.StartX, x.StartY, x.StopX, x.StopY, x.Discretization, b.StartX,
                              b.StartY, b.StopX, b.StopY, b.Discretization);
                error = axis + text;
                return false;
            }
            // Equal axes do not ensure equal counts, as these come from each run's manifest;
            // widths are compared station by station.
            if (x.Stations.size() != b.Stations.size()) {
                error = axis + ": " + std::to_string(x.Stations.size()) +
                        " stations, the baseline's " + std::to_string(b.Stations.size());
                return false;
            }
        }
    }
    return true;
}

} // namespace navorel
