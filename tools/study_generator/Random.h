// A small reproducible pseudo-random generator (SplitMix64) with its own uniform and
// normal variates, so that a seed gives the same study with every compiler and library.

#pragma once

#include "state/SplitMix64.h"

#include <cstdint>

namespace navorel::study {

class Random {
  public:
    explicit Random(std::uint64_t seed) : bits_(seed) {}

    std::uint64_t Next() { return bits_.Next(); }

    // Uniform in [0, 1), from the top 53 bits.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }

    // Approximately standard normal: the sum of twelve uniforms less six (mean 0,
    // variance 1, tails cut at 6), plain arithmetic without library functions.
    double Normal() {
        double sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += Uniform();
        return sum - 6.0;
    }

  private:
    SplitMix64Sequence bits_;
};

} // namespace navorel::study
