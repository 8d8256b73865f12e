#pragma once
// The report as the batch runner writes it, in builds with and without the Qt libraries.

#include <string>

namespace navorel {

// Whether a report can be written to path: a .pdf name, and a build that has the report.
bool CanWriteReport(const std::string &path, std::string &error);

// Writes the report of the completed run (the plot at zoom 1, every time step) and its
// manifest; creates an application object on the offscreen platform when the program has
// none.
bool WriteReportFile(const std::string &path, std::string &error);

} // namespace navorel
