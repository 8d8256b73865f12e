#pragma once
// The plotter's picture drawn into a file after a batch run.

#include <string>

namespace navorel {

// Whether a picture can be drawn into path (a .png, .svg or .pdf name, and a build with
// the plotter); otherwise error says why.
bool CanRenderPlot(const std::string &path, std::string &error);

// Draws the plot of the run state at the given zoom and interval, without panning.
bool RenderPlot(const std::string &path, int zoom, int interval, std::string &error);

} // namespace navorel
