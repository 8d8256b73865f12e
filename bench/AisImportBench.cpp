// The AIS import's streaming path on a generated day of traffic: 1 million sentences of
// 500 ships on straight tracks across a channel, each reporting every 10 s with its
// receive time in a tag block, and its static data in two parts now and then. Measured:
// decoding alone, and decoding with the passage extraction (tracks, gate crossings,
// resampling of the passages), in sentences a second on one core.

#include "import/AisCommand.h"
#include "import/AisDecoder.h"
#include "import/AisPassages.h"

#include "AisSentences.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace navorel;

constexpr double T0 = 1714564800; // 2024-05-01 12:00:00 UTC

const std::vector<std::string> &TrafficLog() {
    static const std::vector<std::string> lines = [] {
        constexpr int Ships = 500, Reports = 2000;
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> uniform(0, 1);
        struct Ship {
            long long Mmsi;
            double Lat, Lon, VLat, VLon; // degrees and degrees a second
        };
        std::vector<Ship> ships;
        for (int s = 0; s < Ships; ++s) {
            // Across the gate at 54 N between 9.9 and 10.1 E, north- or southbound at
            // 3 to 8 m/s, somewhere in the first 20000 s.
            const bool north = s % 2 == 0;
            const double v = (3 + 5 * uniform(random)) / 111000 * (north ? 1 : -1);
            const double crossing = 20000 * uniform(random);
            ships.push_back({211000000LL + s, 54.0 - v * crossing, 9.9 + 0.2 * uniform(random), v,
                             0.2 * v * (uniform(random) - 0.5)});
        }
        std::vector<std::string> log;
        log.reserve(static_cast<std::size_t>(Ships) * Reports);
        for (int k = 0; k < Reports; ++k) {
            for (const Ship &s : ships) {
                const double t = T0 + 10 * k;
                const std::string tag =
                    "\\s:r1,c:" + std::to_string(static_cast<long long>(t)) + "*00\\";
                if (k % 400 == 0) {
                    for (const std::string &part :
                         testing::StaticAndVoyage(s.Mmsi, "SHIP", 70, 120, 30, 10, 10)
                             .Parts(tag, "3", "A"))
                        log.push_back(part);
                    continue;
                }
                const double lat = s.Lat + s.VLat * 10 * k, lon = s.Lon + s.VLon * 10 * k;
                log.push_back(tag + testing::ClassAPosition(s.Mmsi, lat, lon, 10.1,
                                                            s.VLat > 0 ? 2 : 182,
                                                            s.VLat > 0 ? 2 : 182)
                                        .Sentence());
            }
        }
        return log;
    }();
    return lines;
}

void DecodeOnly(benchmark::State &state) {
    const std::vector<std::string> &log = TrafficLog();
    for (auto _ : state) {
        AisDecoder decoder;
        long long positions = 0;
        for (const std::string &line : log)
            positions += decoder.Feed(line).What == AisResult::Kind::Position ? 1 : 0;
        benchmark::DoNotOptimize(positions);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(log.size()));
}

void DecodeAndExtractPassages(benchmark::State &state) {
    const std::vector<std::string> &log = TrafficLog();
    AisPassageOptions options;
    AisGateText gate;
    gate.Gate = "54.0,9.85,54.0,10.15";
    std::string error;
    if (!ResolveAisGates(gate, options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::size_t taken = 0;
    for (auto _ : state) {
        AisDecoder decoder;
        AisPassageFinder finder(options);
        for (const std::string &line : log) {
            const AisResult r = decoder.Feed(line);
            if (r.HasStatic)
                finder.AddStatic(r.Static);
            if (r.What == AisResult::Kind::Position && r.HasReceiveTime)
                finder.AddPosition(r.ReceiveTime, r.Position);
        }
        finder.Finish();
        taken = finder.Passages().size();
    }
    state.counters["passages"] = static_cast<double>(taken);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(log.size()));
}

BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAndExtractPassages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
