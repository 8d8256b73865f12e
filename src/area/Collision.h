#pragma once
// Collision probability: the fairway edge sampled along an axis and, per station, the
// probability that a passage reaches it.

#include <cstdint>

namespace navorel {

void SampleFairwayEdge(std::uint8_t axis);
void WriteCollisionRow(std::uint8_t axis, int k);

// Points of the resampled edge of an axis, counted without storing them, for the input
// checks (at most 4999 fit).
long long DenseEdgePointCount(std::uint8_t axis);

} // namespace navorel
