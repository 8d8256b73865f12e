// A small reproducible pseudo-random generator (splitmix64) with its own uniform and
// normal variates, so that a seed gives the same study with every compiler and library.

#pragma once

#include <cstdint>

namespace navorel::study {

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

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
    std::uint64_t state_;
};

} // namespace navorel::study
