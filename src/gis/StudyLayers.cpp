/*
 * Turns the state and result files of a completed run into an ordered list of plain layers, each a
 * field list plus features whose values follow that list by position. StudyLayers drives it: one
 * helper per group of layers builds them locally and appends them once filled, so the order of the
 * calls is the order of the layers. Axes, stations, chart features, clearances, widths and track
 * segments come from memory, while boundaries and tracks are read back from files and can stop the
 * export with a message. State's tables count axes, passages, stations and records from 1, whereas
 * the vectors built or passed in here count from 0.
 */
#include "gis/StudyLayers.h"

#include "area/Statistics.h"
#include "geo/Angles.h"
#include "gis/Clearances.h"
#include "gis/CompletedRun.h"
#include "io/ResultFileNames.h"
#include "io/ResultFiles.h"
#include "io/TextReader.h"
#include "state/ExtraOptions.h"
#include "stats/FairwayWidths.h"
#include "stats/StationSummary.h"
#include "stats/ToleranceLines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace navorel {

namespace {

// Starts a layer with no features. The order of the fields given here is binding: each feature
// added later must list its values in the same order and number, since nothing but position ties a
// value to its field.
GisLayer Layer(std::string name, GisGeometryKind kind, std::vector<GisField> fields) {
    return GisLayer{std::move(name), kind, std::move(fields), {}};
}

// For messages only: the file is shown by its bare name under Results/, whatever folder the path
// points to.
std::string ResultsName(const std::string &path) { return "Results/" + NamePart(path); }

// Station s lies s discretization steps from the axis start, so the start itself is not a station:
// with a step of 50 m, station 3 has distance_m 150.
void AddAxes(std::vector<GisLayer> &layers) {
    GisLayer axes = Layer("axes", GisGeometryKind::LineString,
                          {{"axis", GisFieldType::Integer},
                           {"discretization_m", GisFieldType::Real},
                           {"bearing_deg", GisFieldType::Real},
                           {"stations", GisFieldType::Integer}});
    GisLayer stations = Layer("stations", GisGeometryKind::Point,
                              {{"axis", GisFieldType::Integer},
                               {"station", GisFieldType::Integer},
                               {"distance_m", GisFieldType::Real}});
    const TAxisTable &a = State.AxisTable;
    const std::size_t count = std::min<std::size_t>(State.AxisCount, MaxAxes);
    for (std::size_t k = 1; k <= count; ++k) {
        const auto axis = static_cast<std::uint8_t>(k);
        GisFeature line;
        // The bearing is held in radians in the axis table and leaves here in degrees, as the
        // field name says.
        line.Values = {static_cast<long long>(k), a.Discretization[k],
                       static_cast<double>(a.Bearing[k] * RadToDeg),
                       static_cast<long long>(State.OutputStationCount[k])};
        line.Points = {{a.StartX[k], a.StartY[k]}, {a.StopX[k], a.StopY[k]}};
        axes.Features.push_back(std::move(line));
        for (int s = 1; s <= State.OutputStationCount[k]; ++s) {
            GisFeature station;
            TPoint at{};
            // Offset 0 puts the point on the axis itself; AddClearances uses the same function
            // with offsets to either side.
            StationPoint(s, axis, 0.0, at.x, at.y);
            station.Values = {static_cast<long long>(k), static_cast<long long>(s),
                              static_cast<double>(static_cast<Extended>(s) * a.Discretization[k])};
            station.Points = {at};
            stations.Features.push_back(std::move(station));
        }
    }
    layers.push_back(std::move(axes));
    layers.push_back(std::move(stations));
}

// The tolerance bounds of an axis as lines of the kind "tolerance": one line per side for
// every run of two or more consecutive stations that have bounds.
void AddToleranceLines(GisLayer &boundaries, std::uint8_t axis, bool firstIsRight) {
    const std::size_t stations = std::min<std::size_t>(State.OutputStationCount[axis], MaxStations);
    std::vector<TolerancePair> run;
    // Writes the collected run as two lines, one per side, and empties it in either case, so a run
    // of a single station is dropped rather than joined to the next. With bounds at stations 1, 2,
    // 3 and 5 the result is one pair of lines through 1 to 3 and nothing for 5.
    const auto flush = [&] {
        if (run.size() >= 2)
            for (const bool first : {true, false}) {
                GisFeature line;
                // The comparison covers both orientations: the first points are "right" when
                // firstIsRight holds and "left" when it does not, and the second points get the
                // other side.
                line.Values = {static_cast<long long>(axis), std::string("tolerance"),
                               std::string(first == firstIsRight ? "right" : "left")};
                for (const TolerancePair &pair : run)
                    line.Points.push_back(first ? pair.First : pair.Second);
                boundaries.Features.push_back(std::move(line));
            }
        run.clear();
    };
    for (std::size_t k = 1; k <= stations; ++k) {
        const TolerancePair pair = ToleranceBoundaryPair(axis, static_cast<int>(k));
        if (pair.Valid)
            run.push_back(pair);
        else
            flush();
    }
    // A run that reaches the last station has no station without bounds after it to end it, so it
    // is written here.
    flush();
}

} // namespace

