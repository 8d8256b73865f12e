#include "Fairway.h"

#include <cmath>
#include <cstddef>

namespace navorel::study {

namespace {

// Leg ends of the centre line. The three straight legs between the bends are the
// measurement axes; the first and the last leg run on beyond them, to the harbour
// entrance and out to sea.
constexpr Point AxisPoints[] = {
    {408900.0, 6098600.0}, {409800.0, 6099500.0}, {410900.0, 6100000.0}, {411600.0, 6100200.0}};
constexpr double AxisDiscretizationM[] = {20.0, 15.0, 10.0};

constexpr double EntranceBeforeFirstAxisM = 320.0;
constexpr double SeaBeyondLastAxisM = 380.0;
constexpr double HalfWidthM = 100.0;   // dredged width 200 m on the straight legs
constexpr double InnerCutM = 80.0;     // widening on the inside of each bend
constexpr double MoleHalfGapM = 110.0; // the harbour entrance is 220 m wide
constexpr double BuoySpacingM = 400.0;

// The edge a given distance to the left (positive) or right (negative) of the centre
// line, with mitred corners; on the inside of a bend the corner is cut off.
std::vector<Point> EdgeLine(const std::vector<Point> &centre, double offsetM, bool cutCorners) {
    std::vector<Point> edge;
    const std::size_t n = centre.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || i + 1 == n) {
            const Point u = i == 0 ? Unit(centre[1] - centre[0]) : Unit(centre[i] - centre[i - 1]);
            edge.push_back(centre[i] + offsetM * LeftNormal(u));
            continue;
        }
        const Point uIn = Unit(centre[i] - centre[i - 1]);
        const Point uOut = Unit(centre[i + 1] - centre[i]);
        const Point nIn = LeftNormal(uIn);
        const Point nOut = LeftNormal(uOut);
        const Point mitre = centre[i] + (offsetM / (1.0 + Dot(nIn, nOut))) * (nIn + nOut);
        if (cutCorners) {
            edge.push_back(mitre - InnerCutM * uIn);
            edge.push_back(mitre + InnerCutM * uOut);
        } else {
            edge.push_back(mitre);
        }
    }
    return edge;
}

// Buoys along an edge: at every corner after the first and evenly spaced in between.
std::vector<Point> Buoys(const std::vector<Point> &edge) {
    std::vector<Point> buoys;
    for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
        const Point a = edge[i];
        const Point b = edge[i + 1];
        const int parts = static_cast<int>(std::ceil(Length(b - a) / BuoySpacingM));
        for (int j = 1; j <= parts; ++j)
            buoys.push_back(a + (static_cast<double>(j) / parts) * (b - a));
    }
    return buoys;
}

// A shoal north of the second leg, as a closed depth contour around its beacon.
std::vector<Point> Shoal(Point centre) {
    constexpr int Corners = 12;
    constexpr double Pi = 3.14159265358979323846;
    const Point along = Unit(AxisPoints[2] - AxisPoints[1]);
    const Point across = LeftNormal(along);
    std::vector<Point> contour;
    for (int k = 0; k <= Corners; ++k) {
        const double angle = 2.0 * Pi * (k % Corners) / Corners;
        // A slightly irregular ellipse, longer along the fairway.
        const double wobble = 1.0 + 0.12 * std::sin(3.0 * angle);
        contour.push_back(centre + (170.0 * wobble * std::cos(angle)) * along +
                          (85.0 * wobble * std::sin(angle)) * across);
    }
    return contour;
}

} // namespace

Fairway MakeFairway() {
    Fairway area;
    area.xMin = 408000.0;
    area.xMax = 412000.0;
    area.yMin = 6098000.0;

    const Point firstDir = Unit(AxisPoints[1] - AxisPoints[0]);
    const Point lastDir = Unit(AxisPoints[3] - AxisPoints[2]);
    const Point entrance = AxisPoints[0] - EntranceBeforeFirstAxisM * firstDir;
    area.centreLine = {entrance, AxisPoints[1], AxisPoints[2],
                       AxisPoints[3] + SeaBeyondLastAxisM * lastDir};
    // Midship starts 100 m beyond the entrance, so the stern of a 200 m ship lies in it;
    // the passage ends with the stern 80 m beyond the last axis.
    area.passageStartM = 100.0;
    area.passageEndBeforeM = SeaBeyondLastAxisM - 180.0;

    for (std::size_t k = 0; k < 3; ++k)
        area.axes.push_back({AxisPoints[k], AxisPoints[k + 1], AxisDiscretizationM[k]});

    // The west shore comes down from the north-west, passes the chart's reference point
    // and bends west along the harbour's north side; the south shore starts on the
    // harbour's south side and runs east along the bottom of the bay.
    const std::vector<Point> coastWest = {
        {408000.0, 6100600.0}, {408150.0, 6100350.0}, {408250.0, 6100000.0}, {408330.0, 6099650.0},
        {408420.0, 6099300.0}, {408500.0, 6098980.0}, CoastOrigin,           {408555.0, 6098620.0},
        {408300.0, 6098560.0}, {408000.0, 6098520.0}};
    const std::vector<Point> coastSouth = {
        {408000.0, 6098120.0}, {408400.0, 6098150.0}, {408700.0, 6098200.0}, {408900.0, 6098190.0},
        {409200.0, 6098240.0}, {409500.0, 6098330.0}, {409900.0, 6098520.0}, {410300.0, 6098760.0},
        {410700.0, 6099020.0}, {411100.0, 6099250.0}, {411500.0, 6099420.0}, {412000.0, 6099550.0}};

    // The north edge lies on the side of positive lateral offsets of every axis and runs
    // in the axes' direction; it comes first, so the fairway edge sampled along an axis
    // is the north edge.
    const std::vector<Point> edgeNorth = EdgeLine(area.centreLine, HalfWidthM, false);
    const std::vector<Point> edgeSouth = EdgeLine(area.centreLine, -HalfWidthM, true);

    const Point gapNormal = LeftNormal(firstDir);
    const Point moleHeadNorth = entrance + MoleHalfGapM * gapNormal;
    const Point moleHeadSouth = entrance - MoleHalfGapM * gapNormal;
    const std::vector<Point> moleNorth = {
        {408555.0, 6098620.0}, {408578.0, 6098530.0}, moleHeadNorth};
    const std::vector<Point> moleSouth = {
        {408700.0, 6098200.0}, {408728.0, 6098250.0}, moleHeadSouth};

    const Point shoalCentre{410250.0, 6100300.0};
    // Lights on both mole heads and the beacon on the shoal.
    const std::vector<Point> beacons = {moleHeadNorth, moleHeadSouth, shoalCentre};

    area.features = {
        {"chart/coast_west.txt", 1, coastWest},
        {"chart/coast_south.txt", 1, coastSouth},
        {"chart/edge_north.txt", 2, edgeNorth},
        {"chart/edge_south.txt", 2, edgeSouth},
        {"chart/buoys_north.txt", 3, Buoys(edgeNorth)},
        {"chart/buoys_south.txt", 3, Buoys(edgeSouth)},
        {"chart/beacons.txt", 4, beacons},
        {"chart/mole_north.txt", 5, moleNorth},
        {"chart/mole_south.txt", 5, moleSouth},
        {"chart/shoal.txt", 5, Shoal(shoalCentre)},
    };
    return area;
}

} // namespace navorel::study
