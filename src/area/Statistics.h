#pragma once
// Cross-passage statistics per station and the boundary file "pasy.txt".

#include <cstdint>

namespace navorel {

inline constexpr const char *BoundaryFileHeader =
    "xmax ymax xmax ymax xave yave xave yave x95% y95% x95% y95%";

void StartBoundaryFile();
void ComputeStationStatistics(int k, std::uint8_t axis);
void StationPoint(int k, std::uint8_t axis, double v, double &x, double &y);
void utworz_zbiory(std::uint8_t axis);

} // namespace navorel
