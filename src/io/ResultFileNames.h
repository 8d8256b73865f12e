#pragma once
// The names of the result files, all in the Results folder of the run's base folder
// (ResultsDir(), state/Variables_graph.h). Post-processing reads these names as they
// stand, blanks included.

#include <string>

namespace navorel {

// The trial list: the ship file's name, the number of trials, one line per trial.
inline constexpr const char *TrialListFileName = "nazwy.txt";
// The dense ship contour in the ship's frame.
inline constexpr const char *DenseContourFileName = "wod_zag.txt";
// The area boundaries, one row per station of every axis.
inline constexpr const char *BoundaryFileName = "pasy.txt";
// With the collision probability: the along-axis positions of the sampled fairway edge.
inline constexpr const char *EdgePositionsFileName = "l_s.txt";
// With the collision probability: an empty file that post-processing expects.
inline constexpr const char *CollisionListFileName = "p.c.txt";
// With the option on: the station statistics, comma-separated.
inline constexpr const char *StationStatisticsFileName = "station_statistics.csv";
// With the clearances: one row per passage and chart feature, and one row per feature.
inline constexpr const char *ClearancesFileName = "clearances.csv";
inline constexpr const char *ClearanceSummaryFileName = "clearance_summary.csv";

// ResultsDir() + BoundaryFileName.
std::string BoundaryFilePath();

// "passage" + the passage number in 3 characters + ".txt", in Results.
std::string PassageContourFileName(int passage);

// "pasy" + the axis number in 4 characters + "." + the station number in 4 characters, in
// Results.
std::string StationExtentFileName(int axis, int station);

// "p.c" + the axis number in 4 characters + ".txt", in Results.
std::string CollisionFileName(int axis);

} // namespace navorel
