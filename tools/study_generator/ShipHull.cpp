#include "ShipHull.h"

#include <cmath>
#include <cstddef>

namespace navorel::study {

namespace {

constexpr double HalfBeamM = ShipBeamM / 2.0;
constexpr double StemX = ShipLengthM / 2.0; // from midship
constexpr double TransomX = -ShipLengthM / 2.0;
constexpr double MidbodyForeX = 55.0; // parallel midbody from -45 m to +55 m
constexpr double MidbodyAftX = -45.0;
constexpr double TransomHalfWidthM = 9.0;

// Half-breadth of the waterline at x (from midship): full in the parallel midbody; the
// entrance is a cubic with a level tangent at the shoulder and a half-angle of about 22
// degrees at the stem; the run narrows quadratically to the transom.
double HalfBreadth(double x) {
    if (x >= MidbodyForeX) {
        const double t = (x - MidbodyForeX) / (StemX - MidbodyForeX);
        return HalfBeamM * (1.0 - 1.8 * t * t + 0.8 * t * t * t);
    }
    if (x <= MidbodyAftX) {
        const double t = (MidbodyAftX - x) / (MidbodyAftX - TransomX);
        return HalfBeamM - (HalfBeamM - TransomHalfWidthM) * t * t;
    }
    return HalfBeamM;
}

// Stations of the port side from the stem aft to the transom, closer where the
// waterline curves.
constexpr double SideStationsX[] = {98.5,  96.0,  92.0,  87.0,  81.0,  74.0,  66.0,
                                    55.0,  20.0,  -15.0, -45.0, -52.0, -60.0, -68.0,
                                    -76.0, -84.0, -91.0, -96.0, -100.0};

} // namespace

std::vector<Point> WaterlineContour() {
    std::vector<Point> fromMidship;
    fromMidship.push_back({StemX, 0.0});
    for (double x : SideStationsX)
        fromMidship.push_back({x, HalfBreadth(x)});
    fromMidship.push_back({TransomX, 0.0}); // centre of the transom
    for (auto it = std::rbegin(SideStationsX); it != std::rend(SideStationsX); ++it)
        fromMidship.push_back({*it, -HalfBreadth(*it)});
    fromMidship.push_back({StemX, 0.0});

    std::vector<Point> contour;
    for (Point p : fromMidship)
        contour.push_back(p - StarboardAntennaFromMidship);
    return contour;
}

int DenseContourCount(const std::vector<Point> &contour) {
    // Every edge of length L gets a point at 2, 4, 6 ... m strictly short of L.
    int count = static_cast<int>(contour.size());
    for (std::size_t i = 0; i + 1 < contour.size(); ++i) {
        const double edgeM = Length(contour[i + 1] - contour[i]);
        if (edgeM > 0)
            count += static_cast<int>(std::ceil(edgeM / 2.0)) - 1;
    }
    return count;
}

} // namespace navorel::study
