// Writes the example study folder: the area configuration, the chart feature files, the
// ship's contour file and two sets of trial files of the same passages, one with the
// compass heading and one with the positions of a starboard and a port antenna.

#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace navorel::study {

struct AxisFigures {
    double lengthM = 0;
    double discretizationM = 0;
    int stations = 0; // stations reported along the axis
};

struct StudyFigures {
    std::vector<AxisFigures> axes;
    int features = 0;
    int featurePoints = 0;
    int edgePoints = 0;
    int hullPoints = 0;
    int densePoints = 0;
    std::vector<int> records; // per trial
};

// The number of trials and the seed they are drawn from.
inline constexpr int TrialCount = 8;
inline constexpr unsigned long long StudySeed = 20240611;
inline constexpr double RecordIntervalS = 2.0;

// Writes the study into folder (created when missing); files already there are
// replaced. Returns false with a message when a file cannot be written.
bool WriteStudy(const std::filesystem::path &folder, StudyFigures &figures, std::string &message);

} // namespace navorel::study
