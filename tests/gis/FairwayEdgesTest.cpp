// The fairway edges on both sides of an axis at its stations, and the side each lies on.
//
// One channel worked out by hand in its own frame (x along the axis, y to the left of it),
// laid into the grid along each of the four grid directions and along an oblique one: the
// right and left columns must be the same in all five. Its edges end exactly on
// cross-sections, run along one and cross the axis at a station's point. A second route
// finds the edges by intersecting every station's cross-section with every edge segment in
// the geometry library, on the channel and on generated axes and edges.

#include "ClearanceRun.h"
#include "StudyFolder.h"

#include "app/RunSequence.h"
#include "area/Statistics.h"
#include "gis/Clearances.h"
#include "gis/GeosContext.h"
#include "gis/GisExport.h"
#include "io/AreaConfiguration.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"
#include "stats/FairwayWidths.h"
#include "stats/RunExtras.h"

#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace navorel {
namespace {

using testing::StudyFolder;
using testing::TestHost;

struct Frame {
    const char *name;
    double cos, sin;         // the rotation from the channel's frame into the grid
    double originX, originY; // where the axis starts
};

// The channel's five directions, due east, north, west, south and along (0.8, 0.6), in a
// UTM grid and in a local grid whose origin is the axis start (where the station points'
// trigonometry leaves them off the grid lines by some 1e-15 m, no longer lost in the
// rounding of large coordinates).
const Frame Frames[] = {{"east", 1, 0, 500000, 6000000},
                        {"north", 0, 1, 500000, 6000000},
                        {"west", -1, 0, 500000, 6000000},
                        {"south", 0, -1, 500000, 6000000},
                        {"oblique", 0.8, 0.6, 500000, 6000000},
                        {"east_local", 1, 0, 0, 0},
                        {"north_local", 0, 1, 0, 0},
                        {"west_local", -1, 0, 0, 0},
                        {"south_local", 0, -1, 0, 0},
                        {"oblique_local", 0.8, 0.6, 0, 0}};

TPoint ToGrid(const Frame &f, double x, double y) {
    return {f.originX + (f.cos * x - f.sin * y), f.originY + (f.sin * x + f.cos * y)};
}

std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// The channel's fairway edges in its frame: y > 0 lies to the left of the axis, which runs
// from (0, 0) to (200, 0) with a station every 50 m (cross-sections at x = 50, 100, 150,
// 200).
struct Edge {
    const char *file;
    std::vector<TPoint> points;
};
const std::vector<Edge> Edges = {
    // Right at 25 m, ending on the cross-section of station 4; and a farther one at 50 m.
    {"right_near", {{0, -25}, {200, -25}}},
    {"right_far", {{-100, -50}, {300, -50}}},
    // Left at 60 m, stepping in to 30 m along the cross-section of station 3.
    {"left_far", {{-100, 60}, {150, 60}, {150, 30}, {300, 30}}},
    // Left between 40 and 45 m, with its middle vertex on the cross-section of station 2
    // and its end on that of station 4.
    {"left_mid", {{0, 45}, {100, 40}, {200, 45}}},
    // A short edge across the axis through the point of station 1.
    {"across", {{40, -10}, {60, 10}}},
};

// Three passages of a 20 m x 6 m box ship along the axis, 0, 2 m left and 24 m right of it:
// extents towards the right 3, 1 and 27 m, towards the left 3, 5 and -21 m.
const double Laterals[] = {0, 2, -24};

// A further feature of the channel: its type, the point count the configuration gives it and
// the points its file holds.
struct ExtraFeature {
    const char *file;
    int type;
    int declared;
    std::vector<TPoint> points;
};

void WriteChannel(StudyFolder &study, const Frame &f, const std::vector<ExtraFeature> &extra = {}) {
    const TPoint start = ToGrid(f, 0, 0), stop = ToGrid(f, 200, 0);
    std::string config =
        "channel\r\n\r\n\r\n\r\n" + Number(f.originX - 500) + " " + Number(f.originX + 500) + " " +
        Number(f.originY - 500) + "\r\n\r\n\r\n\r\n1\r\n\r\n" + Number(start.x) + " " +
        Number(stop.x) + " " + Number(start.y) + " " + Number(stop.y) +
        " 50\r\n\r\n\r\n\r\n\r\n\r\n" + std::to_string(Edges.size() + extra.size()) + "\r\n";
    for (const Edge &e : Edges) {
        config +=
            "chart/" + std::string(e.file) + ".txt " + std::to_string(e.points.size()) + " 2\r\n";
        std::string points;
        for (const TPoint &p : e.points) {
            const TPoint g = ToGrid(f, p.x, p.y);
            points += Number(g.x) + " " + Number(g.y) + "\r\n";
        }
        study.Write("chart/" + std::string(e.file) + ".txt", points);
    }
    for (const ExtraFeature &e : extra) {
        config += "chart/" + std::string(e.file) + ".txt " + std::to_string(e.declared) + " " +
                  std::to_string(e.type) + "\r\n";
        std::string points;
        for (const TPoint &p : e.points) {
            const TPoint g = ToGrid(f, p.x, p.y);
            points += Number(g.x) + " " + Number(g.y) + "\r\n";
        }
        study.Write("chart/" + std::string(e.file) + ".txt", points);
    }
    study.Write("viewer_Rirar10.cfg", config);
    study.Write("ship.txt", "box\r\nx y\r\n10 3\r\n-10 3\r\n-10 -3\r\n10 -3\r\n10 3\r\n");
    // Headings clockwise from north: the axis direction (cos, sin) has the azimuth
    // atan2(cos, sin).
    const double headingDeg = std::atan2(f.cos, f.sin) * 180 / std::acos(-1.0);
    char heading[64];
    std::snprintf(heading, sizeof heading, "%.12f", headingDeg < 0 ? headingDeg + 360 : headingDeg);
    for (int p = 0; p < 3; ++p) {
        std::string trial = "Time Heading Easting Northing\r\n";
        for (int t = 0; t <= 20; ++t) {
            const TPoint g = ToGrid(f, 10.0 * t, Laterals[p]);
            trial +=
                std::to_string(t) + " " + heading + " " + Number(g.x) + " " + Number(g.y) + "\r\n";
        }
        study.Write("Trials/run" + std::to_string(p + 1) + ".txt", trial);
    }
}

std::string FieldOf(const std::string &file, std::size_t row, const std::string &name) {
    return testing::CsvFieldOf(file, row, name);
}

// The nearest edge on each side of the cross-section of station k, by the geometry
// library: the line through start + k d u at right angles to the axis direction u, 100 km
// either way, intersected with each segment. An offset is positive to the right; an
// intersection along the cross-section that reaches across the axis is at 0 on both sides.
struct Sides {
    bool right = false, left = false;
    long double rightDistance = 0, leftDistance = 0;
    void Take(long double c) {
        if (c >= 0 && (!right || c < rightDistance)) {
            right = true;
            rightDistance = c;
        }
        if (c <= 0 && (!left || -c < leftDistance)) {
            left = true;
            leftDistance = -c;
        }
    }
};

Sides ReferenceEdges(GeosContext &geos, const std::vector<std::vector<TPoint>> &edges, TPoint start,
                     TPoint stop, double d, int k) {
    const GEOSContextHandle_t h = geos.Handle();
    const long double vx = static_cast<long double>(stop.x) - start.x;
    const long double vy = static_cast<long double>(stop.y) - start.y;
    const long double length = std::sqrt(vx * vx + vy * vy);
    // On an axis in a grid direction the direction is exact.
    const long double ux = vy == 0 ? (vx > 0 ? 1 : -1) : vx / length;
    const long double uy = vx == 0 ? (vy > 0 ? 1 : -1) : vy / length;
    const long double qx = start.x + k * d * ux, qy = start.y + k * d * uy;
    const long double nx = uy, ny = -ux; // to the right
    constexpr long double Reach = 1e5;
    const auto line = [&](TPoint a, TPoint b) {
        GEOSCoordSequence *seq = GEOSCoordSeq_create_r(h, 2, 2);
        GEOSCoordSeq_setXY_r(h, seq, 0, a.x, a.y);
        GEOSCoordSeq_setXY_r(h, seq, 1, b.x, b.y);
        return GeosGeometry(geos, GEOSGeom_createLineString_r(h, seq));
    };
    const GeosGeometry section =
        line({static_cast<double>(qx - Reach * nx), static_cast<double>(qy - Reach * ny)},
             {static_cast<double>(qx + Reach * nx), static_cast<double>(qy + Reach * ny)});
    Sides sides;
    const auto offset = [&](double x, double y) { return (x - qx) * nx + (y - qy) * ny; };
    for (const auto &edge : edges)
        for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
            // A segment whose ends coincide is a point.
            const bool point = edge[i].x == edge[i + 1].x && edge[i].y == edge[i + 1].y;
            const GeosGeometry segment =
                point ? GeosGeometry(geos, GEOSGeom_createPointFromXY_r(h, edge[i].x, edge[i].y))
                      : line(edge[i], edge[i + 1]);
            const GeosGeometry meet(geos, GEOSIntersection_r(h, section.get(), segment.get()));
            EXPECT_TRUE(meet) << geos.Message();
            if (!meet)
                continue;
            const int parts = GEOSGetNumGeometries_r(h, meet.get());
            for (int p = 0; p < parts; ++p) {
                const GEOSGeometry *part = GEOSGetGeometryN_r(h, meet.get(), p);
                if (GEOSisEmpty_r(h, part))
                    continue;
                const GEOSCoordSequence *seq = GEOSGeom_getCoordSeq_r(h, part);
                unsigned int n = 0;
                GEOSCoordSeq_getSize_r(h, seq, &n);
                bool below = false, above = false;
                for (unsigned int j = 0; j < n; ++j) {
                    double x = 0, y = 0;
                    GEOSCoordSeq_getXY_r(h, seq, j, &x, &y);
                    const long double c = offset(x, y);
                    below = below || c < 0;
                    above = above || c > 0;
                    sides.Take(c);
                }
                if (below && above)
                    sides.Take(0);
            }
        }
    return sides;
}

