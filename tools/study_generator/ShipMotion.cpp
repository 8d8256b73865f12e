#include "ShipMotion.h"

#include "ShipHull.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace navorel::study {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double DegToRad = Pi / 180.0;

// Non-dimensional Nomoto gain and time constant of a container ship; with U/L they give
// K in 1/s and T in s. At 5 m/s: K = 0.0375 1/s, T = 60 s, a turning radius of some
// 220 m at full rudder.
constexpr double GainNondim = 1.5;
constexpr double TimeConstantNondim = 1.5;
constexpr double RudderLimitRad = 35.0 * DegToRad;
constexpr double RudderRateRadPerS = 2.5 * DegToRad;
// In a turn the ship pivots about a point some 50 m ahead of midship: midship slides
// outwards at yaw rate times that distance.
constexpr double PivotAheadOfMidshipM = 50.0;
constexpr double YawDisturbanceCorrelationS = 40.0;
constexpr double StepS = 0.1;

// Heading autopilot: proportional on the heading error, derivative on the yaw rate.
constexpr double HeadingGain = 3.0;
constexpr double YawRateGainS = 80.0;

double WrapPi(double angleRad) {
    while (angleRad > Pi)
        angleRad -= 2.0 * Pi;
    while (angleRad <= -Pi)
        angleRad += 2.0 * Pi;
    return angleRad;
}

// A point of the ship frame (x ahead, y to port, from midship) in the grid.
Point ToGrid(Point midship, double headingRad, Point local) {
    const Point ahead = Direction(headingRad);
    return midship + local.x * ahead + local.y * LeftNormal(ahead);
}

} // namespace

TrialConditions DrawConditions(Random &random) {
    TrialConditions c;
    c.speedMps = random.Uniform(4.2, 5.8);
    c.currentMps = random.Uniform(0.05, 0.4);
    c.currentSetDeg = random.Uniform(0.0, 360.0);
    c.leewayMps = 0.1 * random.Normal();
    c.biasM = 10.0 * random.Normal();
    c.wheelOverM = random.Uniform(180.0, 360.0);
    c.lookAheadM = random.Uniform(400.0, 650.0);
    c.startOffsetM = 12.0 * random.Normal();
    c.startHeadingErrDeg = 2.0 * random.Normal();
    c.yawDisturbanceDeg = random.Uniform(1.0, 2.5);
    return c;
}

std::vector<TrackSample> SimulatePassage(const std::vector<Point> &centreLine, double passageStartM,
                                         double passageEndBeforeM,
                                         const TrialConditions &conditions, double recordIntervalS,
                                         Random &random) {
    const double speed = conditions.speedMps;
    const double gain = GainNondim * speed / ShipLengthM;
    const double timeConstant = TimeConstantNondim * ShipLengthM / speed;
    const Point current = conditions.currentMps * Direction(conditions.currentSetDeg * DegToRad);
    const double yawSigma = conditions.yawDisturbanceDeg * DegToRad;

    const Point firstDir = Unit(centreLine[1] - centreLine[0]);
    Point midship =
        centreLine[0] + passageStartM * firstDir + conditions.startOffsetM * LeftNormal(firstDir);
    double heading = Azimuth(firstDir) + conditions.startHeadingErrDeg * DegToRad;
    double yawRate = 0;
    double rudder = 0;
    double yawDisturbance = yawSigma * random.Normal();
    std::size_t leg = 0;

    const int stepsPerRecord = static_cast<int>(std::lround(recordIntervalS / StepS));
    std::vector<TrackSample> track;
    for (long step = 0;; ++step) {
        // Take the next leg once the wheel-over point before the bend is passed.
        while (leg + 2 < centreLine.size() &&
               Dot(midship - centreLine[leg], Unit(centreLine[leg + 1] - centreLine[leg])) >=
                   Length(centreLine[leg + 1] - centreLine[leg]) - conditions.wheelOverM)
            ++leg;
        const Point legStart = centreLine[leg];
        const Point legDir = Unit(centreLine[leg + 1] - legStart);
        if (leg + 2 == centreLine.size() &&
            Dot(midship - legStart, legDir) >=
                Length(centreLine[leg + 1] - legStart) - passageEndBeforeM)
            break;

        if (step % stepsPerRecord == 0) {
            TrackSample sample;
            sample.timeS = static_cast<double>(step / stepsPerRecord) * recordIntervalS;
            double headingDeg = std::fmod(heading / DegToRad, 360.0);
            if (headingDeg < 0)
                headingDeg += 360.0;
            sample.headingDeg = headingDeg;
            sample.starboard = ToGrid(midship, heading, StarboardAntennaFromMidship);
            sample.port =
                ToGrid(midship, heading, StarboardAntennaFromMidship + PortAntennaFromStarboard);
            track.push_back(sample);
        }

        // Aim at a point lookAheadM ahead on the leg, shifted by the helmsman's bias.
        const double crossTrack = Dot(midship - legStart, LeftNormal(legDir));
        const double wanted =
            Azimuth(legDir) + std::atan((crossTrack - conditions.biasM) / conditions.lookAheadM);
        const double command =
            std::clamp(HeadingGain * WrapPi(wanted - heading) - YawRateGainS * yawRate,
                       -RudderLimitRad, RudderLimitRad);
        rudder +=
            std::clamp(command - rudder, -RudderRateRadPerS * StepS, RudderRateRadPerS * StepS);

        // Wind and waves: an equivalent rudder angle that wanders (first-order Gauss-Markov).
        yawDisturbance +=
            -yawDisturbance / YawDisturbanceCorrelationS * StepS +
            yawSigma * std::sqrt(2.0 * StepS / YawDisturbanceCorrelationS) * random.Normal();

        // Nomoto: T r' + r = K (rudder + disturbance), positive to starboard.
        yawRate += (gain * (rudder + yawDisturbance) - yawRate) / timeConstant * StepS;
        const Point ahead = Direction(heading);
        const double sway = yawRate * PivotAheadOfMidshipM + conditions.leewayMps;
        const Point velocity = speed * ahead + sway * LeftNormal(ahead) + current;
        midship = midship + StepS * velocity;
        heading = WrapPi(heading + yawRate * StepS);
    }
    return track;
}

} // namespace navorel::study
