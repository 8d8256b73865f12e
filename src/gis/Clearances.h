#pragma once
// Clearances of the completed run: for every passage and every chart feature, the smallest
// distance between the placed hull contour of any time step (the polygon through the hull
// points) and the feature, where and when it occurred, and whether the hull touched the
// feature. Lines for types 1, 2 and 5 (type 1 moved from its relative coordinates into the
// grid, as the plotter draws it), points for types 3 and 4.
//
// The distances are exact in double precision: the geometry library's distance between a
// polygon and a line or a point, on the grid coordinates as placed. Each feature is
// prepared once (its segments indexed); a time step is measured against a feature only
// when the distance between their bounding boxes does not already exceed the smallest
// distance found for the passage, so that most time steps far from a feature cost four
// comparisons.

#include "io/ResultFileNames.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"

#include <string>
#include <vector>

namespace navorel {

// One passage and one feature.
struct Clearance {
    int Passage = 0;
    int Feature = 0;
    double Distance = 0; // metres; 0 when the hull touched or overlapped the feature
    int Step = 0;        // the first time step at which the distance was reached
    double Time = 0;     // its time, seconds
    TPoint Reference{};  // the ship's reference point at that step
    TPoint HullPoint{};  // the closest point of the hull contour
    TPoint FeaturePoint{};
    FeatureRole Role = FeatureRole::Obstacle;
    // Contact: the hull touched or overlapped an obstacle or a fairway edge at time steps
    // FirstContact .. LastContact (not necessarily at every step between them). A line to
    // cross is never in contact.
    bool Contact = false;
    int FirstContact = 0, LastContact = 0;
    double FirstContactTime = 0, LastContactTime = 0;
    // For a line feature: whether the reference point's track crossed it.
    bool Line = false;
    bool Crossed = false;
    // For a line to cross: how often the hull passed over it, the runs of successive time
    // steps at which the placed hull touched or covered it.
    int Crossings = 0;
};

// Whether a chart feature was measured, or why not.
enum class ClearanceStatus { Measured, FileNotFound, NoPoints, LeftOut };

// "measured", "file not found", "no points", "left out".
const char *ClearanceStatusName(ClearanceStatus status);

// One feature over the passages that met it.
struct FeatureClearance {
    int Feature = 0;
    FeatureRole Role = FeatureRole::Obstacle;
    ClearanceStatus Status = ClearanceStatus::Measured;
    int Passages = 0;   // passages measured (those with at least one time step)
    double Minimum = 0; // the least of their clearances
    int MinPassage = 0; // the first passage that reached it
    Extended Mean = 0;  // of the passages' clearances
    Extended Sd = 0;    // sample standard deviation, with Passages >= 2
    int Contacts = 0;   // passages whose hull touched the feature (not a line to cross)
    int Crossed = 0;    // for a line to cross: passages whose hull crossed it
};

struct ClearanceResults {
    std::vector<Clearance> Rows; // passage by passage, measured features in file order
    // Every feature of a drawn type (1 to 5) in file order, measured or not.
    std::vector<FeatureClearance> Features;
};

// The clearances of the run in the run state (PositionHistory, TrackHistory, the chart
// features). Returns false with the reason in error when the geometry library fails.
bool ComputeClearances(ClearanceResults &results, std::string &error);

// The grid point of a chart feature's stored point: type 1 points are held relative to a
// fixed grid point, every other type in the grid.
TPoint FeatureGridPoint(std::uint8_t type, const TPoint &stored);

// The two files in Results (their names in io/ResultFileNames.h): one row per passage and
// feature, and one row per feature.
void WriteClearanceFiles(const ClearanceResults &results);

// The run's step: computes, keeps and writes the clearances. The run sequence calls it
// after the last axis when clearances are asked for.
bool RunClearances(std::string &error);

// The clearances of the last run that computed them (empty before).
const ClearanceResults &LastClearances();

} // namespace navorel
