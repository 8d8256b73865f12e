/*
 * Draws pictures by handing a checked file name to the plotter. Both drawing functions first ask
 * CanRenderPlot, which judges the name alone, so a name of another kind leaves its message in
 * error and nothing is drawn.
 */
#include "batch/PlotOutput.h"

#include "plot/PlotFile.h"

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

bool RenderFigure(const std::string &path, const FigureRequest &request, int interval,
                  std::string &error) {
    if (!CanRenderPlot(path, error))
        return false;
    EnsureGuiApplication();
    ToleranceLines tolerance;
    FigureSettings settings = CompletedRunFigure(request.Zone, tolerance);
    settings.Interval = interval;
    settings.Extent = request.Extent;
    // The outcome is kept so that EndImageThreads runs after a failed drawing too.
    const bool written =
        WriteFigurePicture(path, settings, {request.Width, request.Height, request.Dpi}, error);
    EndImageThreads();
    return written;
}

} // namespace navorel
