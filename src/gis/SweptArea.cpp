#include "gis/SweptArea.h"

#include "gis/GeosContext.h"

#include <algorithm>
#include <cstddef>

namespace navorel {

namespace {

// The passages whose placed contours the position history holds for this run.
std::size_t PassageCount() { return std::min<std::size_t>(State.TrialCount, MaxPassages); }

// Twice the signed area of a closed ring, counter-clockwise positive; taken about the
// ring's first point, so that grid coordinates of millions of metres lose no digits.
double SignedDoubleArea(const GisRing &ring) {
    if (ring.size() < 4)
        return 0;
    const TPoint o = ring.front();
    long double sum = 0;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
        const long double ax = static_cast<long double>(ring[i].x) - o.x;
        const long double ay = static_cast<long double>(ring[i].y) - o.y;
        const long double bx = static_cast<long double>(ring[i + 1].x) - o.x;
        const long double by = static_cast<long double>(ring[i + 1].y) - o.y;
        sum += ax * by - ay * bx;
    }
    return static_cast<double>(sum);
}

GisRing RingOf(GeosContext &geos, const GEOSGeometry *ring, bool counterClockwise) {
    GisRing points;
    const GEOSCoordSequence *sequence = GEOSGeom_getCoordSeq_r(geos.Handle(), ring);
    unsigned int size = 0;
    if (sequence == nullptr || GEOSCoordSeq_getSize_r(geos.Handle(), sequence, &size) == 0)
        return points;
    points.resize(size);
    // TPoint is two doubles, the buffer layout GEOS copies to.
    static_assert(sizeof(TPoint) == 2 * sizeof(double));
    GEOSCoordSeq_copyToBuffer_r(geos.Handle(), sequence, &points[0].x, 0, 0);
    if ((SignedDoubleArea(points) > 0) != counterClockwise)
        std::reverse(points.begin(), points.end());
    return points;
}

void AddPolygon(GeosContext &geos, const GEOSGeometry *polygon, SweptArea &area) {
    GisPolygon plain;
    plain.Exterior = RingOf(geos, GEOSGetExteriorRing_r(geos.Handle(), polygon), true);
    const int holes = GEOSGetNumInteriorRings_r(geos.Handle(), polygon);
    for (int h = 0; h < holes; ++h)
        plain.Holes.push_back(
            RingOf(geos, GEOSGetInteriorRingN_r(geos.Handle(), polygon, h), false));
    area.Polygons.push_back(std::move(plain));
}

// The plain polygons and the area of a union result (a polygon, a multipolygon or an
// empty collection).
SweptArea PlainArea(GeosContext &geos, const GEOSGeometry *geometry) {
    SweptArea area;
    if (geometry == nullptr || GEOSisEmpty_r(geos.Handle(), geometry) == 1)
        return area;
    const int parts = GEOSGetNumGeometries_r(geos.Handle(), geometry);
    for (int i = 0; i < parts; ++i) {
        const GEOSGeometry *part = GEOSGetGeometryN_r(geos.Handle(), geometry, i);
        if (GEOSGeomTypeId_r(geos.Handle(), part) == GEOS_POLYGON &&
            GEOSisEmpty_r(geos.Handle(), part) == 0)
            AddPolygon(geos, part, area);
    }
    double m2 = 0;
    if (GEOSArea_r(geos.Handle(), geometry, &m2) == 1)
        area.AreaM2 = m2;
    return area;
}

// Moves the polygons with area of a (valid) geometry into parts.
void TakePolygons(GeosContext &geos, GeosGeometry geometry, std::vector<GEOSGeometry *> &parts) {
    const int type = GEOSGeomTypeId_r(geos.Handle(), geometry.get());
    if (type == GEOS_POLYGON) {
        double m2 = 0;
        if (GEOSArea_r(geos.Handle(), geometry.get(), &m2) == 1 && m2 > 0)
            parts.push_back(geometry.release());
        return;
    }
    if (type != GEOS_MULTIPOLYGON && type != GEOS_GEOMETRYCOLLECTION)
        return; // a contour collapsed to a line or a point covers no area
    const int count = GEOSGetNumGeometries_r(geos.Handle(), geometry.get());
    for (int i = 0; i < count; ++i) {
        GeosGeometry part(
            geos,
            GEOSGeom_clone_r(geos.Handle(), GEOSGetGeometryN_r(geos.Handle(), geometry.get(), i)));
        if (part)
            TakePolygons(geos, std::move(part), parts);
    }
}

// The placed hull contour of one time step as valid polygons with area, appended to parts.
// ring holds the contour's points, with room for one more to close it.
bool AddContour(GeosContext &geos, std::vector<TPoint> &ring, std::size_t count,
                std::vector<GEOSGeometry *> &parts) {
    if (count < 3)
        return true;
    if (ring[count - 1].x != ring[0].x || ring[count - 1].y != ring[0].y)
        ring[count++] = ring[0];
    if (count < 4)
        return true;
    GEOSCoordSequence *sequence = GEOSCoordSeq_copyFromBuffer_r(
        geos.Handle(), &ring[0].x, static_cast<unsigned int>(count), 0, 0);
    if (sequence == nullptr)
        return false;
    GEOSGeometry *shell = GEOSGeom_createLinearRing_r(geos.Handle(), sequence);
    if (shell == nullptr)
        return false;
    GeosGeometry polygon(geos, GEOSGeom_createPolygon_r(geos.Handle(), shell, nullptr, 0));
    if (!polygon)
        return false;
    const char valid = GEOSisValid_r(geos.Handle(), polygon.get());
    if (valid == 2)
        return false;
    if (valid == 0) {
        // A contour that crosses itself covers each of its loops.
        polygon = GeosGeometry(geos, GEOSMakeValid_r(geos.Handle(), polygon.get()));
        if (!polygon)
            return false;
    }
    TakePolygons(geos, std::move(polygon), parts);
    return true;
}

// The union of the geometries in parts, which it takes over.
GeosGeometry UnionOf(GeosContext &geos, std::vector<GEOSGeometry *> &parts) {
    GEOSGeometry *collection =
        GEOSGeom_createCollection_r(geos.Handle(), GEOS_GEOMETRYCOLLECTION, parts.data(),
                                    static_cast<unsigned int>(parts.size()));
    if (collection == nullptr) {
        for (GEOSGeometry *part : parts)
            GEOSGeom_destroy_r(geos.Handle(), part);
        parts.clear();
        return GeosGeometry(geos, nullptr);
    }
    parts.clear();
    GeosGeometry all(geos, collection);
    return GeosGeometry(geos, GEOSUnaryUnion_r(geos.Handle(), all.get()));
}

} // namespace

