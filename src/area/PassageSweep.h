#pragma once
// Passage processing for several axes in one pass. The placed contours do not depend on
// the axis, so every trial is read once and every contour placed once, and each placed
// dense contour goes to the station update of every axis. Passages are independent: they
// are processed on several threads, cut into runs of records; the threads on one passage
// widen its station extents together (a largest or smallest offset does not depend on the
// order in which the points are met). The results are those of one pass per axis, byte
// for byte.

#include "state/RunHost.h"
#include "state/Variables_graph.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace navorel {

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
// where one pass per axis would have ended it. Once every trial is read, the calling thread
// runs whileWorking (when given) while the threads work on the passages; its exception
// flags are kept as they were.
void SweepPassages(RunHost &host, std::uint8_t firstAxis, std::uint8_t lastAxis,
                   PassageSweep &sweep, const std::function<void()> &whileWorking = {});

// The computation of a sweep alone, for measuring it: the records of passages 1.. given in
// memory, the contours prepared, no file read or written and no text made. Fills
// PositionHistory and TrackHistory (when firstAxis is 1) and PassageExtents as SweepPassages
// does.
void ComputePassages(const std::vector<std::vector<TTrackRecord>> &records, std::uint8_t firstAxis,
                     std::uint8_t lastAxis);

// The passage and status texts of one axis's pass over passages 1..passages, after the
// sweep has done the work.
void ShowAxisPassages(RunHost &host, int passages);

// Ends the run with the sweep's fault: the faulty passage's contour file keeps the lines
// written before the fault, those of the passages after it are emptied and the station
// files of later axes that the sweep made are removed, as a pass that stopped there leaves
// them; then the fault's message is thrown.
[[noreturn]] void ThrowSweepFault(const PassageSweep &sweep);

} // namespace navorel
