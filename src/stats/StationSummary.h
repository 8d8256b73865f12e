#pragma once
// Statistics of the passages at one station, computed afresh from the stored extents in
// extended precision (the boundary file keeps its own single-precision sums): moments,
// outermost extents, empirical quantiles, normal tolerance bounds of a chosen coverage and
// confidence and, with the fairway edge, the probability that a passage reaches it with a
// bootstrap interval.
//
// A passage counts at a station when its stored max offset is not 0 (0 marks a station it
// did not reach). Offsets are metres, positive on the side of the axis with the larger
// northing; the max offsets describe that side, the min offsets the other.

#include "state/Variables_graph.h"

#include <cstdint>

namespace navorel {

// Resamples of the bootstrap interval, its level and the base of its seeds.
inline constexpr int BootstrapResamples = 2000;
inline constexpr Extended BootstrapLevel = 0.95L;
inline constexpr std::uint64_t BootstrapSeed = 20240611;

struct StationSummary {
    int Axis = 0;
    int Station = 0;
    double X = 0, Y = 0; // the station's grid point on the axis
    int Passages = 0;    // passages counted
    // With Passages >= 1.
    Extended MeanMax = 0, MeanMin = 0;
    Extended MaxOfMax = 0, MinOfMin = 0;
    // Empirical quantiles: of the max offsets at 0.90 and 0.95, of the min offsets at 0.10
    // and 0.05 (the extents that 90 and 95 per cent of the passages stay within on each side).
    Extended MaxQ90 = 0, MaxQ95 = 0, MinQ10 = 0, MinQ05 = 0;
    // With Passages >= 2: standard deviations, the tolerance factor and the outer tolerance
    // bounds MeanMax + k SdMax and MeanMin - k SdMin.
    Extended SdMax = 0, SdMin = 0;
    Extended Factor = 0;
    Extended ToleranceUpper = 0, ToleranceLower = 0;
    // With the fairway edge: its distance from the axis (unsigned, compared with the max
    // offsets) and, with Passages >= 2, P(a passage's max offset reaches it) under the normal
    // model, 1 - Phi((edge - MeanMax) / SdMax), with its bootstrap percentile interval.
    bool HasEdge = false;
    Extended EdgeDistance = 0;
    bool HasEdgeProbability = false;
    Extended EdgeProbability = 0, EdgeProbabilityLow = 0, EdgeProbabilityHigh = 0;
};

// The probability of reaching a fairway edge on one side of the axis and the passages that
// reached beyond it.
struct EdgeReach {
    bool Has = false; // the side has an edge
    Extended Distance = 0;
    bool HasProbability = false; // with two passages or more
    Extended Probability = 0, Low = 0, High = 0;
    int Passed = 0; // passages whose extent on that side went beyond the edge
};

// The reach of station k towards an edge at edgeDistance (unsigned) on the side of the max
// offsets (maxSide) or of the min offsets, whose extents are then taken negated: the normal
// model of EdgeProbability over the passages that count, and its bootstrap interval, with
// a seed of its own per station and side.
EdgeReach SideEdgeReach(std::uint8_t axis, int k, bool maxSide, double edgeDistance);

// The tolerance factor for n passages at the coverage and confidence of ExtraOptions,
// computed once per n and kept until either changes; 0 for n < 2 or unusable options.
Extended ToleranceFactorFor(int n);

// Computes the factors for 2..most passages that ToleranceFactorFor does not hold yet, on
// up to threads threads: the same values, found at once.
void KnowToleranceFactors(int most, int threads);

// The probability that a passage's max offset reaches the edge under the normal model with
// this mean and standard deviation; with sd 0, 1 when the mean reaches the edge, else 0.
Extended EdgeProbability(Extended meanMax, Extended sdMax, Extended edgeDistance);

// The statistics of station k of an axis from PassageExtents. With withEdge the edge
// columns are filled from edgeDistance, the bootstrap interval included.
StationSummary SummariseStation(std::uint8_t axis, int k, bool withEdge, double edgeDistance);

// The stations of the axis just prepared that the fairway edge sampling reached: one line
// of "l_s.txt" each (the file holds the axis last sampled). EdgeDistance of the stations
// beyond them still holds what an earlier axis or run left there, which is no distance of
// this axis.
int SampledEdgeStations();

// The edge distances of an axis, kept when its statistics are done (EdgeDistance holds
// the last axis only), so that they are at hand after the run; only those of the stations
// that the sampling reached.
void ForgetEdgeDistances();
void KeepEdgeDistances(std::uint8_t axis, int sampledStations);
bool EdgeDistanceKept(std::uint8_t axis, int k);
double KeptEdgeDistance(std::uint8_t axis, int k);

// The summary of station k with the edge of the axis as kept (no edge columns for a station
// the sampling did not reach).
StationSummary SummariseKeptStation(std::uint8_t axis, int k);

} // namespace navorel