bool ComputeSweptAreas(SweptAreas &areas, std::string &error) {
    areas = SweptAreas{};
    const std::size_t passages = PassageCount();
    areas.Passages.resize(passages);
    // Without axes no passage was processed, and the position history is an earlier run's.
    if (State.AxisCount == 0 || passages == 0)
        return true;

    GeosContext geos;
    const std::size_t hull = std::min<std::size_t>(State.HullCount, MaxHullPoints);
    std::vector<GeosGeometry> passageUnions;
    std::vector<GEOSGeometry *> parts;
    std::vector<TPoint> steps;
    std::vector<TPoint> ring(hull + 1);
    for (std::size_t p = 1; p <= passages; ++p) {
        const std::size_t records = std::min<std::size_t>(State.RecordCount[p], MaxRecords);
        // The history runs contour point by contour point; gather each time step's ring
        // in one sweep over it.
        steps.resize(records * hull);
        for (std::size_t i = 1; i <= hull; ++i)
            for (std::size_t r = 1; r <= records; ++r)
                steps[(r - 1) * hull + (i - 1)] = State.PositionHistory[i][r][p];
        for (std::size_t r = 1; r <= records; ++r) {
            std::copy_n(steps.begin() + static_cast<std::ptrdiff_t>((r - 1) * hull), hull,
                        ring.begin());
            if (!AddContour(geos, ring, hull, parts)) {
                for (GEOSGeometry *part : parts)
                    GEOSGeom_destroy_r(geos.Handle(), part);
                error = "the hull contour of passage " + std::to_string(p) + ", time step " +
                        std::to_string(r) + " could not be made a polygon: " + geos.Message();
                return false;
            }
        }
        GeosGeometry passageUnion = UnionOf(geos, parts);
        if (!passageUnion) {
            error = "the swept area of passage " + std::to_string(p) +
                    " could not be formed: " + geos.Message();
            return false;
        }
        areas.Passages[p - 1] = PlainArea(geos, passageUnion.get());
        passageUnions.push_back(std::move(passageUnion));
    }

    for (const GeosGeometry &passageUnion : passageUnions)
        parts.push_back(GEOSGeom_clone_r(geos.Handle(), passageUnion.get()));
    if (std::find(parts.begin(), parts.end(), nullptr) != parts.end()) {
        for (GEOSGeometry *part : parts)
            if (part != nullptr)
                GEOSGeom_destroy_r(geos.Handle(), part);
        error = "the swept areas could not be copied: " + geos.Message();
        return false;
    }
    GeosGeometry overall = UnionOf(geos, parts);
    if (!overall) {
        error = "the swept area of all passages could not be formed: " + geos.Message();
        return false;
    }
    areas.Overall = PlainArea(geos, overall.get());
    return true;
}

} // namespace navorel