// Reads twelve numbers per line, six x and y pairs, until the end of the file or the first
// incomplete row, then compares the number of rows with the stations in State. After a false
// return rows may still hold what was read up to that point.
bool ReadBoundaryRows(std::vector<std::array<TPoint, 6>> &rows, std::string &error) {
    rows.clear();
    const std::string path = BoundaryFilePath();
    TextReader file;
    if (!file.Open(path)) {
        error = ResultsName(path) + " could not be read";
        return false;
    }
    // The first line holds no row and is passed over.
    file.SkipLine();
    while (!file.AtEnd()) {
        std::array<TPoint, 6> row{};
        // ReadDouble hands back a number in any case, so each one is followed by the question
        // whether it came from a token; one miss marks the whole row as incomplete.
        bool complete = true;
        for (TPoint &point : row) {
            point.x = file.ReadDouble();
            complete = complete && file.LastNumberFromToken();
            point.y = file.ReadDouble();
            complete = complete && file.LastNumberFromToken();
        }
        file.SkipLine();
        // An incomplete row is not an error by itself: it may be just an empty end of the file.
        // The count below decides. If two axes have 10 and 12 stations, 22 rows are expected, and
        // a file that breaks off within row 18 yields 17 and is refused.
        if (!complete)
            break;
        rows.push_back(row);
    }
    // Asked for separately from the count, so that a read error fails the call even when the
    // number of rows happens to fit.
    const bool readError = file.TakeReadError();

    std::size_t expected = 0;
    const std::size_t axes = std::min<std::size_t>(State.AxisCount, MaxAxes);
    for (std::size_t k = 1; k <= axes; ++k)
        expected += State.OutputStationCount[k];
    if (readError || rows.size() != expected) {
        error = ResultsName(path) + " holds " + std::to_string(rows.size()) +
                " readable rows where the run reported " + std::to_string(expected) + " stations";
        return false;
    }
    return true;
}

