#pragma once
// The run manifest: what a completed run read, how it was set and what it wrote, as JSON
// for other programs, written beside the report. Every input and result file carries its
// size and SHA-256 digest, so that a study can be checked against its report later.

#include <QJsonDocument>

#include <string>
#include <vector>

namespace navorel {

struct StudyFile {
    std::string Role; // "area configuration", "chart feature 2", "ship contour", "trial 1", ...
    std::string Path; // full path
    bool Found = false;
    long long Bytes = 0;
    std::string Sha256; // lower-case hexadecimal; empty when the file could not be read
};

// The files the last run read: the area configuration, the chart feature files, the ship
// file and the trial files (with two antennas their port files too), in that order.
std::vector<StudyFile> StudyInputs();

// Every file in Results, by name.
std::vector<StudyFile> StudyResults();

// Size and SHA-256 of one file.
StudyFile DescribeFile(const std::string &role, const std::string &path);

// The manifest of the last run; reportName is the report's file name.
QJsonDocument RunManifest(const std::string &reportName);

// Writes the manifest to path. Returns false with the reason in error.
bool WriteRunManifest(const std::string &path, const std::string &reportName, std::string &error);

} // namespace navorel
