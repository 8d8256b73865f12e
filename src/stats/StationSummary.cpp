/*
 * Summarises the offsets of the counted passages at a station into moments, quantiles, tolerance
 * bounds and the probability of reaching an edge with its bootstrap interval. Two stores at file
 * level serve this: tolerance factors cached for one coverage and confidence, and edge distances
 * kept per axis. Neither has a lock, so both must be filled before several threads summarise
 * stations. Edge distances are forgotten at the start of a run and kept axis by axis before the
 * kept-station summaries read them.
 */
#include "stats/StationSummary.h"

#include "area/Statistics.h"
#include "io/ResultFileNames.h"
#include "io/TextReader.h"
#include "state/ExtraOptions.h"
#include "state/Threads.h"
#include "stats/SampleStatistics.h"
#include "stats/ToleranceFactor.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <span>
#include <vector>

namespace navorel {

namespace {

// Tolerance factors for 2..MaxPassages passages at one coverage and confidence.
struct FactorCache {
    // The two proportions that the stored factors belong to. FactorsUsable compares them with the
    // options on each use, so a changed option cannot return a factor computed for the old one.
    double Coverage = 0;
    double Confidence = 0;
    Table<Extended, MaxPassages> Factor;
    // Says which entries of Factor may be read; clearing it is enough to discard them.
    Table<bool, MaxPassages> Known;
};
FactorCache Factors;

Table<Table<double, MaxStations>, MaxAxes> KeptEdges;
// Also the limit of validity for KeptEdges: distances above this station number may be left from
// an earlier run and must not be read.
Table<int, MaxAxes> SampledStations; // edge distances kept per axis

bool ValidAxis(std::uint8_t axis) { return axis >= 1 && axis <= MaxAxes; }
bool ValidStation(int k) { return k >= 1 && static_cast<std::size_t>(k) <= MaxStations; }

// The max and min offsets of the passages that count at the station, in passage order.
int CountedOffsets(std::uint8_t axis, int k, double *maxOffsets, double *minOffsets) {
    // The callers' buffers hold MaxPassages entries, so further trials are left out.
    const std::size_t passages = State.TrialCount < MaxPassages ? State.TrialCount : MaxPassages;
    int n = 0;
    for (std::size_t j = 1; j <= passages; ++j) {
        const TExtentPair &extent = State.PassageExtents[static_cast<std::size_t>(k)][j][axis];
        // A max of exactly 0 marks a passage that does not count here. Its min is skipped as well,
        // which keeps the two arrays paired, and the result can be smaller than the number of
        // trials.
        if (extent.max == 0)
            continue;
        maxOffsets[n] = extent.max;
        minOffsets[n] = extent.min;
        ++n;
    }
    return n;
}

// The probability of one bootstrap resample, its mean, standard deviation and normal tail
// in double precision: the interval is written to six decimals, and the resamples are many.
Extended ResampleEdgeProbability(std::span<const double> maxima, double edgeDistance) {
    constexpr double HalfSqrt2 = 0.70710678118654752440;
    const auto n = static_cast<double>(maxima.size());
    double sum = 0;
    for (const double x : maxima)
        sum += x;
    const double mean = sum / n;
    double squares = 0;
    for (const double x : maxima)
        squares += (x - mean) * (x - mean);
    // Divides by n - 1, so the sample needs at least two values; both callers check this before
    // they start the bootstrap.
    const double sd = std::sqrt(squares / (n - 1));
    // The upper normal tail is erfc(z / sqrt 2) / 2. With mean 10, deviation 2 and the edge at 14,
    // z is 2 and the result about 0.0228.
    if (sd > 0)
        return 0.5 * std::erfc((edgeDistance - mean) / sd * HalfSqrt2);
    // A resample can draw the same passage every time and so have no spread. The tail then becomes
    // a step: 1 when the mean reaches the edge, otherwise 0.
    return mean >= edgeDistance ? 1 : 0;
}

} // namespace

namespace {

// Whether the cache holds the factors of the options' coverage and confidence; clears it
// when either has changed. False when the options cannot give a factor the cache keeps.
bool FactorsUsable(double coverage, double confidence) {
    // Refused before the cache is touched, so unusable options leave the factors of the last
    // usable pair in place.
    if (!UsableProportion(coverage) || !UsableProportion(confidence))
        return false;
    if (Factors.Coverage != coverage || Factors.Confidence != confidence) {
        Factors.Coverage = coverage;
        Factors.Confidence = confidence;
        for (std::size_t i = 1; i <= MaxPassages; ++i)
            Factors.Known[i] = false;
    }
    return true;
}

} // namespace

Extended ToleranceFactorFor(int n) {
    const double coverage = ExtraOptions.Coverage;
    const double confidence = ExtraOptions.Confidence;
    // A spread needs two passages. The 0 means no factor, and the row writer leaves the tolerance
    // fields empty for it.
    if (n < 2)
        return 0;
    // Sizes beyond the table and unusable proportions are computed directly on each call and not
    // stored.
    if (static_cast<std::size_t>(n) > MaxPassages || !FactorsUsable(coverage, confidence))
        return TwoSidedToleranceFactor(n, coverage, confidence);
    const auto i = static_cast<std::size_t>(n);
    // A first request writes to the shared cache without a lock. Threads may call this together
    // only once the sizes they need are known.
    if (!Factors.Known[i]) {
        Factors.Factor[i] = TwoSidedToleranceFactor(n, coverage, confidence);
        Factors.Known[i] = true;
    }
    return Factors.Factor[i];
}

void KnowToleranceFactors(int most, int threads) {
    const double coverage = ExtraOptions.Coverage;
    const double confidence = ExtraOptions.Confidence;
    if (!FactorsUsable(coverage, confidence))
        return;
    // A negative count becomes 0, which leaves the loop below empty, and a large one stops at the
    // end of the table.
    const std::size_t last = std::min(static_cast<std::size_t>(std::max(most, 0)), MaxPassages);
    std::vector<std::size_t> missing;
    for (std::size_t i = 2; i <= last; ++i)
        if (!Factors.Known[i])
            missing.push_back(i);
    if (missing.empty())
        return;
    // Each factor is the same computation on whichever thread; every thread writes factors
    // of its own.
    const int used = std::clamp(threads, 1, static_cast<int>(missing.size()));
    RunOnThreadsHandingBack(
        used,
        [&](int t) {
            // The missing sizes are dealt out in strides. With 8 missing and 3 threads, thread 0
            // takes positions 0, 3 and 6, thread 1 takes 1, 4 and 7, and thread 2 takes 2 and 5,
            // so no entry is written twice.
            for (std::size_t j = static_cast<std::size_t>(t); j < missing.size();
                 j += static_cast<std::size_t>(used)) {
                const std::size_t i = missing[j];
                Factors.Factor[i] =
                    TwoSidedToleranceFactor(static_cast<int>(i), coverage, confidence);
            }
        },
        [] {});
    // Marked only after the threaded call has returned, so no entry counts as known before its
    // factor is stored.
    for (const std::size_t i : missing)
        Factors.Known[i] = true;
}

// The normal probability that a max offset reaches the edge. Mean 12, deviation 2 and edge 15 give
// the distribution function at -1.5, about 0.067. Without spread it is 1 or 0, by the same rule as
// in a resample.
Extended EdgeProbability(Extended meanMax, Extended sdMax, Extended edgeDistance) {
    if (sdMax > 0)
        return StandardNormalCdf((meanMax - edgeDistance) / sdMax);
    return meanMax >= edgeDistance ? 1 : 0;
}

StationSummary SummariseStation(std::uint8_t axis, int k, bool withEdge, double edgeDistance) {
    StationSummary s;
    s.Axis = axis;
    s.Station = k;
    // An axis or station out of range gets a summary with only its numbers set, before any table
    // is indexed with them.
    if (!ValidAxis(axis) || !ValidStation(k))
        return s;
    // The statistics raise no floating-point flag that the run would take for its own.
    std::fexcept_t flags;
    // Saved here and put back at the end. An early return added in between would have to restore
    // the flags too.
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);

