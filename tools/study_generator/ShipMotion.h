// A passage of the example ship along the fairway's centre line: a first-order
// (Nomoto) steering model driven by an autopilot that steers for a point ahead on the
// current leg, disturbed by current, wind drift and a slowly varying yaw moment.

#pragma once

#include "Geometry.h"
#include "Random.h"

#include <vector>

namespace navorel::study {

// What makes one passage differ from the next; drawn per trial.
struct TrialConditions {
    double speedMps = 5.0;      // speed through the water
    double currentMps = 0.0;    // current speed
    double currentSetDeg = 0.0; // direction the current flows towards
    double leewayMps = 0.0;     // wind drift, to port when positive
    double biasM = 0.0;         // lateral offset the helmsman keeps, to port when positive
    double wheelOverM = 250.0;  // distance before a bend at which the next leg is taken
    double lookAheadM = 500.0;  // how far ahead on the leg the autopilot aims
    double startOffsetM = 0.0;  // lateral offset at the start, to port when positive
    double startHeadingErrDeg = 0.0;
    double yawDisturbanceDeg = 1.5; // standard deviation, as an equivalent rudder angle
};

TrialConditions DrawConditions(Random &random);

// One recorded time step: the heading and the grid positions of both antennas.
struct TrackSample {
    double timeS = 0;
    double headingDeg = 0; // [0, 360)
    Point starboard;       // the reference point
    Point port;
};

// Sails from passageStartM along the centre line until midship lies passageEndBeforeM
// before its last point; records every recordIntervalS seconds from time 0.
std::vector<TrackSample> SimulatePassage(const std::vector<Point> &centreLine, double passageStartM,
                                         double passageEndBeforeM,
                                         const TrialConditions &conditions, double recordIntervalS,
                                         Random &random);

} // namespace navorel::study
