#pragma once
// Collision probability: the fairway edge sampled along an axis and, per station, the
// probability that a passage reaches it.
//
// The edge (EdgePoints, the points of every fairway-edge feature taken as one polyline)
// is walked in steps of the axis's discretization; each station takes the first walked
// point whose foot on the axis falls into its band, and its distance from the axis is the
// station's EdgeDistance. The probability compares that distance with the mean and the
// standard deviation of the passages' max offsets of the station.

#include "io/ResultFileNames.h"

#include <cstdint>
#include <string>

namespace navorel {

struct TStationStatistics;

// Creates the axis's probability file anew, empty: its rows are then this run's only.
void StartCollisionFile(std::uint8_t axis);

// Per-axis preparation with the collision option on: creates the axis's probability file
// anew (StartCollisionFile), resamples the edge, fills EdgeDistance from station 1 as far
// as the sampling reaches and writes the along-axis positions taken to "l_s.txt".
void SampleFairwayEdge(std::uint8_t axis);

// Appends station k's row (station number, edge distance, probability) to the axis's
// probability file; reads MeanMax and SdMax of the statistics just computed.
void WriteCollisionRow(std::uint8_t axis, int k);
// The same row appended to out, for writing many rows at once; from the statistics st of
// the station in place of the run state's.
void AppendCollisionRow(std::string &out, int k);
void AppendCollisionRow(std::string &out, int k, const TStationStatistics &st);

// Points of the resampled edge of an axis, counted without storing them, for the input
// checks. Exact up to one more than the capacity (4999); an edge that needs more (or a
// discretization that is not positive) gives some larger value.
long long DenseEdgePointCount(std::uint8_t axis);

} // namespace navorel