    StationPoint(k, axis, 0, s.X, s.Y);
    double maxOffsets[MaxPassages];
    double minOffsets[MaxPassages];
    const int n = CountedOffsets(axis, k, maxOffsets, minOffsets);
    s.Passages = n;
    s.HasEdge = withEdge;
    s.EdgeDistance = edgeDistance;
    if (n >= 1) {
        const std::span<double> maxima(maxOffsets, static_cast<std::size_t>(n));
        const std::span<double> minima(minOffsets, static_cast<std::size_t>(n));
        const Moments maxMoments = SampleMoments(maxima);
        const Moments minMoments = SampleMoments(minima);
        s.MeanMax = maxMoments.Mean;
        s.MeanMin = minMoments.Mean;
        s.SdMax = maxMoments.Sd;
        s.SdMin = minMoments.Sd;

        // The bootstrap resamples the max offsets in passage order, before they are sorted.
        if (withEdge && n >= 2) {
            double resample[MaxPassages];
            Extended statistics[BootstrapResamples];
            const ConfidenceInterval interval = BootstrapInterval(
                std::span<const double>(maxima.data(), maxima.size()), BootstrapLevel,
                StationSeed(BootstrapSeed, axis, k), std::span<double>(resample, maxima.size()),
                std::span<Extended>(statistics), [edgeDistance](std::span<const double> v) {
                    return ResampleEdgeProbability(v, edgeDistance);
                });
            // The probability itself comes from the original sample; only its bounds come from the
            // resamples.
            s.HasEdgeProbability = true;
            s.EdgeProbability = EdgeProbability(s.MeanMax, s.SdMax, edgeDistance);
            s.EdgeProbabilityLow = interval.Low;
            s.EdgeProbabilityHigh = interval.High;
        }

        // Sorting is done in place and separately, so from here on equal positions in the two
        // arrays no longer belong to the same passage.
        std::sort(maxima.begin(), maxima.end());
        std::sort(minima.begin(), minima.end());
        s.MaxOfMax = maxima.back();
        s.MinOfMin = minima.front();
        const std::span<const double> sortedMax(maxima.data(), maxima.size());
        const std::span<const double> sortedMin(minima.data(), minima.size());
        s.MaxQ90 = EmpiricalQuantile(sortedMax, 0.90L);
        s.MaxQ95 = EmpiricalQuantile(sortedMax, 0.95L);
        s.MinQ10 = EmpiricalQuantile(sortedMin, 0.10L);
        s.MinQ05 = EmpiricalQuantile(sortedMin, 0.05L);
    }
    if (n >= 2) {
        s.Factor = ToleranceFactorFor(n);
        // The factor widens both sides outwards: a mean max of 20 with deviation 2 and factor 3
        // gives 26, and a mean min of -18 with deviation 1 gives -21.
        s.ToleranceUpper = s.MeanMax + s.Factor * s.SdMax;
        s.ToleranceLower = s.MeanMin - s.Factor * s.SdMin;
    }
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    return s;
}

