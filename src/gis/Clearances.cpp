#include "gis/Clearances.h"

#include "geo/Angles.h"
#include "geo/PlaneDistance.h"
#include "gis/GeosContext.h"
#include "io/AreaConfiguration.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "io/Utf8Text.h"
#include "stats/SampleStatistics.h"

#include "state/Threads.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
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

// The ship frame's rectangle of the hull contour.
Box ShipFrameBox() {
    Box frame;
    const std::size_t n = std::min<std::size_t>(State.HullCount, MaxHullPoints);
    for (std::size_t i = 1; i <= n; ++i)
        frame.Add({State.HullContour[i].x, State.HullContour[i].y});
    return frame;
}

double PointRectangleDistance(const TPoint &p, const Box &r) {
    const double dx = std::max({0.0, r.minX - p.x, p.x - r.maxX});
    const double dy = std::max({0.0, r.minY - p.y, p.y - r.maxY});
    return std::sqrt(dx * dx + dy * dy);
}

// Whether segments ab and cd cross or touch, by the signs of the turns.
bool SegmentsMeet(const TPoint &a, const TPoint &b, const TPoint &c, const TPoint &d) {
    const auto turn = [](const TPoint &o, const TPoint &u, const TPoint &v) {
        const double t = (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
        return (t > 0) - (t < 0);
    };
    const int t1 = turn(a, b, c), t2 = turn(a, b, d), t3 = turn(c, d, a), t4 = turn(c, d, b);
    if (t1 != t2 && t3 != t4)
        return true;
    // Collinear cases are left to the end-point distances, which are then 0.
    return false;
}

// The distance between segment ab and the rectangle (0 when they meet): an end inside, a
// crossing of a side, or else the least of the ends' and the corners' distances.
double SegmentRectangleDistance(const TPoint &a, const TPoint &b, const Box &r) {
    if (PointRectangleDistance(a, r) == 0 || PointRectangleDistance(b, r) == 0)
        return 0;
    const TPoint corners[4] = {
        {r.minX, r.minY}, {r.maxX, r.minY}, {r.maxX, r.maxY}, {r.minX, r.maxY}};
    double d = std::min(PointRectangleDistance(a, r), PointRectangleDistance(b, r));
    for (int i = 0; i < 4; ++i) {
        if (SegmentsMeet(a, b, corners[i], corners[(i + 1) % 4]))
            return 0;
        d = std::min(d, PointSegmentDistance<double>(corners[i], a, b));
    }
    return d;
}

// A chart feature as the geometry library sees it: a line string (types 1, 2 and 5 with
// two points or more), a point or a multipoint (types 3 and 4, and a line of one point).
// A line is prepared, for the test whether a track crosses it.
struct FeatureShape {
    int feature = 0;
    FeatureRole role = FeatureRole::Obstacle;
    bool line = false;
    GeosGeometry geometry;
    const GEOSPreparedGeometry *prepared = nullptr;
};

// A piece of a feature with a box of its own, so that the hull of a time step is measured
// only against the pieces near it: a run of at most PieceSegments segments of a line, or
// one point.
constexpr std::size_t PieceSegments = 8;
struct FeaturePiece {
    std::size_t shape = 0; // index into the shapes
    Box box;
    std::vector<TPoint> points;
    GeosGeometry geometry;
};

GEOSGeometry *PointsGeometry(GeosContext &geos, const TPoint *points, std::size_t count,
                             bool line) {
    GEOSContextHandle_t h = geos.Handle();
    static_assert(sizeof(TPoint) == 2 * sizeof(double));
    if (count == 1)
        return GEOSGeom_createPointFromXY_r(h, points[0].x, points[0].y);
    if (line) {
        GEOSCoordSequence *sequence =
            GEOSCoordSeq_copyFromBuffer_r(h, &points[0].x, static_cast<unsigned int>(count), 0, 0);
        return sequence == nullptr ? nullptr : GEOSGeom_createLineString_r(h, sequence);
    }
    std::vector<GEOSGeometry *> parts;
    for (std::size_t i = 0; i < count; ++i) {
        GEOSGeometry *point = GEOSGeom_createPointFromXY_r(h, points[i].x, points[i].y);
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

// The points of feature f that its file holds: a file shorter than the configuration's
// count leaves the rest at 0 0, which is no place of the feature.
// Whether feature f, of the given role, is measured; a feature left out is not looked at,
// a missing file or one without points would be measured at the grid's origin.
ClearanceStatus StatusOf(std::size_t f, FeatureRole role) {
    if (role == FeatureRole::Off)
        return ClearanceStatus::LeftOut;
    if (!FeatureFileOpened(f))
        return ClearanceStatus::FileNotFound;
    if (FeaturePointsInFile(f) == 0)
        return ClearanceStatus::NoPoints;
    return ClearanceStatus::Measured;
}

bool DrawnType(int type) { return type >= 1 && type <= 5; }

// The clearances of whole passages, with a geometry context and copies of the features of
// its own, so that several passages are measured at once on threads of their own.
class ClearanceWorker {
  public:
    ClearanceWorker() = default;
    ClearanceWorker(const ClearanceWorker &) = delete;
    ClearanceWorker &operator=(const ClearanceWorker &) = delete;
    ~ClearanceWorker() {
        for (FeatureShape &shape : shapes_)
            if (shape.prepared != nullptr)
                GEOSPreparedGeom_destroy_r(geos_.Handle(), shape.prepared);
    }

    // The features measured, in file order; types outside 1..5 are drawn by no one and
    // met by no one.
    bool Prepare(std::string &error) {
        std::size_t next = 1;
        for (std::size_t f = 1; f <= State.FeatureCount; ++f) {
            const TFeature &feature = State.FeatureTable[f];
            const std::size_t first = next;
            next += feature.PointCount;
            const int type = feature.TypeCode;
            if (!DrawnType(type))
                continue;
            const FeatureRole role = RoleOfFeature(feature.FileName, type);
            if (StatusOf(f, role) != ClearanceStatus::Measured)
                continue;
            std::vector<TPoint> points;
            const std::size_t end = first + FeaturePointsInFile(f);
            for (std::size_t i = first; i < end && i <= MaxFeaturePoints; ++i)
                points.push_back(FeatureGridPoint(feature.TypeCode, State.FeaturePoints[i]));
            const bool lineType = type == 1 || type == 2 || type == 5;
            // A point repeated along a line adds no segment, and a line of one point
            // repeated is that point: a segment of no length is no line to the geometry.
            if (lineType)
                points.erase(std::unique(points.begin(), points.end(),
                                         [](const TPoint &a, const TPoint &b) {
                                             return a.x == b.x && a.y == b.y;
                                         }),
                             points.end());
            FeatureShape shape{static_cast<int>(f), role, false, GeosGeometry(geos_, nullptr),
                               nullptr};
            shape.line = lineType && points.size() >= 2;
            shape.geometry = GeosGeometry(
                geos_, PointsGeometry(geos_, points.data(), points.size(), shape.line));
            bool made = static_cast<bool>(shape.geometry);
            if (made && shape.line) {
                shape.prepared = GEOSPrepare_r(geos_.Handle(), shape.geometry.get());
                made = shape.prepared != nullptr;
            }
            const std::size_t index = shapes_.size();
            shapes_.push_back(std::move(shape));
            // Runs of PieceSegments segments that share their end points, or single points.
            const bool line = shapes_.back().line;
            const std::size_t step = line ? PieceSegments : 1;
            for (std::size_t i = 0; made && (line ? i + 1 < points.size() : i < points.size());
                 i += step) {
                const std::size_t count = line ? std::min(step + 1, points.size() - i) : 1;
                FeaturePiece piece{index, {}, {}, GeosGeometry(geos_, nullptr)};
                for (std::size_t j = i; j < i + count; ++j) {
                    piece.box.Add(points[j]);
                    piece.points.push_back(points[j]);
                }
                piece.geometry =
                    GeosGeometry(geos_, PointsGeometry(geos_, &points[i], count, count >= 2));
                made = static_cast<bool>(piece.geometry);
                pieces_.push_back(std::move(piece));
            }
            if (!made) {
                error = "chart feature " + std::to_string(f) + " (" + feature.FileName +
                        ") could not be made a geometry: " + geos_.Message();
                return false;
            }
        }
        return true;
    }

    // The rows of passage p, one per feature, in feature order.
    bool Passage(std::size_t p, std::vector<Clearance> &rows, std::string &error) {
        rows.clear();
        const std::size_t hull = std::min<std::size_t>(State.HullCount, MaxHullPoints);
        const std::size_t records = std::min<std::size_t>(State.RecordCount[p], MaxRecords);
        if (records == 0 || hull == 0)
            return true;
        GatherSteps(p, records, hull);
        Bounds(p, records);
        ring_.resize(hull + 1);
        rows.resize(shapes_.size());
        for (std::size_t f = 0; f < shapes_.size(); ++f) {
            Clearance &c = rows[f];
            c.Passage = static_cast<int>(p);
            c.Feature = shapes_[f].feature;
            c.Role = shapes_[f].role;
            c.Line = shapes_[f].line;
            c.Distance = std::numeric_limits<double>::infinity();
            const bool crossing = c.Role == FeatureRole::Line;
            if (crossing)
                over_.assign(records, 0);
            // The time steps from the one that can come closest: once a step's bound
            // exceeds the least distance measured, no later one can reach it. Steps of
            // equal bound go in time order, so that the first step of a distance is kept;
            // every step that can touch the feature (bound 0) is measured for the contacts.
            const double *bound = &bounds_[f * records];
            order_.resize(records);
            for (std::size_t r = 0; r < records; ++r)
                order_[r] = r;
            std::stable_sort(order_.begin(), order_.end(),
                             [bound](std::size_t a, std::size_t b) { return bound[a] < bound[b]; });
            for (const std::size_t index : order_) {
                if (bound[index] > c.Distance)
                    break;
                const std::size_t r = index + 1;
                double d = 0;
                if (!Measure(p, r, hull, f, c.Distance, d, error))
                    return false;
                if (d < c.Distance || (d == c.Distance && static_cast<int>(r) < c.Step)) {
                    c.Distance = d;
                    c.Step = static_cast<int>(r);
                }
                if (d == 0 && crossing) {
                    over_[index] = 1;
                } else if (d == 0) {
                    const int step = static_cast<int>(r);
                    c.FirstContact = c.Contact ? std::min(c.FirstContact, step) : step;
                    c.LastContact = c.Contact ? std::max(c.LastContact, step) : step;
                    c.Contact = true;
                }
            }
            if (c.Step == 0) {
                error = "passage " + std::to_string(p) + " could not be measured against " +
                        "chart feature " + std::to_string(c.Feature) +
                        ": no time step has a finite distance to it";
                return false;
            }
            // Every step whose hull can meet the line was measured: the runs of steps
            // over it are its crossings.
            if (crossing)
                for (std::size_t r = 0; r < records; ++r)
                    c.Crossings += over_[r] != 0 && (r == 0 || over_[r - 1] == 0) ? 1 : 0;
        }
        for (std::size_t f = 0; f < shapes_.size(); ++f)
            if (!Finish(p, records, hull, shapes_[f], rows[f], error))
                return false;
        return true;
    }

  private:
    // A prepared geometry released with its context.
    class PreparedHull {
      public:
        explicit PreparedHull(GeosContext &geos) : geos_(geos) {}
        PreparedHull(const PreparedHull &) = delete;
        PreparedHull &operator=(const PreparedHull &) = delete;
        ~PreparedHull() { Reset(nullptr); }
        void Reset(const GEOSPreparedGeometry *p) {
            if (prepared_ != nullptr)
                GEOSPreparedGeom_destroy_r(geos_.Handle(), prepared_);
            prepared_ = p;
        }
        const GEOSPreparedGeometry *Get() const { return prepared_; }
        explicit operator bool() const { return prepared_ != nullptr; }

      private:
        GeosContext &geos_;
        const GEOSPreparedGeometry *prepared_ = nullptr;
    };

    // Each time step's contour and its box, gathered in one sweep over the history, which
    // runs contour point by contour point.
    void GatherSteps(std::size_t p, std::size_t records, std::size_t hull) {
        steps_.resize(records * hull);
        boxes_.assign(records, Box{});
        for (std::size_t i = 1; i <= hull; ++i)
            for (std::size_t r = 1; r <= records; ++r) {
                const TPoint &point = State.PositionHistory[i][r][p];
                steps_[(r - 1) * hull + (i - 1)] = point;
                boxes_[r - 1].Add(point);
            }
    }

    // For every feature and time step a lower bound of their distance: the distance from
    // the feature's pieces near the hull to the rectangle that holds the hull contour in the
    // ship frame (x from the least to the largest x of the contour, y likewise), turned and
    // moved as the hull was placed. The bound is lowered by BoundSlack, more than the
    // rounding of the placed points and of the turn can move a point.
    void Bounds(std::size_t p, std::size_t records) {
        constexpr double BoundSlack = 1e-4;
        bounds_.assign(shapes_.size() * records, std::numeric_limits<double>::infinity());
        const Box frame = ShipFrameBox();
        for (std::size_t r = 0; r < records; ++r) {
            const TrackPoint &at = State.TrackHistory[r + 1][p];
            const Extended heading = static_cast<Extended>(at.Heading) * DegToRad;
            const Extended sinH = std::sin(heading), cosH = std::cos(heading);
            // A grid point in the ship frame: x ahead, y to port.
            const auto toShip = [&](const TPoint &g) {
                const Extended dx = static_cast<Extended>(g.x) - at.Easting;
                const Extended dy = static_cast<Extended>(g.y) - at.Northing;
                return TPoint{static_cast<double>(dx * sinH + dy * cosH),
                              static_cast<double>(dy * sinH - dx * cosH)};
            };
            for (const FeaturePiece &piece : pieces_) {
                double &bound = bounds_[piece.shape * records + r];
                // The boxes' gap is a lower bound of the rectangle's distance too.
                if (BoxGap(boxes_[r], piece.box) >= bound)
                    continue;
                double d = std::numeric_limits<double>::infinity();
                const std::size_t n = piece.points.size();
                TPoint a = toShip(piece.points[0]);
                if (n == 1)
                    d = PointRectangleDistance(a, frame);
                for (std::size_t i = 1; i < n; ++i) {
                    const TPoint b = toShip(piece.points[i]);
                    d = std::min(d, SegmentRectangleDistance(a, b, frame));
                    a = b;
                }
                bound = std::min(bound, std::max(0.0, d - BoundSlack));
            }
        }
    }

    // The exact distance of the hull at step r to feature f: the least over the pieces
    // whose boxes can come closer than best.
    bool Measure(std::size_t p, std::size_t r, std::size_t hull, std::size_t f, double best,
                 double &d, std::string &error) {
        GeosGeometry step = StepGeometry(r, hull);
        PreparedHull prepared(geos_);
        prepared.Reset(step ? GEOSPrepare_r(geos_.Handle(), step.get()) : nullptr);
        if (!prepared) {
            error = "the hull contour of passage " + std::to_string(p) + ", time step " +
                    std::to_string(r) + " could not be made a geometry: " + geos_.Message();
            return false;
        }
        d = std::numeric_limits<double>::infinity();
        for (const FeaturePiece &piece : pieces_) {
            if (piece.shape != f || BoxGap(boxes_[r - 1], piece.box) > std::min(best, d))
                continue;
            // The prepared hull measures 0 for a piece that it covers or crosses and the
            // least distance between outlines otherwise.
            double pieceDistance = 0;
            if (GEOSPreparedDistance_r(geos_.Handle(), prepared.Get(), piece.geometry.get(),
                                       &pieceDistance) != 1) {
                error = "the distance of passage " + std::to_string(p) + ", time step " +
                        std::to_string(r) + " to chart feature " +
                        std::to_string(shapes_[f].feature) +
                        " could not be computed: " + geos_.Message();
                return false;
            }
            d = std::min(d, pieceDistance);
            if (d == 0)
                break;
        }
        return true;
    }

    GeosGeometry StepGeometry(std::size_t r, std::size_t hull) {
        std::copy_n(steps_.begin() + static_cast<std::ptrdiff_t>((r - 1) * hull), hull,
                    ring_.begin());
        return GeosGeometry(geos_, HullGeometry(geos_, ring_, hull));
    }

    // Where and when the least distance was reached: the closest points of its time step,
    // once per passage and feature, and whether the track crossed a line.
    bool Finish(std::size_t p, std::size_t records, std::size_t hull, const FeatureShape &shape,
                Clearance &c, std::string &error) {
        const TrackPoint &at = State.TrackHistory[static_cast<std::size_t>(c.Step)][p];
        c.Time = at.Time;
        c.Reference = {at.Easting, at.Northing};
        if (c.Contact) {
            c.FirstContactTime =
                State.TrackHistory[static_cast<std::size_t>(c.FirstContact)][p].Time;
            c.LastContactTime = State.TrackHistory[static_cast<std::size_t>(c.LastContact)][p].Time;
        }
        // The general distance routine gives a common point when they touch.
        GeosGeometry step = StepGeometry(static_cast<std::size_t>(c.Step), hull);
        GEOSCoordSequence *nearest =
            step ? GEOSNearestPoints_r(geos_.Handle(), shape.geometry.get(), step.get()) : nullptr;
        if (nearest == nullptr) {
            error = "the closest points of passage " + std::to_string(p) + " to chart feature " +
                    std::to_string(shape.feature) + " could not be found: " + geos_.Message();
            return false;
        }
        GEOSCoordSeq_getXY_r(geos_.Handle(), nearest, 0, &c.FeaturePoint.x, &c.FeaturePoint.y);
        GEOSCoordSeq_getXY_r(geos_.Handle(), nearest, 1, &c.HullPoint.x, &c.HullPoint.y);
        GEOSCoordSeq_destroy_r(geos_.Handle(), nearest);
        if (shape.line && records >= 2) {
            std::vector<TPoint> track(records);
            for (std::size_t r = 1; r <= records; ++r)
                track[r - 1] = {State.TrackHistory[r][p].Easting,
                                State.TrackHistory[r][p].Northing};
            GeosGeometry line(geos_, PointsGeometry(geos_, track.data(), track.size(), true));
            c.Crossed =
                line && GEOSPreparedIntersects_r(geos_.Handle(), shape.prepared, line.get()) == 1;
        }
        return true;
    }

    GeosContext geos_;
    std::vector<FeatureShape> shapes_;
    std::vector<FeaturePiece> pieces_;
    std::vector<TPoint> steps_, ring_;
    std::vector<Box> boxes_;
    std::vector<double> bounds_; // [feature][time step]
    std::vector<std::size_t> order_;
    std::vector<char> over_; // per time step: the hull over a line to cross
};

void Field(std::string &out, const std::string &text) {
    out += ',';
    out += text;
}

void IntegerField(std::string &out, long long value) {
    out += ',';
    AppendInteger(out, value);
}

// A text field: UTF-8 (a file name in another code page read as Latin-1), quoted when it
// holds a separator, a quote or a line end.
std::string CsvText(const std::string &raw) {
    const std::string text = Utf8Text(raw, ControlCharacters::Kept);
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

const char *ClearanceStatusName(ClearanceStatus status) {
    switch (status) {
    case ClearanceStatus::Measured:
        return "measured";
    case ClearanceStatus::FileNotFound:
        return "file not found";
    case ClearanceStatus::NoPoints:
        return "no points";
    case ClearanceStatus::LeftOut:
        return "left out";
    }
    return "measured";
}

TPoint FeatureGridPoint(std::uint8_t type, const TPoint &stored) {
    if (type != 1)
        return stored;
    return {static_cast<double>(static_cast<Extended>(stored.x) + Type1OriginX),
            static_cast<double>(static_cast<Extended>(stored.y) + Type1OriginY)};
}

bool ComputeClearances(ClearanceResults &results, std::string &error) {
    results = ClearanceResults{};
    const std::size_t passages = std::min<std::size_t>(State.TrialCount, MaxPassages);
    // Without axes no passage was processed, and the position history is an earlier run's.
    if (State.AxisCount == 0 || passages == 0 || State.HullCount == 0)
        return true;

    // Passages are independent: each thread takes the next passage not yet taken. The
    // first failure in passage order is reported (a feature's before any passage's).
    const int threads = std::max(1, std::min(PassageThreads(), static_cast<int>(passages)));
    std::vector<std::vector<Clearance>> rows(passages);
    std::vector<std::string> featureErrors(static_cast<std::size_t>(threads));
    std::vector<std::string> passageErrors(passages);
    std::atomic<std::size_t> nextPassage{1};
    std::atomic<bool> failed{false};
    RunOnThreadsHandingBack(threads, [&](int thread) {
        ClearanceWorker worker;
        if (!worker.Prepare(featureErrors[static_cast<std::size_t>(thread)])) {
            failed = true;
            return;
        }
        for (std::size_t p; !failed && (p = nextPassage++) <= passages;)
            if (!worker.Passage(p, rows[p - 1], passageErrors[p - 1]))
                failed = true;
    });
    for (const auto *messages : {&featureErrors, &passageErrors})
        for (const std::string &message : *messages)
            if (!message.empty()) {
                error = message;
                return false;
            }
    for (std::vector<Clearance> &passage : rows)
        results.Rows.insert(results.Rows.end(), passage.begin(), passage.end());

    // Per feature over the passages that met it, in feature order; a feature not measured
    // says why.
    for (std::size_t f = 1; f <= State.FeatureCount; ++f) {
        const TFeature &chart = State.FeatureTable[f];
        if (!DrawnType(chart.TypeCode))
            continue;
        const int feature = static_cast<int>(f);
        FeatureClearance summary;
        summary.Feature = feature;
        summary.Role = RoleOfFeature(chart.FileName, chart.TypeCode);
        summary.Status = StatusOf(f, summary.Role);
        std::vector<double> minima;
        for (const Clearance &c : results.Rows) {
            if (c.Feature != feature)
                continue;
            if (minima.empty() || c.Distance < summary.Minimum) {
                summary.Minimum = c.Distance;
                summary.MinPassage = c.Passage;
            }
            minima.push_back(c.Distance);
            summary.Contacts += c.Contact ? 1 : 0;
            summary.Crossed += c.Crossings > 0 ? 1 : 0;
        }
        summary.Passages = static_cast<int>(minima.size());
        const Moments moments = SampleMoments(minima);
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
        "last_contact_time[s],track_crossed[-],role[-],crossings[-]";
    rows += LineEnd;
    for (const Clearance &c : results.Rows) {
        AppendInteger(rows, c.Passage);
        Field(rows, TrialName(c.Passage));
        IntegerField(rows, c.Feature);
        Field(rows, FeatureName(c.Feature));
        IntegerField(rows, State.FeatureTable[static_cast<std::size_t>(c.Feature)].TypeCode);
        AppendFixedField(rows, c.Distance, MetreDecimals);
        IntegerField(rows, c.Step);
        AppendFixedField(rows, c.Time, TimeDecimals);
        AppendFixedField(rows, c.Reference.x, PositionDecimals);
        AppendFixedField(rows, c.Reference.y, PositionDecimals);
        AppendFixedField(rows, c.HullPoint.x, PositionDecimals);
        AppendFixedField(rows, c.HullPoint.y, PositionDecimals);
        AppendFixedField(rows, c.FeaturePoint.x, PositionDecimals);
        AppendFixedField(rows, c.FeaturePoint.y, PositionDecimals);
        Field(rows, c.Contact ? "yes" : "no");
        if (c.Contact) {
            IntegerField(rows, c.FirstContact);
            AppendFixedField(rows, c.FirstContactTime, TimeDecimals);
            IntegerField(rows, c.LastContact);
            AppendFixedField(rows, c.LastContactTime, TimeDecimals);
        } else {
            rows += ",,,,";
        }
        if (c.Line)
            Field(rows, c.Crossed ? "yes" : "no");
        else
            rows += ',';
        Field(rows, FeatureRoleName(c.Role));
        if (c.Role == FeatureRole::Line)
            IntegerField(rows, c.Crossings);
        else
            rows += ',';
        rows += LineEnd;
    }
    CreateResultFile(ResultsDir() + ClearancesFileName, rows);

    std::string summary = "feature[-],file[-],type[-],passages[-],min_clearance[m],"
                          "min_passage[-],min_trial[-],mean_clearance[m],sd_clearance[m],"
                          "passages_in_contact[-],role[-],status[-],passages_crossed[-]";
    summary += LineEnd;
    for (const FeatureClearance &s : results.Features) {
        AppendInteger(summary, s.Feature);
        Field(summary, FeatureName(s.Feature));
        IntegerField(summary, State.FeatureTable[static_cast<std::size_t>(s.Feature)].TypeCode);
        IntegerField(summary, s.Passages);
        if (s.Passages >= 1) {
            AppendFixedField(summary, s.Minimum, MetreDecimals);
            IntegerField(summary, s.MinPassage);
            Field(summary, TrialName(s.MinPassage));
            AppendFixedField(summary, s.Mean, MetreDecimals);
        } else {
            summary += ",,,,";
        }
        if (s.Passages >= 2)
            AppendFixedField(summary, s.Sd, MetreDecimals);
        else
            summary += ',';
        const bool crossing = s.Role == FeatureRole::Line;
        if (s.Status == ClearanceStatus::Measured && !crossing)
            IntegerField(summary, s.Contacts);
        else
            summary += ',';
        Field(summary, FeatureRoleName(s.Role));
        Field(summary, ClearanceStatusName(s.Status));
        if (s.Status == ClearanceStatus::Measured && crossing)
            IntegerField(summary, s.Crossed);
        else
            summary += ',';
        summary += LineEnd;
    }
    CreateResultFile(ResultsDir() + ClearanceSummaryFileName, summary);
}

bool RunClearances(std::string &error) {
    Kept = ClearanceResults{};
    ClearanceResults results;
    // The geometry raises no floating-point flag that the run would take for its own.
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    const bool computed = ComputeClearances(results, error);
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    if (!computed)
        return false;
    WriteClearanceFiles(results);
    Kept = std::move(results);
    return true;
}

const ClearanceResults &LastClearances() { return Kept; }

} // namespace navorel
