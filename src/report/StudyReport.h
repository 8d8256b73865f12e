#pragma once
// The report of a completed run as a PDF (A4 landscape): the study's inputs with their
// SHA-256 digests, the options, the ship contour and the counts; the plot as a figure of
// the whole study; and per axis a
// chart of the extents along its stations and the table of its station statistics. The
// run manifest (JSON) goes beside it.

#include "publish/ResultsManifest.h"

#include <string>

namespace navorel {

struct ReportSettings {
    // The plot is framed by the whole study, whatever the window shows.
    int Interval = 1; // every n-th time step of each passage in the plot
};

// Writes the report of the run state into path and the manifest beside it. Needs an
// application object (for the fonts). Returns false with the reason in error; a report
// that could not be finished leaves no file behind.
bool WriteStudyReport(const std::string &path, const ReportSettings &settings, std::string &error);

} // namespace navorel
