#pragma once
// The plotter's picture drawn into a file after a batch run.

#include "gis/UtmZone.h"
#include "plot/FigureFrame.h"

#include <string>

namespace navorel {

// The figure style of --plot (--figure) and its framing and size.
struct FigureRequest {
    bool Figure = false;
    FigureExtent Extent;          // --extent, the whole study by default
    double Width = 0, Height = 0; // --size: pixels (PNG) or mm (SVG, PDF); 0: default
    double Dpi = 0;               // --dpi; 0: the format's default
    UtmZone Zone;                 // --utm-zone, for the datum note of grid trials
};

// Whether a picture can be drawn into path (a .png, .svg or .pdf name, and a build with
// the plotter); otherwise error says why.
bool CanRenderPlot(const std::string &path, std::string &error);

// Draws the plot of the run state at the given zoom and interval, without panning.
bool RenderPlot(const std::string &path, int zoom, int interval, std::string &error);

// Draws the figure of the completed run, every interval-th time step.
bool RenderFigure(const std::string &path, const FigureRequest &request, int interval,
                  std::string &error);

} // namespace navorel
