#pragma once
// Scenarios compared station by station with the first, the baseline: per axis and
// station, for every scenario, the outermost, mean, mean +- 2 sd and tolerance extents on
// each side and the widths, and their differences from the baseline; per axis the largest
// widening and narrowing of each kind against the baseline, and where.
//
// The comparison table "comparison.csv": comma-separated, lines ending with CR LF, a
// header line naming every column with its unit, then per axis and station one row per
// scenario (baseline first): axis, station, the station's point on the axis (2 decimals),
// the scenario, the right extent, left extent and width of each kind (3 decimals), then
// the differences of the same from the baseline (empty in the baseline's rows). Fields
// that do not apply (a station no passage reached, tolerance extents without station
// statistics) are empty.

#include "compare/ResultSet.h"

#include <string>
#include <vector>

namespace navorel {

struct TWidthChange {
    bool Found = false;
    double Metres = 0;       // the change of width, positive wider
    std::size_t Station = 0; // 1-based
    double X = 0, Y = 0;
};

// The largest widening and narrowing of one kind of boundary of one scenario along an axis.
struct TAxisChange {
    std::size_t Axis = 0; // 1-based
    std::size_t Set = 0;  // index of the scenario, 1.. (0 is the baseline)
    BoundaryKind Kind = BoundaryKind::Outermost;
    TWidthChange Widening, Narrowing;
};

// Per axis, per scenario after the baseline, per kind known in both (tolerance only when
// both have station statistics).
std::vector<TAxisChange> AxisChanges(const std::vector<TResultSet> &sets);

std::string ComparisonTableText(const std::vector<TResultSet> &sets);

// The per-axis summary as a table of its own, "comparison_summary.csv": axis, scenario,
// boundary kind, the largest widening with its station and point, the largest narrowing
// with its; a change that did not occur has empty fields.
std::string ComparisonSummaryText(const std::vector<TResultSet> &sets);

// The summary's file beside the table: its name with "_summary" before the extension.
std::string SummaryPathFor(const std::string &tablePath);

} // namespace navorel
