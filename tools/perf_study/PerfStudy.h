// Studies for measuring and pinning whole runs: a straight dredged fairway crossed lengthwise
// by parallel measurement axes, a large hull whose dense contour nearly fills its table, and
// passages that wander about the centre line. Every number is made by integer arithmetic
// (positions in millimetres) or by correctly rounded basic operations, so a shape gives the
// same files byte for byte on every machine.

#pragma once

#include <string>
#include <vector>

namespace navorel::perfstudy {

struct StudyShape {
    int axes = 3;        // parallel axes along the fairway, 1..10
    int stations = 1499; // reported stations of every axis (at most 3999)
    double discretizationM = 2;
    int passages = 8;          // trials
    int records = 1500;        // records of every trial
    bool bigHull = true;       // a 400 m hull of 257 points (493 dense points); else 30 m
    bool twoPositions = false; // starboard and port files in place of a compass heading
    bool latLon = false;       // geographic positions in place of UTM
    unsigned long long seed = 20251222;
};

// The two studies of the benchmark and the small study of the option tests.
StudyShape WorstCaseShape(); // 10 axes of 3999 stations, 20 passages of 4000 records
StudyShape MidSizeShape();   // 3 axes of 1499 stations, 8 passages of 1500 records
StudyShape SmallShape();     // 2 axes, 3 short passages, a small hull

struct WrittenStudy {
    std::string shipFile;                // relative to the folder
    std::vector<std::string> trialFiles; // relative; starboard files with two positions
    int hullPoints = 0;
};

// Writes viewer_Rirar10.cfg, the chart files, ship.txt and the trials (Trials/RunNN.txt,
// or Trials/RunSNN.txt and RunPNN.txt) into folder, which must exist. Returns false with a
// message when a file cannot be written.
bool WriteStudy(const std::string &folder, const StudyShape &shape, WrittenStudy &written,
                std::string &message);

// Writes a study of the shape into a fresh temporary folder whose name begins with prefix
// and makes it the current directory; previous receives the directory before. Returns the
// folder. A benchmark has no one to tell of a failure: the program ends.
std::string EnterTemporaryStudy(const StudyShape &shape, const char *prefix, WrittenStudy &written,
                                std::string &previous);

} // namespace navorel::perfstudy
