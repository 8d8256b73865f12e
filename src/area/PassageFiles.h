#pragma once
// What each axis's pass writes of the passages besides the passage contour files: the
// track lines appended to the track files and, when extra files are saved, the station
// files with one line per passage, cut where the sweep's fault ends the pass.

#include "area/PassageSweep.h"

#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace navorel {

// The passages of an axis's pass: all, or up to the one with the sweep's fault.
int AxisPassages(const PassageSweep &sweep, std::uint8_t axis);

// What one axis's pass writes besides the passage contour files, for its passages: their
// track lines appended to the track files and, when extra files are saved, the axis's
// station files created with one line per passage; cut where the sweep's fault ends it.
void WriteAxisPassageFiles(std::uint8_t axis, const PassageSweep &sweep);

// The track lines alone.
void AppendAxisTrackLines(std::uint8_t axis, const PassageSweep &sweep);

// The station files of one axis's pass: one line per passage 1..passages, the last of
// them at stations 1..lastPassageStations only.
struct StationFilePassages {
    std::uint8_t axis = 0;
    int passages = 0;
    int lastPassageStations = 0;
};
StationFilePassages AxisStationFilePassages(const PassageSweep &sweep, std::uint8_t axis);

// The station files alone, of several axes, written on a thread of
// their own while the run goes on with the axes: they depend on nothing but the passage
// extents. Finish waits for them and records the files that failed, axis by axis in
// station order; so does the destructor.
class StationFileWriter {
  public:
    StationFileWriter() = default;
    StationFileWriter(const StationFileWriter &) = delete;
    StationFileWriter &operator=(const StationFileWriter &) = delete;
    ~StationFileWriter() { Finish(); }

    void Start(std::vector<StationFilePassages> axes);
    void Finish();

  private:
    std::vector<StationFilePassages> axes_;
    std::vector<std::vector<int>> failures_;
    std::thread thread_;
};

// The first lines of a text whose lines end with LF.
std::string_view FirstLines(std::string_view text, std::size_t lines);

} // namespace navorel
