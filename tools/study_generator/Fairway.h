// The example sea area: an outbound dredged fairway that leaves a harbour between two
// moles and turns twice to starboard on its way out of a bay, with its chart features.

#pragma once

#include "Geometry.h"

#include <string>
#include <vector>

namespace navorel::study {

// Coastline points are stored relative to this grid point in the chart files.
inline constexpr Point CoastOrigin{408568.434, 6098705.486};

struct MeasurementAxis {
    Point start;
    Point stop;
    double discretizationM = 0;
};

struct ChartFeature {
    std::string fileName;      // relative to the study folder
    int typeCode = 0;          // 1 coast, 2 fairway edge, 3 buoys, 4 beacons, 5 other lines
    std::vector<Point> points; // grid coordinates, also for the coastline
};

struct Fairway {
    // Plot window: west and east edge, south edge.
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
    // The fairway's centre line from the harbour entrance out to sea; the helmsman
    // follows it leg by leg.
    std::vector<Point> centreLine;
    // Along the centre line: where a passage starts (midship at the first point plus
    // this) and where it ends (midship this far before the last point).
    double passageStartM = 0;
    double passageEndBeforeM = 0;
    std::vector<MeasurementAxis> axes;
    std::vector<ChartFeature> features;
};

Fairway MakeFairway();

} // namespace navorel::study
