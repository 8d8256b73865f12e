#include "gis/Clearances.h"

#include "gis/GeosContext.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "stats/SampleStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace navorel {

namespace {

// Type 1 chart features are held relative to this grid point.
constexpr Extended Type1OriginX = 408568.434L;
constexpr Extended Type1OriginY = 6098705.486L;

constexpr int MetreDecimals = 3;
constexpr int PositionDecimals = 2;
constexpr int TimeDecimals = 2;

ClearanceResults Kept;

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    void Add(const TPoint &p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
};

// A lower bound of the distance between anything in two boxes. The gaps are exact
// differences rounded once; the bound is lowered by a few units in the last place so that
// the rounding of its square root never lifts it above a distance it bounds.
double BoxGap(const Box &a, const Box &b) {
    const double dx = std::max({0.0, a.minX - b.maxX, b.minX - a.maxX});
    const double dy = std::max({0.0, a.minY - b.maxY, b.minY - a.maxY});
    if (dx == 0 && dy == 0)
        return 0;
    return std::sqrt(dx * dx + dy * dy) * (1 - 1e-12);
}

// A chart feature as the geometry library sees it: a line string (types 1, 2 and 5 with
// two points or more), a point or a multipoint (types 3 and 4, and a line of one point).
struct FeatureShape {
    int feature = 0;
    bool line = false;
    Box box;
    GeosGeometry geometry;
    const GEOSPreparedGeometry *prepared = nullptr;
};

GEOSGeometry *PointsGeometry(GeosContext &geos, const std::vector<TPoint> &points, bool line) {
    GEOSContextHandle_t h = geos.Handle();
    static_assert(sizeof(TPoint) == 2 * sizeof(double));
    if (line) {
        GEOSCoordSequence *sequence = GEOSCoordSeq_copyFromBuffer_r(
            h, &points[0].x, static_cast<unsigned int>(points.size()), 0, 0);
        return sequence == nullptr ? nullptr : GEOSGeom_createLineString_r(h, sequence);
    }
    std::vector<GEOSGeometry *> parts;
    for (const TPoint &p : points) {
        GEOSGeometry *point = GEOSGeom_createPointFromXY_r(h, p.x, p.y);
        if (point == nullptr) {
            for (GEOSGeometry *part : parts)
                GEOSGeom_destroy_r(h, part);
            return nullptr;
        }
        parts.push_back(point);
    }
    GEOSGeometry *multi = GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(),
                                                      static_cast<unsigned int>(parts.size()));
    if (multi == nullptr)
        for (GEOSGeometry *part : parts)
            GEOSGeom_destroy_r(h, part);
    return multi;
}

// The features with points, in file order; types outside 1..5 are drawn by no one and met
// by no one.
bool FeatureShapes(GeosContext &geos, std::vector<FeatureShape> &shapes, std::string &error) {
    std::size_t next = 1;
    for (std::size_t f = 1; f <= State.FeatureCount; ++f) {
        const TFeature &feature = State.FeatureTable[f];
        const std::size_t first = next;
        next += feature.PointCount;
        const int type = feature.TypeCode;
        if (type < 1 || type > 5)
            continue;
        std::vector<TPoint> points;
        for (std::size_t i = first; i < next && i <= MaxFeaturePoints; ++i)
            points.push_back(FeatureGridPoint(feature.TypeCode, State.FeaturePoints[i]));
        if (points.empty())
            continue;
        FeatureShape shape{static_cast<int>(f), false, {}, GeosGeometry(geos, nullptr), nullptr};
        shape.line = (type == 1 || type == 2 || type == 5) && points.size() >= 2;
        for (const TPoint &p : points)
            shape.box.Add(p);
        shape.geometry = GeosGeometry(geos, PointsGeometry(geos, points, shape.line));
        if (shape.geometry)
            shape.prepared = GEOSPrepare_r(geos.Handle(), shape.geometry.get());
        if (shape.prepared == nullptr) {
            error = "chart feature " + std::to_string(f) + " (" + feature.FileName +
                    ") could not be made a geometry: " + geos.Message();
            return false;
        }
        shapes.push_back(std::move(shape));
    }
    return true;
}