namespace {

// The six boundary lines of every axis from the rows of "pasy.txt": per row the right and
// the left point of the outermost, the mean and the two-standard-deviation boundaries.
bool AddBoundaries(std::vector<GisLayer> &layers, std::string &error) {
    // The rows carry no axis or station number that is read here; they are assigned to axes purely
    // by their order, which is why ReadBoundaryRows insists on the exact total.
    GisLayer boundaries = Layer("boundaries", GisGeometryKind::LineString,
                                {{"axis", GisFieldType::Integer},
                                 {"kind", GisFieldType::Text},
                                 {"side", GisFieldType::Text}});
    std::vector<std::array<TPoint, 6>> rows;
    if (!ReadBoundaryRows(rows, error))
        return false;
    const std::size_t axes = std::min<std::size_t>(State.AxisCount, MaxAxes);

    static const char *const Kinds[3] = {"outermost", "mean", "two_sd"};
    // Index in rows, from 0, of the current axis's first station.
    std::size_t first = 0;
    for (std::size_t k = 1; k <= axes; ++k) {
        const std::size_t n = State.OutputStationCount[k];
        // The first point of each pair lies towards the right-hand side of the axis; on a
        // north-south axis the positive offsets go to the other side, and with them the
        // pairs change sides.
        const bool firstIsRight = State.AxisTable.StartX[k] != State.AxisTable.StopX[k];
        // A line needs two points, so an axis with a single station gets no boundary lines, though
        // its row still counts in the advance below.
        if (n >= 2) {
            for (int column = 0; column < 6; ++column) {
                GisFeature line;
                // Columns 0 and 1 are the outermost pair, 2 and 3 the mean, 4 and 5 the
                // two-standard-deviation pair; the even one is the first point. Column 3 with
                // firstIsRight set gives kind "mean" and side "left"; with it unset, side "right".
                const bool right = (column % 2 == 0) == firstIsRight;
                line.Values = {static_cast<long long>(k), std::string(Kinds[column / 2]),
                               std::string(right ? "right" : "left")};
                for (std::size_t r = first; r < first + n; ++r)
                    line.Points.push_back(rows[r][static_cast<std::size_t>(column)]);
                boundaries.Features.push_back(std::move(line));
            }
        }
        if (ExtraOptions.ToleranceLines)
            AddToleranceLines(boundaries, static_cast<std::uint8_t>(k), firstIsRight);
        // Advances for every axis, also one without lines, or the following axes would take the
        // wrong rows. Axes of 10, 1 and 12 stations start at rows 0, 10 and 11.
        first += n;
    }
    layers.push_back(std::move(boundaries));
    return true;
}

// The areas must have been computed for the run now in State, because passage p is matched to
// areas.Passages[p - 1] by number alone. A passage without area still gets its feature, with no
// polygons.
void AddSweptAreas(const SweptAreas &areas, std::vector<GisLayer> &layers) {
    GisLayer passages = Layer("swept_area_passages", GisGeometryKind::MultiPolygon,
                              {{"passage", GisFieldType::Integer},
                               {"trial", GisFieldType::Text},
                               {"records", GisFieldType::Integer},
                               {"area_m2", GisFieldType::Real}});
    for (std::size_t p = 1; p <= areas.Passages.size() && p <= MaxTrialNames; ++p) {
        GisFeature feature;
        // Without axes no passage was processed, so the record counts in State do not belong to
        // this run and 0 is written instead.
        const long long records = State.AxisCount == 0 ? 0 : State.RecordCount[p];
        feature.Values = {static_cast<long long>(p), NamePart(State.TrialList[p]), records,
                          areas.Passages[p - 1].AreaM2};
        feature.Polygons = areas.Passages[p - 1].Polygons;
        passages.Features.push_back(std::move(feature));
    }
    GisLayer overall =
        Layer("swept_area", GisGeometryKind::MultiPolygon,
              {{"passages", GisFieldType::Integer}, {"area_m2", GisFieldType::Real}});
    GisFeature all;
    // The union is one feature, written even when it is empty. Its area counts overlaps once: two
    // passages of 1000 m2 that share 400 m2 give 1600, not 2000.
    all.Values = {static_cast<long long>(areas.Passages.size()), areas.Overall.AreaM2};
    all.Polygons = areas.Overall.Polygons;
    overall.Features.push_back(std::move(all));
    layers.push_back(std::move(passages));
    layers.push_back(std::move(overall));
}

// The reference-point track of every passage from its track file. The file holds the
// passage's records once per axis, the first axis's copy first; trials that share a track
// file follow one another in it in passage order.
bool AddTracks(std::vector<GisLayer> &layers, std::string &error) {
    GisLayer tracks = Layer("tracks", GisGeometryKind::LineString,
                            {{"passage", GisFieldType::Integer},
                             {"trial", GisFieldType::Text},
                             {"records", GisFieldType::Integer}});
    const std::vector<std::string> &files = CompletedRun().TrackFiles;
    // Per track file, the number of record lines already taken by earlier passages.
    std::map<std::string, std::size_t> linesBefore;
    const std::size_t passages = State.AxisCount == 0 ? 0 : files.size();
    for (std::size_t p = 1; p <= passages; ++p) {
        const std::string &path = files[p - 1];
        const std::size_t records = State.RecordCount[p];
        // A file seen for the first time starts at 0. The reference stays bound to the map's
        // entry, so the addition after reading is what the next passage with the same file finds.
        // If two passages of 100 and 80 records share a file, the second skips the header and 100
        // lines and reads the next 80; the copies for further axes come later and are not read.
        std::size_t &skip = linesBefore[path];
        GisFeature track;
        if (records > 0) {
            TextReader file;
            if (!file.Open(path)) {
                error = ResultsName(path) + " could not be read";
                return false;
            }
            file.SkipLine();
            for (std::size_t i = 0; i < skip; ++i)
                file.SkipLine();
            for (std::size_t r = 0; r < records; ++r) {
                file.ReadDouble(); // time
                file.ReadDouble(); // heading
                const double easting = file.ReadDouble();
                const double northing = file.ReadDouble();
                // A file that ended at one of the three earlier numbers has no token left for the
                // northing either, so testing the last number of each line is enough to notice
                // that the file is too short.
                if (!file.LastNumberFromToken() || file.TakeReadError()) {
                    error = ResultsName(path) + " holds fewer track lines than passage " +
                            std::to_string(p) + " had records";
                    return false;
                }
                file.SkipLine();
                track.Points.push_back({easting, northing});
            }
        }
        // Has to come before the check on the number of points: a passage with one record draws no
        // track, but its line still stands in the file ahead of the next passage's.
        skip += records;
        if (track.Points.size() < 2)
            continue;
        track.Values = {static_cast<long long>(p), NamePart(State.TrialList[p]),
                        static_cast<long long>(records)};
        tracks.Features.push_back(std::move(track));
    }
    layers.push_back(std::move(tracks));
    return true;
}

// The chart features by type. With the clearances of the run the layers are named by what
// they draw, as the clearances name the features they were measured to, and each feature
// carries its role and whether it was measured; else by type code.
void AddChartFeatures(std::vector<GisLayer> &layers, bool namedByKind) {
    std::vector<GisField> lineFields = {{"feature", GisFieldType::Integer},
                                        {"file", GisFieldType::Text},
                                        {"points", GisFieldType::Integer}};
    std::vector<GisField> pointFields = {{"feature", GisFieldType::Integer},
                                         {"file", GisFieldType::Text},
                                         {"point", GisFieldType::Integer}};
    // Role and status go at the end of both field lists, matching roleValues, which appends its
    // two values after the three basic ones.
    if (namedByKind)
        for (std::vector<GisField> *fields : {&lineFields, &pointFields})
            fields->insert(fields->end(),
                           {{"role", GisFieldType::Text}, {"status", GisFieldType::Text}});
    // The role and status of a feature as its clearances were computed.
    const auto roleValues = [namedByKind](std::size_t f, std::vector<GisValue> &values) {
        // Nothing is appended when the layers are named by type code, as those layers have no role
        // and status fields.
        if (!namedByKind)
            return;
        const TFeature &feature = State.FeatureTable[f];
        // These are the values for a feature that has no entry in the clearances; an entry with
        // its number replaces both.
        FeatureRole role = RoleOfFeature(feature.FileName, feature.TypeCode);
        ClearanceStatus status = ClearanceStatus::Measured;
        for (const FeatureClearance &c : LastClearances().Features)
            if (c.Feature == static_cast<int>(f)) {
                role = c.Role;
                status = c.Status;
            }
        values.push_back(std::string(FeatureRoleName(role)));
        values.push_back(std::string(ClearanceStatusName(status)));
    };
    static constexpr std::array<const char *, 5> kindNames = {"coast", "fairway_edge", "red_marks",
                                                              "green_marks", "lines_type_5"};
    // Valid for types 1 to 5 only, since the type less one is the index. Type 3 becomes
    // "red_marks" or "chart_type_3".
    const auto name = [namedByKind](int type) {
        return namedByKind ? std::string(kindNames[static_cast<std::size_t>(type - 1)])
                           : "chart_type_" + std::to_string(type);
    };
    // All five layers are created up front, so a type without features still gives an empty layer
    // and the set of layers does not depend on the chart.
    std::array<GisLayer, 5> byType = {Layer(name(1), GisGeometryKind::LineString, lineFields),
                                      Layer(name(2), GisGeometryKind::LineString, lineFields),
                                      Layer(name(3), GisGeometryKind::Point, pointFields),
                                      Layer(name(4), GisGeometryKind::Point, pointFields),
                                      Layer(name(5), GisGeometryKind::LineString, lineFields)};
    // The features' points follow one another in FeaturePoints, in feature order.
    std::size_t next = 1;
    for (std::size_t f = 1; f <= State.FeatureCount; ++f) {
        const TFeature &feature = State.FeatureTable[f];
        const std::size_t first = next;
        // Moved on before the type is looked at, so that a feature that is not drawn still uses up
        // its points. Features of 4, 3 and 5 points start at 1, 5 and 8.
        next += feature.PointCount;
        const int type = feature.TypeCode;
        if (type < 1 || type > 5)
            continue; // drawn by no one
        GisLayer &layer = byType[static_cast<std::size_t>(type - 1)];
        std::vector<TPoint> points;
        // The second condition keeps the index within the table even if the point counts add up to
        // more than it holds.
        for (std::size_t i = first; i < next && i <= MaxFeaturePoints; ++i) {
            points.push_back(FeatureGridPoint(feature.TypeCode, State.FeaturePoints[i]));
        }
        const std::string file = feature.FileName;
        if (layer.Kind == GisGeometryKind::Point) {
            for (std::size_t i = 0; i < points.size(); ++i) {
                GisFeature point;
                // Each mark is a feature of its own; the feature number repeats, and the point
                // number, counted from 1 within the feature, tells them apart.
                point.Values = {static_cast<long long>(f), file, static_cast<long long>(i + 1)};
                roleValues(f, point.Values);
                point.Points = {points[i]};
                layer.Features.push_back(std::move(point));
            }
        } else if (points.size() >= 2) {
            GisFeature line;
            // The number of points is taken here, before the vector is moved into the line and
            // left without them.
            line.Values = {static_cast<long long>(f), file, static_cast<long long>(points.size())};
            roleValues(f, line.Values);
            line.Points = std::move(points);
            layer.Features.push_back(std::move(line));
        }
    }
    for (GisLayer &layer : byType)
        layers.push_back(std::move(layer));
}

// The value is worked out by the caller before has is looked at, so a quotient whose divisor may
// be 0 needs its own guard at the call.
GisValue Optional(bool has, Extended value) {
    return has ? GisValue(static_cast<double>(value)) : GisValue(std::monostate{});
}

// Builds three layers: clearances from the kept rows, station widths from the kept station
// statistics, and track segments from the track history in memory. It is called only when the run
// computed its clearances.
void AddClearances(std::vector<GisLayer> &layers) {
    GisLayer clearances = Layer("clearances", GisGeometryKind::LineString,
                                {{"passage", GisFieldType::Integer},
                                 {"trial", GisFieldType::Text},
                                 {"feature", GisFieldType::Integer},
                                 {"file", GisFieldType::Text},
                                 {"clearance_m", GisFieldType::Real},
                                 {"step", GisFieldType::Integer},
                                 {"time_s", GisFieldType::Real},
                                 {"contact", GisFieldType::Text},
                                 {"track_crossed", GisFieldType::Text},
                                 {"role", GisFieldType::Text},
                                 {"crossings", GisFieldType::Integer}});
    for (const Clearance &c : LastClearances().Rows) {
        GisFeature line;
        // Two fields are null under different conditions: track_crossed when the row is not marked
        // as Line, crossings when the role is not that of a line to cross. A null thus differs
        // from "no" and from 0, which are real findings.
        line.Values = {static_cast<long long>(c.Passage),
                       NamePart(State.TrialList[static_cast<std::size_t>(c.Passage)]),
                       static_cast<long long>(c.Feature),
                       State.FeatureTable[static_cast<std::size_t>(c.Feature)].FileName,
                       c.Distance,
                       static_cast<long long>(c.Step),
                       c.Time,
                       std::string(c.Contact ? "yes" : "no"),
                       c.Line ? GisValue(std::string(c.Crossed ? "yes" : "no"))
                              : GisValue(std::monostate{}),
                       std::string(FeatureRoleName(c.Role)),
                       c.Role == FeatureRole::Line ? GisValue(static_cast<long long>(c.Crossings))
                                                   : GisValue(std::monostate{})};
        line.Points = {c.FeaturePoint, c.HullPoint};
        clearances.Features.push_back(std::move(line));
    }
    layers.push_back(std::move(clearances));

    GisLayer widths = Layer("station_widths", GisGeometryKind::LineString,
                            {{"axis", GisFieldType::Integer},
                             {"station", GisFieldType::Integer},
                             {"passages", GisFieldType::Integer},
                             {"edge_right_m", GisFieldType::Real},
                             {"edge_left_m", GisFieldType::Real},
                             {"available_width_m", GisFieldType::Real},
                             {"p_edge_right", GisFieldType::Real},
                             {"p_edge_left", GisFieldType::Real},
                             {"width_outermost_m", GisFieldType::Real},
                             {"width_mean_m", GisFieldType::Real},
                             {"width_2sd_m", GisFieldType::Real},
                             {"width_outermost_beams", GisFieldType::Real},
                             {"margin_m", GisFieldType::Real}});
    const Extended beam = ShipBeam();
    for (std::uint8_t axis = 1; axis <= std::min<std::size_t>(State.AxisCount, MaxAxes); ++axis) {
        const int stations = std::min<int>(State.OutputStationCount[axis], MaxStations);
        // Offsets are signed, and the side the positive ones point to depends on the axis;
        // minRight says that the smallest offsets lie on the right.
        const bool minRight = !PositiveOffsetsRight(axis);
        for (int k = 1; k <= stations; ++k) {
            const StationSummary s = SummariseKeptStation(axis, k);
            const SweptWidths w = StationWidths(s);
            const bool both = w.Right.Has && w.Left.Has;
            // With neither both edges nor a passage there is nothing to take the two ends from, so
            // the station has no feature.
            if (!both && s.Passages == 0)
                continue;
            // The offsets of the two ends: the side of the min offsets first.
            const EdgeReach &minSide = minRight ? w.Right : w.Left;
            const EdgeReach &maxSide = minRight ? w.Left : w.Right;
            // The edge distances count outwards from the axis on either side, so the one on the
            // min side is negated to become an offset; the extents are offsets already. With edges
            // 80 m to the right and 60 m to the left, minRight gives low -80 and high 60,
            // otherwise low is -60 and high 80.
            const double low =
                both ? -static_cast<double>(minSide.Distance) : static_cast<double>(s.MinOfMin);
            const double high =
                both ? static_cast<double>(maxSide.Distance) : static_cast<double>(s.MaxOfMax);
            GisFeature line;
            TPoint a{}, b{};
            StationPoint(k, axis, low, a.x, a.y);
            StationPoint(k, axis, high, b.x, b.y);
            // Puts the right-hand end first whichever side the negative offsets are on.
            line.Points = minRight ? std::vector<TPoint>{a, b} : std::vector<TPoint>{b, a};
            // A station can have both edges but no passage: its line and available width are
            // written, while the swept widths, which need a passage, stay null.
            const bool some = s.Passages >= 1;
            // The margin is what the outermost swept width leaves of the available width: edges at
            // 80 m and 60 m and a width of 90 m give 50, and a wider sweep than 140 m gives a
            // negative margin. A beam of 0 makes the width in beams null, and the inner condition
            // keeps the division from being carried out.
            line.Values = {
                static_cast<long long>(axis),
                static_cast<long long>(k),
                static_cast<long long>(s.Passages),
                Optional(w.Right.Has, w.Right.Distance),
                Optional(w.Left.Has, w.Left.Distance),
                Optional(both, w.Right.Distance + w.Left.Distance),
                Optional(w.Right.HasProbability, w.Right.Probability),
                Optional(w.Left.HasProbability, w.Left.Probability),
                Optional(some, w.Outermost),
                Optional(some, w.Mean),
                Optional(w.HasSpread, w.TwoSd),
                Optional(some && beam > 0, beam > 0 ? w.Outermost / beam : 0),
                Optional(both && some, w.Right.Distance + w.Left.Distance - w.Outermost)};
            widths.Features.push_back(std::move(line));
        }
    }
    layers.push_back(std::move(widths));

    // The reference point's track, segment by segment, with its time and speed over ground.
    constexpr double KnotsPerMetrePerSecond = 3600.0 / 1852.0;
    GisLayer segments = Layer("track_segments", GisGeometryKind::LineString,
                              {{"passage", GisFieldType::Integer},
                               {"step", GisFieldType::Integer},
                               {"time_s", GisFieldType::Real},
                               {"duration_s", GisFieldType::Real},
                               {"speed_mps", GisFieldType::Real},
                               {"speed_kn", GisFieldType::Real}});
    // The history is indexed by record first and passage second. Both limits are capped at the
    // table's size.
    for (std::size_t p = 1; p <= std::min<std::size_t>(State.TrialCount, MaxPassages); ++p) {
        const std::size_t records = std::min<std::size_t>(State.RecordCount[p], MaxRecords);
        // A passage of n records has n - 1 segments, numbered by the record they start from; one
        // record or none gives no segment.
        for (std::size_t r = 1; r < records; ++r) {
            const TrackPoint &a = State.TrackHistory[r][p];
            const TrackPoint &b = State.TrackHistory[r + 1][p];
            const double duration = b.Time - a.Time;
            const double metres = std::hypot(b.Easting - a.Easting, b.Northing - a.Northing);
            // Two records with the same time, or with time running back, have no meaningful speed.
            // The segment is still written with its duration, but both speeds are null. Otherwise
            // 20 m in 4 s gives 5 m/s, or about 9.72 knots.
            const bool timed = duration > 0;
            GisFeature segment;
            segment.Values = {
                static_cast<long long>(p),
                static_cast<long long>(r),
                a.Time,
                duration,
                Optional(timed, timed ? metres / duration : 0),
                Optional(timed, timed ? metres / duration * KnotsPerMetrePerSecond : 0)};
            segment.Points = {{a.Easting, a.Northing}, {b.Easting, b.Northing}};
            segments.Features.push_back(std::move(segment));
        }
    }
    layers.push_back(std::move(segments));
}

} // namespace

// A false return can leave the layers that were added before the failure, so the list is complete
// only when the result is true. A complete list has 11 layers, or 14 with clearances.
bool StudyLayers(const SweptAreas &areas, std::vector<GisLayer> &layers, std::string &error) {
    layers.clear();
    // Checked before anything else because every helper below relies on the tables or files that a
    // finished run leaves behind.
    if (!CompletedRun().Completed) {
        error = "there is no completed run to export";
        return false;
    }
    AddAxes(layers);
    if (!AddBoundaries(layers, error))
        return false;
    AddSweptAreas(areas, layers);
    if (!AddTracks(layers, error))
        return false;
    // The same flag chooses the names here and the three further layers below, so the kept
    // clearances are consulted only when this run has computed them.
    AddChartFeatures(layers, CompletedRun().Clearances);
    if (CompletedRun().Clearances)
        AddClearances(layers);
    return true;
}

} // namespace navorel
