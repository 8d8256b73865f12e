#include "batch/PlotOutput.h"

#include "plotter/PlotFile.h"

namespace navorel {

bool CanRenderPlot(const std::string &path, std::string &error) {
    if (PictureFormatOf(path) != PictureFormat::Unknown)
        return true;
    error = "--plot writes .png, .svg or .pdf files, not '" + path + "'";
    return false;
}

bool RenderPlot(const std::string &path, int zoom, int interval, std::string &error) {
    return CanRenderPlot(path, error) && RenderPlotFile(path, zoom, interval, error);
}

} // namespace navorel