// The placed hull of one time step: the polygon through its points (closed onto the first
// point), or a line or a point when the contour has fewer than three points. ring has room
// for one point more than the contour.
GEOSGeometry *HullGeometry(GeosContext &geos, std::vector<TPoint> &ring, std::size_t count) {
    GEOSContextHandle_t h = geos.Handle();
    if (count == 1)
        return GEOSGeom_createPointFromXY_r(h, ring[0].x, ring[0].y);
    if (count >= 3 && (ring[count - 1].x != ring[0].x || ring[count - 1].y != ring[0].y))
        ring[count++] = ring[0];
    const bool polygon = count >= 4;
    GEOSCoordSequence *sequence =
        GEOSCoordSeq_copyFromBuffer_r(h, &ring[0].x, static_cast<unsigned int>(count), 0, 0);
    if (sequence == nullptr)
        return nullptr;
    if (!polygon)
        return GEOSGeom_createLineString_r(h, sequence);
    GEOSGeometry *shell = GEOSGeom_createLinearRing_r(h, sequence);
    return shell == nullptr ? nullptr : GEOSGeom_createPolygon_r(h, shell, nullptr, 0);
}

// Whether the reference point's track of a passage crosses a line feature.
bool TrackCrosses(GeosContext &geos, const FeatureShape &shape, std::size_t p,
                  std::size_t records) {
    if (!shape.line || records < 2)
        return false;
    std::vector<TPoint> track(records);
    for (std::size_t r = 1; r <= records; ++r)
        track[r - 1] = {State.TrackHistory[r][p].Easting, State.TrackHistory[r][p].Northing};
    GeosGeometry line(geos, PointsGeometry(geos, track, true));
    return line && GEOSPreparedIntersects_r(geos.Handle(), shape.prepared, line.get()) == 1;
}

void Field(std::string &out, Extended value, int decimals) {
    out += ',';
    AppendFixed(out, value, decimals);
}

void Field(std::string &out, const std::string &text) {
    out += ',';
    out += text;
}

void IntegerField(std::string &out, long long value) {
    out += ',';
    AppendInteger(out, value);
}

// A text field: quoted when it holds a separator, a quote or a line end.
std::string CsvText(const std::string &text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string TrialName(int passage) {
    return CsvText(NamePart(State.TrialList[static_cast<std::size_t>(passage)]));
}

std::string FeatureName(int feature) {
    return CsvText(State.FeatureTable[static_cast<std::size_t>(feature)].FileName);
}

} // namespace

TPoint FeatureGridPoint(std::uint8_t type, const TPoint &stored) {
    if (type != 1)
        return stored;
    return {static_cast<double>(static_cast<Extended>(stored.x) + Type1OriginX),
            static_cast<double>(static_cast<Extended>(stored.y) + Type1OriginY)};
}

