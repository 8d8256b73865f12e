#pragma once
// The run manifest beside the report: the manifest that the run writes into its result
// folder, with the report's file name, written next to the report for other programs.

#include "app/ResultsManifest.h"

#include <string>

namespace navorel {

// Writes the manifest of the last run to path; reportName is the report's file name.
// Returns false with the reason in error.
bool WriteRunManifest(const std::string &path, const std::string &reportName, std::string &error);

} // namespace navorel
