// Swept areas of placed hull contours: straight sailing, turning on the spot, holes,
// contours that cross themselves or have no area, and the union over passages.

#include "gis/SweptArea.h"

#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace navorel {
namespace {

using Contour = std::vector<TPoint>; // ship frame: x ahead, y to port

// The hull placed at a reference position and heading: a point (x, y) of the ship frame
// lies at easting E + x sin H - y cos H, northing N + x cos H + y sin H.
Contour Place(const Contour &ship, double e, double n, double headingDeg) {
    const long double h = headingDeg * std::numbers::pi_v<long double> / 180;
    Contour placed;
    for (const TPoint &p : ship)
        placed.push_back({static_cast<double>(e + p.x * std::sin(h) - p.y * std::cos(h)),
                          static_cast<double>(n + p.x * std::cos(h) + p.y * std::sin(h))});
    return placed;
}

// A box ship of the given length and beam about its reference point; closed repeats the
// first corner at the end.
Contour Box(double length, double beam, bool closed) {
    Contour box = {{length / 2, beam / 2},
                   {-length / 2, beam / 2},
                   {-length / 2, -beam / 2},
                   {length / 2, -beam / 2}};
    if (closed)
        box.push_back(box.front());
    return box;
}

// Fills the position history of passage p with one placed contour per time step, as the
// first axis of a run leaves it.
void SetPassage(std::size_t p, const std::vector<Contour> &steps) {
    State.AxisCount = 1;
    State.TrialCount = static_cast<std::uint8_t>(std::max<std::size_t>(State.TrialCount, p));
    State.RecordCount[p] = static_cast<std::uint16_t>(steps.size());
    for (std::size_t r = 1; r <= steps.size(); ++r) {
        State.HullCount = static_cast<std::uint16_t>(steps[r - 1].size());
        for (std::size_t i = 1; i <= steps[r - 1].size(); ++i)
            State.PositionHistory[i][r][p] = steps[r - 1][i - 1];
    }
}

SweptAreas Compute() {
    SweptAreas areas;
    std::string error;
    EXPECT_TRUE(ComputeSweptAreas(areas, error)) << error;
    return areas;
}

double SignedArea(const GisRing &ring) {
    long double sum = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        sum += static_cast<long double>(ring[i].x - ring[0].x) * (ring[i + 1].y - ring[0].y) -
               static_cast<long double>(ring[i + 1].x - ring[0].x) * (ring[i].y - ring[0].y);
    return static_cast<double>(sum / 2);
}

double SegmentDistance(TPoint p, TPoint a, TPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance from p to the ring's boundary, and whether p lies inside it (crossing count).
double RingDistance(TPoint p, const GisRing &ring, bool &inside) {
    double d = INFINITY;
    inside = false;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const TPoint a = ring[i], b = ring[i + 1];
        d = std::min(d, SegmentDistance(p, a, b));
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return d;
}

// Whether p lies in the area or within tolerance of its boundary.
bool Covers(const SweptArea &area, TPoint p, double tolerance) {
    for (const GisPolygon &polygon : area.Polygons) {
        bool inside = false;
        if (RingDistance(p, polygon.Exterior, inside) <= tolerance)
            return true;
        if (!inside)
            continue;
        bool inHole = false;
        for (const GisRing &hole : polygon.Holes) {
            bool insideHole = false;
            if (RingDistance(p, hole, insideHole) <= tolerance)
                return true;
            inHole = inHole || insideHole;
        }
        if (!inHole)
            return true;
    }
    return false;
}

class SweptAreaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        State.TrialCount = 0;
        State.AxisCount = 1;
    }
};

struct Straight {
    const char *name;
    double headingDeg;
    bool closed;
};

class StraightSailing : public SweptAreaTest, public ::testing::WithParamInterface<Straight> {};