bool ComputeClearances(ClearanceResults &results, std::string &error) {
    results = ClearanceResults{};
    const std::size_t passages = std::min<std::size_t>(State.TrialCount, MaxPassages);
    const std::size_t hull = std::min<std::size_t>(State.HullCount, MaxHullPoints);
    // Without axes no passage was processed, and the position history is an earlier run's.
    if (State.AxisCount == 0 || passages == 0 || hull == 0)
        return true;

    GeosContext geos;
    std::vector<FeatureShape> shapes;
    const bool made = FeatureShapes(geos, shapes, error);
    const auto release = [&] {
        for (FeatureShape &s : shapes)
            if (s.prepared != nullptr)
                GEOSPreparedGeom_destroy_r(geos.Handle(), s.prepared);
    };
    if (!made) {
        release();
        return false;
    }

    std::vector<TPoint> steps;
    std::vector<Box> boxes;
    std::vector<TPoint> ring(hull + 1);
    std::vector<TClearance> passageRows(shapes.size());
    for (std::size_t p = 1; p <= passages; ++p) {
        const std::size_t records = std::min<std::size_t>(State.RecordCount[p], MaxRecords);
        if (records == 0)
            continue;
        // The history runs contour point by contour point; gather each time step's contour
        // and its box in one sweep over it.
        steps.resize(records * hull);
        boxes.assign(records, Box{});
        for (std::size_t i = 1; i <= hull; ++i)
            for (std::size_t r = 1; r <= records; ++r) {
                const TPoint &point = State.PositionHistory[i][r][p];
                steps[(r - 1) * hull + (i - 1)] = point;
                boxes[r - 1].Add(point);
            }
        for (std::size_t f = 0; f < shapes.size(); ++f) {
            passageRows[f] = TClearance{};
            passageRows[f].Passage = static_cast<int>(p);
            passageRows[f].Feature = shapes[f].feature;
            passageRows[f].Line = shapes[f].line;
            passageRows[f].Distance = std::numeric_limits<double>::infinity();
        }
        for (std::size_t r = 1; r <= records; ++r) {
            GeosGeometry step(geos, nullptr);
            for (std::size_t f = 0; f < shapes.size(); ++f) {
                TClearance &c = passageRows[f];
                const double gap = BoxGap(boxes[r - 1], shapes[f].box);
                // Only a step that can come closer than the best so far, or touch the
                // feature once the best is contact, is measured.
                if (c.Distance > 0 ? gap >= c.Distance : gap > 0)
                    continue;
                if (!step) {
                    std::copy_n(steps.begin() + static_cast<std::ptrdiff_t>((r - 1) * hull), hull,
                                ring.begin());
                    step = GeosGeometry(geos, HullGeometry(geos, ring, hull));
                    if (!step) {
                        release();
                        error = "the hull contour of passage " + std::to_string(p) +
                                ", time step " + std::to_string(r) +
                                " could not be made a geometry: " + geos.Message();
                        return false;
                    }
                }
                double d = 0;
                if (GEOSPreparedDistance_r(geos.Handle(), shapes[f].prepared, step.get(), &d) !=
                    1) {
                    release();
                    error = "the distance of passage " + std::to_string(p) + ", time step " +
                            std::to_string(r) + " to chart feature " +
                            std::to_string(shapes[f].feature) +
                            " could not be computed: " + geos.Message();
                    return false;
                }
                // The prepared line measures between segments: a line that lies wholly
                // within the hull polygon has a positive distance to its outline but
                // touches the hull. Its box then lies within the hull's.
                if (d > 0 && gap == 0 && shapes[f].line) {
                    const char inside =
                        GEOSPreparedIntersects_r(geos.Handle(), shapes[f].prepared, step.get());
                    if (inside == 2) {
                        release();
                        error = "the contact of passage " + std::to_string(p) + ", time step " +
                                std::to_string(r) + " with chart feature " +
                                std::to_string(shapes[f].feature) +
                                " could not be tested: " + geos.Message();
                        return false;
                    }
                    if (inside == 1)
                        d = 0;
                }
                if (d < c.Distance) {
                    c.Distance = d;
                    c.Step = static_cast<int>(r);
                }
                if (d == 0) {
                    if (!c.Contact)
                        c.FirstContact = static_cast<int>(r);
                    c.Contact = true;
                    c.LastContact = static_cast<int>(r);
                }
            }
        }
        for (std::size_t f = 0; f < shapes.size(); ++f) {
            TClearance &c = passageRows[f];
            const TTrackPoint &at = State.TrackHistory[static_cast<std::size_t>(c.Step)][p];
            c.Time = at.Time;
            c.Reference = {at.Easting, at.Northing};
            if (c.Contact) {
                c.FirstContactTime =
                    State.TrackHistory[static_cast<std::size_t>(c.FirstContact)][p].Time;
                c.LastContactTime =
                    State.TrackHistory[static_cast<std::size_t>(c.LastContact)][p].Time;
            }
            // The closest points of the step found, once per passage and feature: the
            // general distance routine, which also gives a common point when they touch.
            std::copy_n(steps.begin() + static_cast<std::ptrdiff_t>((c.Step - 1) * hull), hull,
                        ring.begin());
            GeosGeometry step(geos, HullGeometry(geos, ring, hull));
            GEOSCoordSequence *nearest =
                step ? GEOSNearestPoints_r(geos.Handle(), shapes[f].geometry.get(), step.get())
                     : nullptr;
            if (nearest == nullptr) {
                release();
                error = "the closest points of passage " + std::to_string(p) +
                        " to chart feature " + std::to_string(shapes[f].feature) +
                        " could not be found: " + geos.Message();
                return false;
            }
            GEOSCoordSeq_getXY_r(geos.Handle(), nearest, 0, &c.FeaturePoint.x, &c.FeaturePoint.y);
            GEOSCoordSeq_getXY_r(geos.Handle(), nearest, 1, &c.HullPoint.x, &c.HullPoint.y);
            GEOSCoordSeq_destroy_r(geos.Handle(), nearest);
            c.Crossed = TrackCrosses(geos, shapes[f], p, records);
            results.Rows.push_back(c);
        }
    }
    release();

    // Per feature over the passages that met it.
    for (const FeatureShape &shape : shapes) {
        TFeatureClearance summary;
        summary.Feature = shape.feature;
        std::vector<double> minima;
        for (const TClearance &c : results.Rows) {
            if (c.Feature != shape.feature)
                continue;
            if (minima.empty() || c.Distance < summary.Minimum) {
                summary.Minimum = c.Distance;
                summary.MinPassage = c.Passage;
            }
            minima.push_back(c.Distance);
            summary.Contacts += c.Contact ? 1 : 0;
        }
        summary.Passages = static_cast<int>(minima.size());
        const TSampleMoments moments = SampleMoments(minima);
        summary.Mean = moments.Mean;
        summary.Sd = moments.Sd;
        results.Features.push_back(summary);
    }
    return true;
}