void ExpectSameEdges(const CrossSectionEdgeDistances &found, const Sides &reference,
                     double tolerance) {
    EXPECT_EQ(found.Right, reference.right);
    EXPECT_EQ(found.Left, reference.left);
    if (found.Right && reference.right) {
        EXPECT_NEAR(found.RightDistance, static_cast<double>(reference.rightDistance), tolerance);
    }
    if (found.Left && reference.left) {
        EXPECT_NEAR(found.LeftDistance, static_cast<double>(reference.leftDistance), tolerance);
    }
}

class FairwayEdges : public ::testing::TestWithParam<Frame> {
  protected:
    void SetUp() override { saved_ = ExtraOptions; }
    void TearDown() override {
        ExtraOptions = saved_;
        SetClearanceComputation(nullptr);
    }

    void Run(const std::vector<ExtraFeature> &extra = {}) {
        WriteChannel(study_, GetParam(), extra);
        testing::StartWithClearances(study_);
    }

    StudyFolder study_;
    ExtraOptionSettings saved_;
};

TEST_P(FairwayEdges, RightAndLeftSeenFromTheStartOnEveryAxis) {
    ASSERT_NO_THROW(Run());
    const std::string csv = study_.Read("Results/station_statistics.csv");
    // Per station: the nearest edge to the right and to the left, and the passages beyond
    // each (extents 3, 1, 27 to the right, 3, 5, -21 to the left).
    struct Station {
        const char *right, *left, *width, *passedRight, *passedLeft, *margin;
        double rightEdge, leftEdge;
    };
    const Station stations[] = {
        // The edge across the axis through the station point: 0 on both sides, every
        // passage but the one 24 m to the right beyond the left one.
        {"0.000", "0.000", "0.000", "3", "2", "-32.000", 0, 0},
        // 25 m to the right; to the left the vertex of left_mid on the cross-section.
        {"25.000", "40.000", "65.000", "1", "0", "33.000", 25, 40},
        // The step of left_far along the cross-section: its nearest point, 30 m.
        {"25.000", "30.000", "55.000", "1", "0", "23.000", 25, 30},
        // right_near ends on the cross-section; left_mid ends there too, beyond left_far.
        {"25.000", "30.000", "55.000", "1", "0", "23.000", 25, 30},
    };
    // The normal model on each side: mean and standard deviation of the extents towards it.
    const double sd = std::sqrt(628.0 / 3);
    const double rightMean = 31.0 / 3, leftMean = -13.0 / 3;
    const auto tail = [sd](double edge, double mean) {
        return 0.5 * std::erfc((edge - mean) / sd / std::sqrt(2.0));
    };
    for (std::size_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE("station " + std::to_string(k));
        const Station &s = stations[k - 1];
        EXPECT_EQ(FieldOf(csv, k, "edge_right[m]"), s.right);
        EXPECT_EQ(FieldOf(csv, k, "edge_left[m]"), s.left);
        EXPECT_EQ(FieldOf(csv, k, "available_width[m]"), s.width);
        EXPECT_EQ(FieldOf(csv, k, "passed_right[-]"), s.passedRight);
        EXPECT_EQ(FieldOf(csv, k, "passed_left[-]"), s.passedLeft);
        EXPECT_EQ(FieldOf(csv, k, "width_outermost[m]"), "32.000");
        EXPECT_EQ(FieldOf(csv, k, "margin[m]"), s.margin);
        EXPECT_NEAR(std::stod(FieldOf(csv, k, "p_edge_right[-]")), tail(s.rightEdge, rightMean),
                    5e-7);
        EXPECT_NEAR(std::stod(FieldOf(csv, k, "p_edge_left[-]")), tail(s.leftEdge, leftMean), 5e-7);
    }

    // The second route, on the run's axis: the geometry library's intersections.
    GeosContext geos;
    std::vector<std::vector<TPoint>> edges;
    for (const Edge &e : Edges) {
        edges.emplace_back();
        for (const TPoint &p : e.points)
            edges.back().push_back(ToGrid(GetParam(), p.x, p.y));
    }
    const TPoint start{State.AxisTable.StartX[1], State.AxisTable.StartY[1]};
    const TPoint stop{State.AxisTable.StopX[1], State.AxisTable.StopY[1]};
    const bool grid = GetParam().cos == 0 || GetParam().sin == 0;
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE("station " + std::to_string(k) + ", geometry library");
        const CrossSectionEdgeDistances found = CrossSectionEdges(1, k);
        const Sides reference = ReferenceEdges(geos, edges, start, stop, 50, k);
        // Off the grid directions the points given on a cross-section are not exactly on it
        // once read, and the library may take the segment beside them: the hand-worked
        // values above hold there.
        if (grid)
            ExpectSameEdges(found, reference, 1e-9);
    }

    // The GIS cross-sections run from the right-hand edge to the left-hand one.
    std::string error;
    ASSERT_TRUE(ExportGis(study_ / "channel.gpkg", {32, false}, error)) << error;
    GDALAllRegister();
    auto *data = static_cast<GDALDataset *>(GDALOpenEx((study_ / "channel.gpkg").c_str(),
                                                       GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                                       nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    OGRLayer *layer = data->GetLayerByName("station_widths");
    ASSERT_NE(layer, nullptr);
    int widths = 0;
    for (auto &feature : *layer) {
        const int k = feature->GetFieldAsInteger("station");
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 4);
        const Station &s = stations[k - 1];
        const OGRLineString *line = feature->GetGeometryRef()->toLineString();
        ASSERT_EQ(line->getNumPoints(), 2);
        const TPoint right = ToGrid(GetParam(), 50.0 * k, -s.rightEdge);
        const TPoint left = ToGrid(GetParam(), 50.0 * k, s.leftEdge);
        EXPECT_NEAR(line->getX(0), right.x, 1e-6) << "station " << k;
        EXPECT_NEAR(line->getY(0), right.y, 1e-6) << "station " << k;
        EXPECT_NEAR(line->getX(1), left.x, 1e-6) << "station " << k;
        EXPECT_NEAR(line->getY(1), left.y, 1e-6) << "station " << k;
        ++widths;
    }
    EXPECT_EQ(widths, 4);
    GDALClose(data);
}

