/*
 * Builds CSV text from result sets that have already been computed, taking the first set as the
 * baseline. AxisChanges searches the stations for the extreme width changes, and
 * ComparisonSummaryText formats what it finds, while ComparisonTableText reads the stations
 * directly. Sets are matched purely by position, so callers must pass at least one set, and all
 * sets need the same axes with the same number of stations in the same order. Indices are
 * zero-based inside the loops and become one-based when stored or printed.
 */
#include "compare/Comparison.h"

#include "io/NumberWriter.h"

#include <cmath>

namespace navorel {

namespace {

// Decides for a whole pair of sets, before any station is read. Kinds other than Tolerance pass
// here and rely on the Known flag of each station.
bool KindKnownInBoth(const TResultSet &a, const TResultSet &b, int kind) {
    return kind != static_cast<int>(BoundaryKind::Tolerance) ||
           (a.HasStatistics && b.HasStatistics);
}

// The comma goes before the value, so the row must already hold its first column.
void Field(std::string &row, double value, int decimals) {
    row += ',';
    AppendFixed(row, value, decimals);
}

// Commas alone stand for blank columns: Empty(row, 3) takes the place of three Field calls and
// keeps later columns aligned with the header.
void Empty(std::string &row, int fields) { row.append(static_cast<std::size_t>(fields), ','); }

} // namespace

std::vector<TAxisChange> AxisChanges(const std::vector<TResultSet> &sets) {
    std::vector<TAxisChange> changes;
    const TResultSet &base = sets.front();
    for (std::size_t a = 0; a < base.Axes.size(); ++a)
        for (std::size_t i = 1; i < sets.size(); ++i)
            for (int kind = 0; kind < BoundaryKinds; ++kind) {
                // A kind skipped here yields no entry at all, so the summary has no row for it.
                if (!KindKnownInBoth(base, sets[i], kind))
                    continue;
                TAxisChange change;
                change.Axis = a + 1;
                change.Set = i;
                change.Kind = static_cast<BoundaryKind>(kind);
                const auto &baseStations = base.Axes[a].Stations;
                const auto &stations = sets[i].Axes[a].Stations;
                for (std::size_t k = 0; k < stations.size(); ++k) {
                    const TComparedStation &b = baseStations[k], &s = stations[k];
                    if (!b.Extents[static_cast<std::size_t>(kind)].Known ||
                        !s.Extents[static_cast<std::size_t>(kind)].Known)
                        continue;
                    const double d = StationWidth(s, change.Kind) - StationWidth(b, change.Kind);
                    // The sign picks the record to compete for; a zero difference belongs to
                    // neither.
                    TWidthChange *c = d > 0   ? &change.Widening
                                      : d < 0 ? &change.Narrowing
                                              : nullptr;
                    // Magnitudes are compared because narrowings are stored negative. On a tie the
                    // earlier station stays: differences of 1.5, -2, 3 and 3 leave a widening of 3
                    // at station 3 and a narrowing of -2 at station 2.
                    if (c == nullptr || (c->Found && std::abs(d) <= std::abs(c->Metres)))
                        continue;
                    *c = {true, d, k + 1, b.X, b.Y};
                }
                // Added even when neither record was found, which gives a summary row with blank
                // change columns.
                changes.push_back(change);
            }
    return changes;
}

std::string ComparisonTableText(const std::vector<TResultSet> &sets) {
    std::string text = "axis[-],station[-],x[m],y[m],scenario[-]";
    // This nesting (values then differences, kind, right/left/width) fixes the column order; the
    // two kind loops below must fill the fields in the same order.
    for (const char *prefix : {"", "d_"})
        for (const char *kind : BoundaryKindNames)
            for (const char *part : {"_right[m]", "_left[m]", "_width[m]"})
                text += std::string(",") + prefix + kind + part;
    text += "\r\n";
    const TResultSet &base = sets.front();
    std::string row;
    for (std::size_t a = 0; a < base.Axes.size(); ++a)
        for (std::size_t k = 0; k < base.Axes[a].Stations.size(); ++k) {
            const TComparedStation &b = base.Axes[a].Stations[k];
            for (std::size_t i = 0; i < sets.size(); ++i) {
                const TComparedStation &s = sets[i].Axes[a].Stations[k];
                row.clear();
                AppendInteger(row, static_cast<long long>(a + 1));
                row += ',';
                AppendInteger(row, static_cast<long long>(k + 1));
                // The point comes from the baseline for every scenario, so all rows of one station
                // carry identical coordinates.
                Field(row, b.X, 2);
                Field(row, b.Y, 2);
                row += ',' + sets[i].Name;
                for (int kind = 0; kind < BoundaryKinds; ++kind) {
                    const TSides &e = s.Extents[static_cast<std::size_t>(kind)];
                    if (!e.Known) {
                        Empty(row, 3);
                        continue;
                    }
                    Field(row, e.Right, 3);
                    Field(row, e.Left, 3);
                    Field(row, StationWidth(s, static_cast<BoundaryKind>(kind)), 3);
                }
                for (int kind = 0; kind < BoundaryKinds; ++kind) {
                    const TSides &e = s.Extents[static_cast<std::size_t>(kind)];
                    const TSides &eb = b.Extents[static_cast<std::size_t>(kind)];
                    // A difference needs the extents on both sides, so a scenario can show its own
                    // values in the first block and still have blanks here.
                    if (i == 0 || !e.Known || !eb.Known) {
                        Empty(row, 3);
                        continue;
                    }
                    // Each difference from the values as computed, not from their rounded
                    // text, so that it is the difference rounded once.
                    Field(row, e.Right - eb.Right, 3);
                    Field(row, e.Left - eb.Left, 3);
                    Field(row,
                          StationWidth(s, static_cast<BoundaryKind>(kind)) -
                              StationWidth(b, static_cast<BoundaryKind>(kind)),
                          3);
                }
                text += row + "\r\n";
            }
        }
    return text;
}

std::string ComparisonSummaryText(const std::vector<TResultSet> &sets) {
    std::string text = "axis[-],scenario[-],boundary[-],largest_widening[m],widening_station[-],"
                       "widening_x[m],widening_y[m],largest_narrowing[m],narrowing_station[-],"
                       "narrowing_x[m],narrowing_y[m]\r\n";
    for (const TAxisChange &c : AxisChanges(sets)) {
        std::string row;
        AppendInteger(row, static_cast<long long>(c.Axis));
        row += ',' + sets[c.Set].Name + ',' + BoundaryKindNames[static_cast<int>(c.Kind)];
        // Widening comes first to match the header, and each record takes four columns whether
        // found or not.
        for (const TWidthChange *w : {&c.Widening, &c.Narrowing}) {
            if (!w->Found) {
                Empty(row, 4);
                continue;
            }
            Field(row, w->Metres, 3);
            row += ',';
            AppendInteger(row, static_cast<long long>(w->Station));
            Field(row, w->X, 2);
            Field(row, w->Y, 2);
        }
        text += row + "\r\n";
    }
    return text;
}

std::string SummaryPathFor(const std::string &tablePath) {
    const std::size_t slash = tablePath.rfind('/');
    const std::size_t dot = tablePath.rfind('.');
    // A dot before the last slash belongs to a directory, not an extension: "run.1/table" becomes
    // "run.1/table_summary".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return tablePath + "_summary";
    // Splitting at the last dot keeps earlier ones in the name: "a.b.csv" becomes
    // "a.b_summary.csv".
    return tablePath.substr(0, dot) + "_summary" + tablePath.substr(dot);
}

} // namespace navorel
