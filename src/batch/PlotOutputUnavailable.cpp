#include "batch/PlotOutput.h"

namespace navorel {

// A build without the plotter: pictures cannot be drawn.
bool CanRenderPlot(const std::string &path, std::string &error) {
    error = "--plot " + path +
            ": pictures need the plotter, which this build of navorel-batch does not include";
    return false;
}

bool RenderPlot(const std::string &path, int, int, std::string &error) {
    return CanRenderPlot(path, error);
}

bool RenderFigure(const std::string &path, const FigureRequest &, int, std::string &error) {
    return CanRenderPlot(path, error);
}

} // namespace navorel
