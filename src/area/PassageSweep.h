#pragma once
// Passage processing for several axes in one pass. The placed contours do not depend on
// the axis, so every trial is read once and every contour placed once, and each placed
// dense contour goes to the station update of every axis. Passages are independent: they
// are processed on several threads, cut into runs of records; the threads on one passage
// widen its station extents together (a largest or smallest offset does not depend on the
// order in which the points are met). The results are those of one pass per axis, byte
// for byte.

#include "app/RunHost.h"
#include "state/Variables_graph.h"

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace navorel {

// A double written with three decimals exactly as AppendFixed(out, value, 3) writes it, in
// fewer steps for the values of grid positions (below 2^53 / 1000 in magnitude). Returns
// the length written at out (at most MaxFixedChars).
std::size_t WriteThreeDecimals(char *out, double value);

// Threads for the passage processing: the last SetPassageThreads above 0, else the
// environment variable NAVOREL_THREADS when it holds a positive number, else the number of
// processors.
void SetPassageThreads(int threads);
int PassageThreads();

// Runs work(0) on the calling thread and work(1) .. work(threads - 1) on threads of their
// own, and returns once all of them are done.
template <typename Work> void RunOnThreads(int threads, const Work &work) {
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i)
        others.emplace_back([&work, i] { work(i); });
    work(0);
    for (std::thread &t : others)
        t.join();
}

struct PassageSweep {
    std::uint8_t firstAxis = 0, lastAxis = 0;
    // Per passage (index p - 1): its lines of the track file, for one axis.
    std::vector<std::string> trackLines;
    // The first floating-point fault in the order of one pass per axis: axis by axis,
    // passage by passage (passage 0: the contour preparation before the first passage),
    // and the exception flags raised there. Axis 0: none.
    int faultAxis = 0;
    int faultPassage = 0;
    int faultFlags = 0;
    // What the faulty axis's pass has written of the faulty passage when the fault ends
    // it: the contour lines and track lines of its first faultRecords records and, for a
    // fault in storing its extents, its line in the files of stations 1..faultStations.
    int faultRecords = 0;
    int faultStations = 0;
    // Station files that the sweep made and that did not exist before it, axis and
    // station: those of the axes after a fault are removed, since their passes never run.
    std::vector<std::pair<std::uint8_t, int>> newStationFiles;
};

// Prepares the contours and writes "wod_zag.txt", then reads every trial once and processes
// it for axes firstAxis..lastAxis, whose stations are set up (SetUpStations and
// SetOutputStationCount): RecordCount, PassageExtents of those axes, their AxisLines,
// PositionHistory and TrackHistory when firstAxis is 1, and the passage contour files,
// created anew and, when extra files are saved, holding the placed hull of every record.
// The passage and status texts go to the host from the calling thread. A floating-point
// fault does not end the sweep: it is noted in the result, for the caller to end the run
// where one pass per axis would have ended it.
void SweepPassages(RunHost &host, std::uint8_t firstAxis, std::uint8_t lastAxis,
                   PassageSweep &sweep);

// The computation of a sweep alone, for measuring it: the records of passages 1.. given in
// memory, the contours prepared, no file read or written and no text made. Fills
// PositionHistory and TrackHistory (when firstAxis is 1) and PassageExtents as SweepPassages
// does.
void ComputePassages(const std::vector<std::vector<TTrackRecord>> &records, std::uint8_t firstAxis,
                     std::uint8_t lastAxis);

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

// The passage and status texts of one axis's pass over passages 1..passages, after the
// sweep has done the work.
void ShowAxisPassages(RunHost &host, int passages);

// Ends the run with the sweep's fault: the faulty passage's contour file keeps the lines
// written before the fault, those of the passages after it are emptied and the station
// files of later axes that the sweep made are removed, as a pass that stopped there leaves
// them; then the fault's message is thrown.
[[noreturn]] void ThrowSweepFault(const PassageSweep &sweep);

} // namespace navorel