EdgeReach SideEdgeReach(std::uint8_t axis, int k, bool maxSide, double edgeDistance) {
    EdgeReach reach;
    reach.Has = true;
    reach.Distance = edgeDistance;
    if (!ValidAxis(axis) || !ValidStation(k))
        return reach;
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    double maxOffsets[MaxPassages];
    double minOffsets[MaxPassages];
    const int n = CountedOffsets(axis, k, maxOffsets, minOffsets);
    double *extents = maxSide ? maxOffsets : minOffsets;
    // Turns the min side round so that larger means further out and both sides share the code
    // below. The edge distance must be given as positive outwards: a min offset of -12 becomes 12
    // and passes an edge at 10.
    if (!maxSide)
        for (int i = 0; i < n; ++i)
            extents[i] = -extents[i];
    // Counts the passages strictly beyond the edge; one that lies exactly on it is not counted.
    for (int i = 0; i < n; ++i)
        reach.Passed += extents[i] > edgeDistance ? 1 : 0;
    if (n >= 2) {
        const std::span<const double> values(extents, static_cast<std::size_t>(n));
        const Moments moments = SampleMoments(values);
        double resample[MaxPassages];
        Extended statistics[BootstrapResamples];
        // The side of the max offsets draws the sequence of the one-edge probability; the
        // other side one of its own.
        const std::uint64_t seed = StationSeed(BootstrapSeed + (maxSide ? 0 : 1), axis, k);
        const ConfidenceInterval interval = BootstrapInterval(
            values, BootstrapLevel, seed, std::span<double>(resample, values.size()),
            std::span<Extended>(statistics), [edgeDistance](std::span<const double> v) {
                return ResampleEdgeProbability(v, edgeDistance);
            });
        reach.HasProbability = true;
        reach.Probability = EdgeProbability(moments.Mean, moments.Sd, edgeDistance);
        reach.Low = interval.Low;
        reach.High = interval.High;
    }
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    return reach;
}