// Only the type-2 features in the role of a fairway edge bound the fairway, and only with
// the points their files hold: an edge file cut short once gave the stations an edge on a
// line to the grid's origin (the axis start of the local grids), and an edge made a line to
// cross or left out still counted.
TEST_P(FairwayEdges, OnlyEdgesInTheirRoleOnThePointsTheirFilesHold) {
    ExtraOptions.FeatureRoles = {{"chart/quay.txt", FeatureRole::Off},
                                 {"chart/lead.txt", FeatureRole::Line}};
    ASSERT_NO_THROW(Run({// 40 m to the right, three points given and two in the file.
                         {"cut_short", 2, 3, {{-100, -40}, {300, -40}}},
                         // 5 m to the right and 10 m to the left, in roles of their own.
                         {"quay", 2, 2, {{-100, -5}, {300, -5}}},
                         {"lead", 2, 2, {{-100, 10}, {300, 10}}}}));
    const std::string csv = study_.Read("Results/station_statistics.csv");
    // The channel's own edges, as in the hand-worked table above.
    const char *const right[] = {"0.000", "25.000", "25.000", "25.000"};
    const char *const left[] = {"0.000", "40.000", "30.000", "30.000"};
    for (std::size_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE("station " + std::to_string(k));
        EXPECT_EQ(FieldOf(csv, k, "edge_right[m]"), right[k - 1]);
        EXPECT_EQ(FieldOf(csv, k, "edge_left[m]"), left[k - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, FairwayEdges, ::testing::ValuesIn(Frames),
                         [](const auto &info) { return std::string(info.param.name); });

// The side of the positive offsets from the station points themselves: a positive offset
// moves the point to the right when its offset vector has a positive component along the
// right-hand normal (vy, -vx) of the axis.
TEST(OffsetSide, PositiveOffsetsRightFollowsTheStationPoints) {
    for (const Frame &f : Frames)
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (reversed ? ", reversed" : ""));
            const TPoint a = ToGrid(f, 0, 0), b = ToGrid(f, 200, 0);
            const TPoint start = reversed ? b : a, stop = reversed ? a : b;
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            StationPointOfAxis(start.x, start.y, stop.x, stop.y, 50, 2, 0, x0, y0);
            StationPointOfAxis(start.x, start.y, stop.x, stop.y, 50, 2, 10, x1, y1);
            const double towardsRight =
                (x1 - x0) * (stop.y - start.y) - (y1 - y0) * (stop.x - start.x);
            ASSERT_GT(std::fabs(towardsRight), 1000); // 10 m across an axis of 200 m
            EXPECT_EQ(PositiveOffsetsRight(start.x, stop.x), towardsRight > 0);
        }
}

// The counts of an earlier test's configuration (the points its files held) would cut the
// features these tests place in the tables short: a folder without a configuration is read.
void ForgetTheLastConfiguration() {
    StudyFolder none;
    none.Enter();
    ReadAreaConfiguration(904, 602);
    none.Leave();
    ExtraOptions.FeatureRoles.clear();
}

// On an oblique axis a vertex given on a station's cross-section is not exactly on it once
// read: the tip of a V whose two sides both lie before the cross-section still bounds the
// fairway there, 30 m to the left, on every one of many directions. A red mark of two
// points across the cross-section on the right is no fairway edge.
TEST(CrossSections, TheTipOfAnEdgeOnAnObliqueCrossSection) {
    ForgetTheLastConfiguration();
    int found = 0;
    for (int i = 0; i < 60; ++i) {
        const double angle = 0.1 + 0.1 * i, d = 17.3;
        const double ux = std::cos(angle), uy = std::sin(angle);
        const TPoint start{401234.567, 6012345.678};
        const auto at = [&](double s, double t) {
            return TPoint{start.x + s * ux - t * uy, start.y + s * uy + t * ux};
        };
        State.AxisCount = 1;
        State.AxisTable.StartX[1] = start.x;
        State.AxisTable.StartY[1] = start.y;
        State.AxisTable.StopX[1] = start.x + 100 * ux;
        State.AxisTable.StopY[1] = start.y + 100 * uy;
        State.AxisTable.Discretization[1] = d;
        State.FeatureCount = 2;
        State.FeatureTable[1].PointCount = 3;
        State.FeatureTable[1].TypeCode = 2;
        State.FeaturePoints[1] = at(3 * d - 5, 20);
        State.FeaturePoints[2] = at(3 * d, 30);
        State.FeaturePoints[3] = at(3 * d - 5, 40);
        State.FeatureTable[2].PointCount = 2;
        State.FeatureTable[2].TypeCode = 4;
        State.FeaturePoints[4] = at(3 * d - 1, -10);
        State.FeaturePoints[5] = at(3 * d + 1, -10);
        const CrossSectionEdgeDistances edges = CrossSectionEdges(1, 3);
        EXPECT_FALSE(edges.Right) << angle;
        EXPECT_TRUE(edges.Left) << angle;
        if (edges.Left) {
            EXPECT_NEAR(edges.LeftDistance, 30, 1e-6) << angle;
            ++found;
        }
    }
    EXPECT_EQ(found, 60);
}

// Generated axes and edges against the geometry library: axes in the four grid directions
// with edges of whole metres whose vertices often lie on cross-sections, on the axis at a
// station point or along a cross-section (all exact, so the two routes agree to rounding),
// and oblique axes with edges anywhere.
TEST(CrossSections, EveryStationAgainstEveryEdgeSegment) {
    ForgetTheLastConfiguration();
    GeosContext geos;
    std::mt19937 random(20270105);
    const auto whole = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto real = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    int sidesFound = 0, onCrossSections = 0;
    for (int study = 0; study < 400; ++study) {
        const bool grid = study % 4 != 3;
        const double d = grid ? whole(1, 4) * 10 : real(5, 40);
        const int stations = whole(2, 8);
        // The axis: from a start of whole metres (grid) or anywhere, in one of the four
        // grid directions or at any angle.
        const TPoint start = grid ? TPoint{400000.0 + whole(0, 1000), 6000000.0 + whole(0, 1000)}
                                  : TPoint{real(4e5, 4.1e5), real(6e6, 6.01e6)};
        const double angle = grid ? whole(0, 3) * std::acos(-1.0) / 2 : real(0, 7);
        const double ux = grid ? std::round(std::cos(angle)) : std::cos(angle);
        const double uy = grid ? std::round(std::sin(angle)) : std::sin(angle);
        const double length = d * stations + (grid ? whole(0, 9) : real(0, d));
        const TPoint stop{start.x + length * ux, start.y + length * uy};
        // A point of the channel's frame (along s, to the left t) in the grid.
        const auto at = [&](double s, double t) {
            return TPoint{start.x + s * ux - t * uy, start.y + s * uy + t * ux};
        };
        std::vector<std::vector<TPoint>> edges;
        const int features = whole(1, 4);
        for (int f = 0; f < features; ++f) {
            std::vector<TPoint> edge;
            const int points = whole(2, 6);
            for (int p = 0; p < points; ++p) {
                const int kind = whole(0, 5);
                const double t = grid ? whole(-60, 60) : real(-60, 60);
                if (grid && kind <= 1) {
                    // On the cross-section of a station, and now and then along it to the
                    // next point.
                    const double s = d * whole(1, stations);
                    edge.push_back(at(s, kind == 0 ? 0 : t));
                    if (kind == 1 && whole(0, 1) == 1 && p + 1 < points) {
                        edge.push_back(at(s, whole(-60, 60)));
                        ++p;
                    }
                    ++onCrossSections;
                } else {
                    const double s = grid ? whole(-20, static_cast<int>(d) * stations + 20)
                                          : real(-20, d * stations + 20);
                    edge.push_back(at(s, t));
                }
            }
            edges.push_back(edge);
        }
        // A type-5 line in the way: not a fairway edge.
        const std::vector<TPoint> other = {at(-50, 1), at(d * stations + 50, 1)};

        State.AxisCount = 1;
        State.AxisTable.StartX[1] = start.x;
        State.AxisTable.StartY[1] = start.y;
        State.AxisTable.StopX[1] = stop.x;
        State.AxisTable.StopY[1] = stop.y;
        State.AxisTable.Discretization[1] = d;
        State.FeatureCount = static_cast<std::uint8_t>(edges.size() + 1);
        std::size_t next = 1;
        for (std::size_t f = 0; f <= edges.size(); ++f) {
            const auto &points = f < edges.size() ? edges[f] : other;
            State.FeatureTable[f + 1].PointCount = static_cast<std::uint16_t>(points.size());
            State.FeatureTable[f + 1].TypeCode = f < edges.size() ? 2 : 5;
            for (const TPoint &p : points)
                State.FeaturePoints[next++] = p;
        }
        for (int k = 1; k <= stations; ++k) {
            SCOPED_TRACE("study " + std::to_string(study) + ", station " + std::to_string(k));
            const CrossSectionEdgeDistances found = CrossSectionEdges(1, k);
            ExpectSameEdges(found, ReferenceEdges(geos, edges, start, stop, d, k),
                            grid ? 1e-9 : 1e-6);
            sidesFound += found.Right + found.Left;
        }
    }
    // The generated studies do meet edges, and many of them on the cross-sections.
    EXPECT_GT(sidesFound, 1000);
    EXPECT_GT(onCrossSections, 500);
}

} // namespace
} // namespace navorel
