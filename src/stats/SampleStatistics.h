#pragma once
// Statistics of a small sample: mean and standard deviation, empirical quantiles, and
// bootstrap percentile intervals with a reproducible random sequence.

#include "state/Numeric.h"

#include <cstdint>
#include <span>

namespace navorel {

struct Moments {
    int Count = 0;
    Extended Mean = 0; // with Count >= 1
    Extended Sd = 0;   // sample standard deviation (divisor Count - 1), with Count >= 2
};

// Mean and sample standard deviation by two passes in extended precision: the squares
// are taken about the mean, so nothing cancels.
Moments SampleMoments(std::span<const double> values);

// The empirical p-quantile of values sorted ascending, by linear interpolation between
// order statistics (type 7 of Hyndman and Fan, 1996): with h = (n - 1) p, the value
// x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h]), counting from 0. So p = 0 gives
// the smallest value, p = 1 the largest, and 1..10 give 9.1 at p = 0.9. Needs n >= 1 and
// p in [0, 1] (p is clamped to it).
Extended EmpiricalQuantile(std::span<const double> sorted, Extended p);
Extended EmpiricalQuantile(std::span<const Extended> sorted, Extended p);

// Random indices for resampling: xoshiro256** of Blackman and Vigna (2018), its state
// filled from the seed by SplitMix64, so that a seed gives the same indices on every
// platform; an index below n without bias by Lemire's multiply-and-reject method.
class ResampleIndices {
  public:
    explicit ResampleIndices(std::uint64_t seed);

    int Below(int n) {
        if (n <= 1)
            return 0;
        // The high word of x n is uniform over 0..n-1 once the low words below 2^64 mod n
        // are rejected; the remainder is taken only when a low word falls below n.
        const auto range = static_cast<std::uint64_t>(n);
        unsigned __int128 product = static_cast<unsigned __int128>(Next()) * range;
        auto low = static_cast<std::uint64_t>(product);
        if (low < range) {
            const std::uint64_t reject = (0 - range) % range;
            while (low < reject) {
                product = static_cast<unsigned __int128>(Next()) * range;
                low = static_cast<std::uint64_t>(product);
            }
        }
        return static_cast<int>(product >> 64);
    }

  private:
    static std::uint64_t Rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t Next() {
        const std::uint64_t result = Rotate(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotate(state_[3], 45);
        return result;
    }
    std::uint64_t state_[4];
};

// A seed for one station of one axis from a base seed: SplitMix64 of the three, so that
// every station has its own sequence whatever the order in which stations are computed.
std::uint64_t StationSeed(std::uint64_t base, int axis, int station);

struct ConfidenceInterval {
    Extended Low = 0;
    Extended High = 0;
};

// The interval of the level from the statistics (reordered, not fully sorted).
ConfidenceInterval PercentileInterval(std::span<Extended> statistics, Extended level);

// Bootstrap percentile interval of a statistic: statistics.size() resamples of values,
// each drawn with replacement into `resample` (of values.size() entries), its statistic
// stored in `statistics`; the interval runs from the (1 - level)/2 to the (1 + level)/2
// empirical quantile of those statistics. The caller provides the two buffers, so nothing
// is allocated.
template <typename Statistic>
ConfidenceInterval BootstrapInterval(std::span<const double> values, Extended level,
                                     std::uint64_t seed, std::span<double> resample,
                                     std::span<Extended> statistics, Statistic statistic) {
    ResampleIndices indices(seed);
    const int n = static_cast<int>(values.size());
    for (Extended &s : statistics) {
        for (int i = 0; i < n; ++i)
            resample[static_cast<std::size_t>(i)] =
                values[static_cast<std::size_t>(indices.Below(n))];
        s = statistic(std::span<const double>(resample.data(), values.size()));
    }
    return PercentileInterval(statistics, level);
}

} // namespace navorel
