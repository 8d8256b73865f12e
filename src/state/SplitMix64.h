#pragma once
// SplitMix64 (Steele, Lea and Flood, "Fast splittable pseudorandom number generators",
// OOPSLA 2014; the constants of Vigna's reference code): a 64-bit state stepped by the
// golden-ratio increment, each output the state's bits mixed by two xor-shift-multiplies.
// Integer arithmetic only, so that a seed gives the same sequence with every compiler and
// library. Standard library only: the study generator, which builds on its own, uses it
// too.

#include <cstdint>

namespace navorel {

inline constexpr std::uint64_t SplitMix64Increment = 0x9E3779B97F4A7C15ULL;

// The output of SplitMix64 whose state before the step is x: x stepped once and mixed.
constexpr std::uint64_t SplitMix64(std::uint64_t x) {
    x += SplitMix64Increment;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// The sequence of SplitMix64 from a seed.
class SplitMix64Sequence {
  public:
    explicit constexpr SplitMix64Sequence(std::uint64_t seed) : state_(seed) {}

    constexpr std::uint64_t Next() {
        const std::uint64_t output = SplitMix64(state_);
        state_ += SplitMix64Increment;
        return output;
    }

  private:
    std::uint64_t state_;
};

} // namespace navorel
