#pragma once
// The station statistics file "station_statistics.csv" in Results: with the option on,
// one row per station of every axis (axis 1 first), written when the axis's boundary rows
// are done. Comma-separated, a decimal point, lines ending with CR LF; the header line
// names every column with its unit in brackets ([-] for counts and pure numbers). A field
// that does not apply (a standard deviation of fewer than two passages, the edge columns
// without the collision option or at a station that the edge sampling did not reach) is
// left empty.
//
// Columns: axis, station, x and y of the station's point on the axis (2 decimals),
// passages counted, mean and standard deviation of the max and of the min offsets, the
// outermost extents, the empirical quantiles (max offsets at 0.90 and 0.95, min offsets at
// 0.10 and 0.05), coverage, confidence, the tolerance factor k (4 decimals), the tolerance
// bounds mean_max + k sd_max and mean_min - k sd_min, the edge distance, and P(edge) with
// the bounds of its bootstrap 95 % interval (6 decimals). Offsets in metres, 3 decimals.
// With the clearances option, the columns of FairwayWidths.h follow: the fairway edges on
// both sides, the probabilities of reaching them, and the swept widths in metres and beams.

#include "io/ResultFileNames.h"
#include "stats/StationSummary.h"

#include <cstdint>
#include <string>

namespace navorel {

inline constexpr const char *StationStatisticsHeader =
    "axis[-],station[-],x[m],y[m],passages[-],mean_max[m],sd_max[m],mean_min[m],sd_min[m],"
    "max_of_max[m],min_of_min[m],max_q90[m],max_q95[m],min_q10[m],min_q05[m],coverage[-],"
    "confidence[-],k[-],tolerance_upper[m],tolerance_lower[m],edge_distance[m],p_edge[-],"
    "p_edge_low95[-],p_edge_high95[-]";

std::string StationStatisticsPath();

// Appends the row of one station and its line end.
void AppendStationStatisticsRow(std::string &out, const StationSummary &s);

// With ExtraOptions.StationStatistics: creates the file anew with its header line.
void StartStationStatisticsFile();

// With ExtraOptions.StationStatistics: appends the rows of stations 1..OutputStationCount
// of the axis; the edge columns from the edge distances kept for the axis (with the
// collision option, for the stations that the edge sampling reached).
void AppendStationStatistics(std::uint8_t axis);

} // namespace navorel