void WriteClearanceFiles(const ClearanceResults &results) {
    std::string rows =
        "passage[-],trial[-],feature[-],file[-],type[-],clearance[m],step[-],time[s],"
        "reference_x[m],reference_y[m],hull_x[m],hull_y[m],feature_x[m],feature_y[m],"
        "contact[-],first_contact_step[-],first_contact_time[s],last_contact_step[-],"
        "last_contact_time[s],track_crossed[-]";
    rows += LineEnd;
    for (const TClearance &c : results.Rows) {
        AppendInteger(rows, c.Passage);
        Field(rows, TrialName(c.Passage));
        IntegerField(rows, c.Feature);
        Field(rows, FeatureName(c.Feature));
        IntegerField(rows, State.FeatureTable[static_cast<std::size_t>(c.Feature)].TypeCode);
        Field(rows, c.Distance, MetreDecimals);
        IntegerField(rows, c.Step);
        Field(rows, c.Time, TimeDecimals);
        Field(rows, c.Reference.x, PositionDecimals);
        Field(rows, c.Reference.y, PositionDecimals);
        Field(rows, c.HullPoint.x, PositionDecimals);
        Field(rows, c.HullPoint.y, PositionDecimals);
        Field(rows, c.FeaturePoint.x, PositionDecimals);
        Field(rows, c.FeaturePoint.y, PositionDecimals);
        Field(rows, c.Contact ? "yes" : "no");
        if (c.Contact) {
            IntegerField(rows, c.FirstContact);
            Field(rows, c.FirstContactTime, TimeDecimals);
            IntegerField(rows, c.LastContact);
            Field(rows, c.LastContactTime, TimeDecimals);
        } else {
            rows += ",,,,";
        }
        if (c.Line)
            Field(rows, c.Crossed ? "yes" : "no");
        else
            rows += ',';
        rows += LineEnd;
    }
    CreateResultFile(ResultsDir() + ClearancesFileName, rows);

    std::string summary = "feature[-],file[-],type[-],passages[-],min_clearance[m],"
                          "min_passage[-],min_trial[-],mean_clearance[m],sd_clearance[m],"
                          "passages_in_contact[-]";
    summary += LineEnd;
    for (const TFeatureClearance &s : results.Features) {
        AppendInteger(summary, s.Feature);
        Field(summary, FeatureName(s.Feature));
        IntegerField(summary, State.FeatureTable[static_cast<std::size_t>(s.Feature)].TypeCode);
        IntegerField(summary, s.Passages);
        if (s.Passages >= 1) {
            Field(summary, s.Minimum, MetreDecimals);
            IntegerField(summary, s.MinPassage);
            Field(summary, TrialName(s.MinPassage));
            Field(summary, s.Mean, MetreDecimals);
        } else {
            summary += ",,,,";
        }
        if (s.Passages >= 2)
            Field(summary, s.Sd, MetreDecimals);
        else
            summary += ',';
        IntegerField(summary, s.Contacts);
        summary += LineEnd;
    }
    CreateResultFile(ResultsDir() + ClearanceSummaryFileName, summary);
}

bool RunClearances(std::string &error) {
    Kept = ClearanceResults{};
    ClearanceResults results;
    if (!ComputeClearances(results, error))
        return false;
    WriteClearanceFiles(results);
    Kept = std::move(results);
    return true;
}

const ClearanceResults &LastClearances() { return Kept; }

} // namespace navorel