// Takes the number of line feeds in the edge positions file as the number of stations sampled. A
// last line without its line feed is not counted.
int SampledEdgeStations() {
    TextReader file(ResultsDir() + EdgePositionsFileName);
    int lines = 0;
    for (int c; (c = file.ReadChar()) != TextReader::EndOfFile;)
        if (c == '\n')
            ++lines;
    return lines;
}

void ForgetEdgeDistances() {
    // Zero counts are enough to make every kept distance unreadable; the distances themselves stay
    // until they are overwritten.
    for (std::size_t a = 1; a <= MaxAxes; ++a)
        SampledStations[a] = 0;
}

void KeepEdgeDistances(std::uint8_t axis, int sampledStations) {
    if (!ValidAxis(axis))
        return;
    std::size_t stations = State.OutputStationCount[axis];
    // The smallest of three limits applies: stations output, stations sampled and table size. With
    // 500 output and 320 sampled, 320 are kept. A negative sample count is taken as 0.
    if (stations > static_cast<std::size_t>(sampledStations < 0 ? 0 : sampledStations))
        stations = static_cast<std::size_t>(sampledStations < 0 ? 0 : sampledStations);
    if (stations > MaxStations)
        stations = MaxStations;
    // State.EdgeDistance has no axis index, so an axis's values must be copied here before those
    // of another axis replace them.
    for (std::size_t k = 1; k <= stations; ++k)
        KeptEdges[axis][k] = State.EdgeDistance[k];
    SampledStations[axis] = static_cast<int>(stations);
}

bool EdgeDistanceKept(std::uint8_t axis, int k) {
    return ValidAxis(axis) && k >= 1 && k <= SampledStations[axis];
}

// Returns 0 when nothing is kept, which a caller cannot tell from a real distance of 0;
// EdgeDistanceKept gives that answer.
double KeptEdgeDistance(std::uint8_t axis, int k) {
    return EdgeDistanceKept(axis, k) ? KeptEdges[axis][static_cast<std::size_t>(k)] : 0;
}

// Only reads the kept distances, so threads can share it once KeepEdgeDistances is done for the
// axis and the tolerance factors are known.
StationSummary SummariseKeptStation(std::uint8_t axis, int k) {
    const bool edge = EdgeDistanceKept(axis, k);
    return SummariseStation(axis, k, edge, edge ? KeptEdgeDistance(axis, k) : 0);
}

} // namespace navorel
