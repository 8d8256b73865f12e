#pragma once
// Cross-passage statistics per station and the boundary file "pasy.txt".

#include <cstdint>

namespace navorel {

struct TStationStatistics;

inline constexpr const char *BoundaryFileHeader =
    "xmax ymax xmax ymax xave yave xave yave x95% y95% x95% y95%";

void StartBoundaryFile();
// The statistics of station k of the axis across the passages, into the run state's
// StationStatistics or into st.
void ComputeStationStatistics(int k, std::uint8_t axis);
void ComputeStationStatistics(int k, std::uint8_t axis, TStationStatistics &st);
void StationPoint(int k, std::uint8_t axis, double v, double &x, double &y);
void utworz_zbiory(std::uint8_t axis);

} // namespace navorel
