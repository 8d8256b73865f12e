#pragma once
// The plot of the run state, drawn in a fixed order over any QPainter: the plotter window,
// a PNG image, an SVG drawing or a PDF page.

#include "gis/SweptArea.h"
#include "plotter/PlotView.h"
#include "stats/ToleranceLines.h"

#include <QColor>
#include <QString>

#include <vector>

class QPainter;

namespace navorel {

// The outermost boundaries of another set of results laid over the plot, in a colour of
// its own, with its name in a small legend.
struct BoundaryOverlay {
    QString Name;
    QColor Colour;
    std::vector<std::vector<TPoint>> Lines; // grid coordinates
};

struct PlotSettings {
    int Zoom = 1;     // 1..10
    int Interval = 1; // every n-th time step of each passage is drawn, 1..100
    int Width = PlotterClientWidth;
    int Height = PlotterClientHeight;
    // Also draw the plotter's labels (grid note and the edge coordinates) into the
    // picture, as the window shows them on top of it: for pictures saved to files.
    bool DrawLabels = false;
    // Swept areas to draw over the hull contours, below the boundary lines (none: not shown).
    const SweptAreas *Swept = nullptr;
    // Tolerance bounds to draw as a further pair of boundary lines (none: not shown).
    const ToleranceLines *Tolerance = nullptr;
    // Boundaries of other results over everything else, listed in a legend (none: not shown).
    const std::vector<BoundaryOverlay> *Overlays = nullptr;
};

// Where the labels that lie on the plot stand in the client area, and their texts.
struct LabelPlace {
    int Left, Top, Width, Height;
};
inline constexpr LabelPlace GridLabelPlace{730, 586, 167, 13};
inline constexpr LabelPlace EdgeLabelXPlace{2, 574, 59, 13};
inline constexpr LabelPlace EdgeLabelYPlace{2, 586, 65, 13};
inline constexpr const char *GridLabelText = "Grid: UTM WGS-84 / 100m x 100m";

// The note drawn in place of the plot when the plot window has no width.
inline constexpr const char *NoWidthNote =
    "The area configuration gives the plot window no width (XMax = XMin): nothing to plot.";

// Points of type 1 chart features are held relative to this grid point.
inline constexpr Extended Type1OriginX = 408568.434L;
inline constexpr Extended Type1OriginY = 6098705.486L;

// Paints the whole plot from the run state, in this order: the blue background, the view,
// the 100 m grid (10 km around the plot window's south-west corner), the chart features,
// the axes, the swept hull contours of every passage (every Interval-th time step), the
// two outer boundary lines, and (with DrawLabels) the labels. Reads the run state and
// changes nothing in it. Returns the view it drew with, from which the edge labels come.
PlotView DrawPlot(QPainter &painter, const PlotSettings &settings);

// A 6 x 6 square centred on (px, py), filled with the current brush, no outline.
void DrawSquareMarker(QPainter &painter, int px, int py);
// A triangle with its apex up, 6 pixels wide and high, centred on (px, py): filled with
// the current brush and outlined with the current pen.
void DrawTriangleMarker(QPainter &painter, int px, int py);

} // namespace navorel
