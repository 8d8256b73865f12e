#pragma once
// The plot written into a picture file: a PNG image, an SVG drawing or a PDF page of the
// plotter's client size, drawn by the same routine as the window.

#include "plot/FigureDrawing.h"
#include "plot/PlotDrawing.h"

#include <QSize>

#include <functional>
#include <string>

namespace navorel {

enum class PictureFormat { Unknown, Png, Svg, Pdf };

// The format named by a file's extension (.png, .svg, .pdf, in any letter case).
PictureFormat PictureFormatOf(const std::string &path);

// Draws a picture of the given size into path, a PNG image, an SVG drawing or a PDF page
// of that size in points, as its extension names. On failure returns false and error says
// why.
using PictureDrawing = std::function<void(QPainter &)>;
bool WritePicture(const std::string &path, QSize size, const PictureDrawing &draw,
                  std::string &error);

// Draws the plot of the run state with the given settings (and the labels that lie on
// the plot) into path. On failure returns false and error says why.
bool WritePlotPicture(const std::string &path, const PlotSettings &settings, std::string &error);

// The size of a figure: pixels for a PNG image, millimetres for an SVG drawing or a PDF
// page, and the resolution in dots per inch (0: the default of each). By default a PNG
// figure has the plotter's 904 x 602 pixels at 96 dots per inch, an SVG or PDF figure is
// 180 x 120 mm, at 96 dots per inch for an SVG drawing and 300 for a PDF page.
struct FigureCanvas {
    double Width = 0, Height = 0;
    double Dpi = 0;
};
inline constexpr double MinFigureDpi = 24;
inline constexpr double MaxFigureDpi = 2400;

// Draws the figure of the run state into path (.png, .svg or .pdf). A PNG image of more
// than 400 million pixels is refused. On failure returns false and error says why.
bool WriteFigurePicture(const std::string &path, const FigureSettings &settings,
                        const FigureCanvas &canvas, std::string &error);

// Text drawing needs an application object: a program without one (the batch runner)
// gets one on the platform that needs no display. It lives until the program ends.
void EnsureGuiApplication();

// Qt converts large images on the threads of its pool, which then stay idle for half a
// minute: a program that has drawn its last picture lets them end at once, so that it
// ends without idle threads of a loaded module (whose thread-local storage the leak
// checker of the sanitizer builds cannot walk).
void EndImageThreads();

// The picture of a batch run: the view as the run left it (no panning) at a zoom level
// and interval, labels included, and the tolerance bounds when ExtraOptions asks for
// them. Creates an application object on the offscreen platform when the program has
// none, since text drawing needs one.
bool RenderPlotFile(const std::string &path, int zoom, int interval, std::string &error);

} // namespace navorel
