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
// The grid point of station k of the axis moved v metres across it: k d along the axis from
// its start, then v along the normal towards the side of positive offsets (the side with
// the larger northing; for a north-south axis, east of a northward one and west of a
// southward one).
void StationPoint(int k, std::uint8_t axis, double v, double &x, double &y);
// The same for an axis given by its ends and discretization, with the bearing the run
// computes from them: the same point, bit for bit, without the run state.
void StationPointOfAxis(double startX, double startY, double stopX, double stopY, double d, int k,
                        double v, double &x, double &y);
// Whether the positive offsets of the axis lie on its right-hand side, seen from its start
// looking towards its stop: true when the start lies east of the stop or level with it.
bool PositiveOffsetsRight(double startX, double stopX);
bool PositiveOffsetsRight(std::uint8_t axis);
void utworz_zbiory(std::uint8_t axis);

} // namespace navorel