// A box ship of 100 m by 20 m sailing 1000 m straight ahead in 101 steps covers a rectangle
// of 1100 m by 20 m: 22000 m2, its corners 50 m behind the first and ahead of the last
// position, 10 m to either side of the track.
TEST_P(StraightSailing, CoversARectangleOfKnownCorners) {
    const Straight &c = GetParam();
    const long double h = c.headingDeg * std::numbers::pi_v<long double> / 180;
    const long double ux = std::sin(h), uy = std::cos(h); // ahead
    const long double px = -uy, py = ux;                  // to port
    const double e0 = 424100.25, n0 = 6151000.75;
    std::vector<Contour> steps;
    for (int r = 0; r <= 100; ++r)
        steps.push_back(Place(Box(100, 20, c.closed), static_cast<double>(e0 + 10 * r * ux),
                              static_cast<double>(n0 + 10 * r * uy), c.headingDeg));
    SetPassage(1, steps);

    const SweptAreas areas = Compute();
    ASSERT_EQ(areas.Passages.size(), 1u);
    const SweptArea &area = areas.Passages[0];
    EXPECT_NEAR(area.AreaM2, 22000.0, 1e-3);
    ASSERT_EQ(area.Polygons.size(), 1u);
    const GisPolygon &polygon = area.Polygons[0];
    EXPECT_TRUE(polygon.Holes.empty());
    EXPECT_NEAR(SignedArea(polygon.Exterior), 22000.0, 1e-3); // counter-clockwise
    EXPECT_EQ(polygon.Exterior.front().x, polygon.Exterior.back().x);
    EXPECT_EQ(polygon.Exterior.front().y, polygon.Exterior.back().y);

    const GisRing rectangle = {
        {static_cast<double>(e0 - 50 * ux + 10 * px), static_cast<double>(n0 - 50 * uy + 10 * py)},
        {static_cast<double>(e0 - 50 * ux - 10 * px), static_cast<double>(n0 - 50 * uy - 10 * py)},
        {static_cast<double>(e0 + 1050 * ux - 10 * px),
         static_cast<double>(n0 + 1050 * uy - 10 * py)},
        {static_cast<double>(e0 + 1050 * ux + 10 * px),
         static_cast<double>(n0 + 1050 * uy + 10 * py)},
        {static_cast<double>(e0 - 50 * ux + 10 * px), static_cast<double>(n0 - 50 * uy + 10 * py)}};
    for (std::size_t k = 0; k < 4; ++k) {
        double nearest = INFINITY;
        for (const TPoint &v : polygon.Exterior)
            nearest = std::min(nearest, std::hypot(v.x - rectangle[k].x, v.y - rectangle[k].y));
        EXPECT_LT(nearest, 0.001) << "corner " << k;
    }
    for (const TPoint &v : polygon.Exterior) {
        bool inside = false;
        EXPECT_LT(RingDistance(v, rectangle, inside), 0.001) << v.x << " " << v.y;
    }
    EXPECT_NEAR(areas.Overall.AreaM2, 22000.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Headings, StraightSailing,
                         ::testing::Values(Straight{"EastOpenContour", 90, false},
                                           Straight{"EastClosedContour", 90, true},
                                           Straight{"ObliqueClosedContour", 30, true},
                                           Straight{"SouthWestOpenContour", 213.5, false}),
                         [](const ::testing::TestParamInfo<Straight> &info) {
                             return std::string(info.param.name);
                         });

// A box ship turning on the spot through a full circle, one degree per time step, sweeps a
// disc-like area: no vertex lies beyond its half-diagonal, the corners reach it, and its
// area is that of the union's radial function, the largest extent of any step in each
// direction, integrated over the circle.
TEST_F(SweptAreaTest, TurningOnTheSpotSweepsADiscOfTheHalfDiagonal) {
    const double e0 = 500000.5, n0 = 6000000.25;
    const double halfLength = 50, halfBeam = 10;
    std::vector<Contour> steps;
    for (int r = 0; r < 360; ++r)
        steps.push_back(Place(Box(2 * halfLength, 2 * halfBeam, true), e0, n0, r));
    SetPassage(1, steps);

    const SweptAreas areas = Compute();
    const SweptArea &area = areas.Passages[0];
    ASSERT_EQ(area.Polygons.size(), 1u);
    EXPECT_TRUE(area.Polygons[0].Holes.empty());
    const double radius = std::hypot(halfLength, halfBeam);
    double farthest = 0;
    for (const TPoint &v : area.Polygons[0].Exterior) {
        const double d = std::hypot(v.x - e0, v.y - n0);
        EXPECT_LE(d, radius + 1e-6);
        farthest = std::max(farthest, d);
    }
    EXPECT_NEAR(farthest, radius, 0.001);

    // The box's extent in a direction psi from its axis, and the steps whose corners lie
    // nearest to each direction: the extent falls off on both sides of every corner.
    const double pi = std::numbers::pi;
    const auto extent = [&](double psi) {
        return std::min(halfLength / std::abs(std::cos(psi)), halfBeam / std::abs(std::sin(psi)));
    };
    const double corner = std::atan2(halfBeam, halfLength);
    const double cornerDirections[4] = {corner, pi - corner, pi + corner, -corner};
    const double step = pi / 180;
    const int samples = 720000;
    long double integral = 0;
    for (int s = 0; s < samples; ++s) {
        const double phi = (s + 0.5) * 2 * pi / samples;
        double rho = 0;
        for (double c : cornerDirections) {
            const int k0 = static_cast<int>(std::lround((phi - c) / step));
            for (int k = k0 - 2; k <= k0 + 2; ++k)
                rho = std::max(rho, extent(phi - k * step));
        }
        integral += 0.5L * rho * rho * (2 * pi / samples);
    }
    EXPECT_NEAR(area.AreaM2, static_cast<double>(integral), 1e-6 * area.AreaM2);
    EXPECT_LT(area.AreaM2, pi * radius * radius);
}

// A passage along a curve: its swept area covers every placed contour point, and the union
// over two passages covers both.
TEST_F(SweptAreaTest, UnionsCoverEveryPlacedContourPoint) {
    const Contour ship = {{40, 0}, {30, 6}, {-30, 6}, {-35, 3}, {-35, -3}, {-30, -6}, {30, -6}};
    std::vector<Contour> first, second;
    for (int r = 0; r < 80; ++r) {
        const double heading = 60 + 40 * std::sin(r / 12.0);
        first.push_back(Place(ship, 424000 + 9 * r, 6151000 + 30 * std::sin(r / 12.0), heading));
        second.push_back(Place(ship, 424000 + 9 * r, 6151020 - 15 * std::cos(r / 9.0), 95 - r));
    }
    SetPassage(1, first);
    SetPassage(2, second);

    const SweptAreas areas = Compute();
    ASSERT_EQ(areas.Passages.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p)
        for (const Contour &step : p == 0 ? first : second)
            for (const TPoint &point : step) {
                EXPECT_TRUE(Covers(areas.Passages[p], point, 1e-6))
                    << "passage " << p + 1 << ": " << point.x << " " << point.y;
                EXPECT_TRUE(Covers(areas.Overall, point, 1e-6));
            }
    EXPECT_GT(areas.Overall.AreaM2, std::max(areas.Passages[0].AreaM2, areas.Passages[1].AreaM2));
    EXPECT_LE(areas.Overall.AreaM2, areas.Passages[0].AreaM2 + areas.Passages[1].AreaM2);
}

// Four sides of a square frame, one per time step, leave the inside uncovered: the union
// keeps it as a hole, wound clockwise.
TEST_F(SweptAreaTest, KeepsTheHoleThatAPassageLeavesUncovered) {
    const auto rectangle = [](double x0, double y0, double x1, double y1) {
        return Contour{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    SetPassage(1, {rectangle(0, 0, 100, 10), rectangle(90, 0, 100, 100), rectangle(0, 90, 100, 100),
                   rectangle(0, 0, 10, 100)});

    const SweptArea area = Compute().Passages[0];
    EXPECT_NEAR(area.AreaM2, 100 * 100 - 80 * 80, 1e-9);
    ASSERT_EQ(area.Polygons.size(), 1u);
    ASSERT_EQ(area.Polygons[0].Holes.size(), 1u);
    EXPECT_NEAR(SignedArea(area.Polygons[0].Exterior), 100 * 100, 1e-9);
    EXPECT_NEAR(SignedArea(area.Polygons[0].Holes[0]), -80 * 80, 1e-9);
}

struct Shape {
    const char *name;
    Contour contour;
    double areaM2;
    std::size_t parts;
};

class ContourShapes : public SweptAreaTest, public ::testing::WithParamInterface<Shape> {};

// One time step of a contour of each kind.
TEST_P(ContourShapes, CoverTheAreaTheyEnclose) {
    SetPassage(1, {GetParam().contour});
    const SweptArea area = Compute().Passages[0];
    EXPECT_NEAR(area.AreaM2, GetParam().areaM2, 1e-9);
    EXPECT_EQ(area.Polygons.size(), GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ContourShapes,
    ::testing::Values(Shape{"OpenSquare", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100, 1},
                      Shape{"ClosedSquare", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100, 1},
                      // Crossing itself, the outline encloses two triangles of 25 m2 each.
                      Shape{"BowTie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 50, 2},
                      Shape{"ClockwiseTriangle", {{0, 0}, {0, 10}, {10, 0}}, 50, 1},
                      Shape{"TwoPoints", {{0, 0}, {10, 0}}, 0, 0},
                      Shape{"ThreePointsOnALine", {{0, 0}, {5, 0}, {10, 0}}, 0, 0}),
    [](const ::testing::TestParamInfo<Shape> &info) { return std::string(info.param.name); });

// A run without axes processed no passage: whatever the history holds is an earlier run's.
TEST_F(SweptAreaTest, ARunWithoutAxesSweptNothing) {
    SetPassage(1, {Place(Box(100, 20, true), 0, 0, 0)});
    State.AxisCount = 0;
    const SweptAreas areas = Compute();
    ASSERT_EQ(areas.Passages.size(), 1u);
    EXPECT_TRUE(areas.Passages[0].Polygons.empty());
    EXPECT_EQ(areas.Overall.AreaM2, 0);
}

} // namespace
} // namespace navorel
