/*
 * Turns samples into moments, interpolated quantiles and percentile intervals, and prepares the
 * seeds and generator state for resampling. BootstrapInterval in the header draws with
 * ResampleIndices and hands its statistics to PercentileInterval, which selects within the
 * caller's buffer and so reorders it. EmpiricalQuantile interpolates at the same position but
 * relies on input already sorted and leaves it unchanged.
 */
#include "stats/SampleStatistics.h"

#include "state/SplitMix64.h"

#include <algorithm>
#include <cmath>

namespace navorel {

namespace {

template <typename T> Extended Quantile(std::span<const T> sorted, Extended p) {
    const std::size_t n = sorted.size();
    if (n == 0)
        return 0;
    // Written as a negation so that a NaN p also ends here and never reaches the index conversion
    // below.
    if (!(p > 0))
        return sorted.front();
    if (!(p < 1))
        return sorted.back();
    const Extended h = static_cast<Extended>(n - 1) * p;
    const Extended below = std::floor(h);
    const auto i = static_cast<std::size_t>(below);
    // For p just below 1 the product may round up to n - 1, where sorted[i + 1] would lie past the
    // end.
    if (i + 1 >= n)
        return sorted.back();
    const Extended low = sorted[i];
    return low + (h - below) * (static_cast<Extended>(sorted[i + 1]) - low);
}

} // namespace

Moments SampleMoments(std::span<const double> values) {
    Moments m;
    m.Count = static_cast<int>(values.size());
    if (m.Count == 0)
        return m;
    Extended sum = 0;
    for (const double v : values)
        sum += v;
    m.Mean = sum / m.Count;
    if (m.Count < 2)
        return m;
    Extended squares = 0;
    for (const double v : values) {
        const Extended d = v - m.Mean;
        squares += d * d;
    }
    m.Sd = std::sqrt(squares / (m.Count - 1));
    return m;
}

Extended EmpiricalQuantile(std::span<const double> sorted, Extended p) {
    return Quantile(sorted, p);
}

Extended EmpiricalQuantile(std::span<const Extended> sorted, Extended p) {
    return Quantile(sorted, p);
}

ResampleIndices::ResampleIndices(std::uint64_t seed) {
    // The first four outputs of the SplitMix64 sequence from the seed.
    SplitMix64Sequence sequence(seed);
    // The generator would stay at zero from an all-zero state; successive SplitMix64 outputs
    // differ, so no seed produces one.
    for (std::uint64_t &word : state_)
        word = sequence.Next();
}

std::uint64_t StationSeed(std::uint64_t base, int axis, int station) {
    // Axis 2, station 3 gives 0x0000000200000003; the 32-bit casts keep a negative station from
    // sign-extending into the axis half.
    const std::uint64_t place =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(axis)) << 32) |
        static_cast<std::uint32_t>(station);
    return SplitMix64(SplitMix64(base) ^ place);
}

ConfidenceInterval PercentileInterval(std::span<Extended> statistics, Extended level) {
    ConfidenceInterval interval;
    if (statistics.empty())
        return interval;
    // Only the order statistics on either side of each quantile are needed: the i-th
    // smallest by partial selection, the next one as the smallest of the rest.
    const auto at = [&statistics](Extended p) {
        const std::size_t n = statistics.size();
        const Extended h = static_cast<Extended>(n - 1) * std::clamp(p, 0.0L, 1.0L);
        const auto i = static_cast<std::size_t>(std::floor(h));
        std::nth_element(statistics.begin(), statistics.begin() + static_cast<std::ptrdiff_t>(i),
                         statistics.end());
        const Extended low = statistics[i];
        if (i + 1 >= n)
            return low;
        const Extended next = *std::min_element(
            statistics.begin() + static_cast<std::ptrdiff_t>(i + 1), statistics.end());
        return low + (h - std::floor(h)) * (next - low);
    };
    // With 2000 statistics at level 0.95, p = 0.025 and h = 49.975: the 50th smallest plus 0.975
    // of the gap to the 51st.
    interval.Low = at((1 - level) / 2);
    // The order left by the first selection does not matter, since nth_element partitions the
    // whole span again.
    interval.High = at((1 + level) / 2);
    return interval;
}

} // namespace navorel
