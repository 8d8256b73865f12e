// Number writing as the result files use it: eastings and northings with 3 decimals,
// station offsets with 2, collision probabilities with 20.

#include "io/NumberWriter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using navorel::Extended;

// The fixed seed gives every run the same 4096 numbers, so timings of two runs compare like with
// like.
std::vector<double> Values(double low, double high) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(low, high);
    std::vector<double> values(4096);
    for (double &v : values)
        v = value(random);
    return values;
}

void WriteValues(benchmark::State &state, const std::vector<double> &values, int decimals) {
    std::string line;
    std::size_t i = 0;
    for (auto _ : state) {
        // Clearing keeps the string's capacity, so after the first few numbers the loop times the
        // formatting and not the allocation; without it the text would grow with every iteration.
        line.clear();
        navorel::AppendFixed(line, values[i], decimals);
        benchmark::DoNotOptimize(line.data());
        // Wraps from 4095 back to 0, as the iteration count is the library's choice and may exceed
        // the number of values.
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The vector is filled before the timed loop starts, and the temporary lives until WriteValues
// returns.
void Eastings(benchmark::State &state) { WriteValues(state, Values(380000, 420000), 3); }
void Northings(benchmark::State &state) { WriteValues(state, Values(5990000, 6010000), 3); }
void Offsets(benchmark::State &state) { WriteValues(state, Values(-150, 150), 2); }
void Probabilities(benchmark::State &state) { WriteValues(state, Values(0, 0.2), 20); }

// Extended values with a full 64-bit mantissa at 20 decimals go through the exact route.
void ExtendedProbabilities(benchmark::State &state) {
    // Kept as Extended, with the cast before the division: WriteValues takes doubles and would
    // round the quotients' extra bits away.
    std::vector<Extended> values;
    for (const double v : Values(0, 0.2))
        values.push_back(static_cast<Extended>(v) / 3);
    std::string line;
    std::size_t i = 0;
    for (auto _ : state) {
        line.clear();
        navorel::AppendFixed(line, values[i], 20);
        benchmark::DoNotOptimize(line.data());
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(Eastings);
BENCHMARK(Northings);
BENCHMARK(Offsets);
BENCHMARK(Probabilities);
BENCHMARK(ExtendedProbabilities);

BENCHMARK_MAIN();
