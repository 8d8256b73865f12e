#pragma once
// The plot of the run state, drawn in a fixed order over any QPainter: the plotter window,
// a PNG image, an SVG drawing or a PDF page.

#include "gis/SweptArea.h"
#include "plot/ClearanceDrawing.h"
#include "plot/PlotView.h"
#include "stats/ToleranceLines.h"

#include <QColor>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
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
    // Width and Height are the window's client area when it has been enlarged: the view
    // keeps the scale of the 904 x 602 area and shows more (MakeCanvasView).
    bool Canvas = false;
    // Also draw the plotter's labels (grid note and the edge coordinates) into the
    // picture, as the window shows them on top of it: for pictures saved to files.
    bool DrawLabels = false;
    // Swept areas to draw over the hull contours, below the boundary lines (none: not shown).
    const SweptAreas *Swept = nullptr;
    // Draws the hull contours in their place in the order of the plot, in place of drawing
    // them from the run state (the window lays its image of them there).
    const std::function<void(QPainter &, const PlotView &)> *Contours = nullptr;
    // Likewise the two outer boundary lines.
    const std::function<void(QPainter &, const PlotView &)> *Boundaries = nullptr;
    // Tolerance bounds to draw as a further pair of boundary lines (none: not shown).
    const ToleranceLines *Tolerance = nullptr;
    // Boundaries of other results over everything else, listed in a legend (none: not shown).
    const std::vector<BoundaryOverlay> *Overlays = nullptr;
    // Closest approaches of one passage to the chart features, over everything else but the
    // labels (none: not shown).
    const std::vector<ClosestApproachLine> *Approaches = nullptr;
};

// Where the labels that lie on the plot stand in the client area, and their texts.
struct LabelPlace {
    int Left, Top, Width, Height;
};
inline constexpr LabelPlace GridLabelPlace{730, 586, 167, 13};
inline constexpr LabelPlace EdgeLabelXPlace{2, 574, 59, 13};
inline constexpr LabelPlace EdgeLabelYPlace{2, 586, 65, 13};
// A label's place in a client area grown by (right, down) pixels: the labels keep their
// distance from the bottom edge, the grid note also from the right edge.
constexpr LabelPlace MovedPlace(const LabelPlace &place, int right, int down) {
    return {place.Left + right, place.Top + down, place.Width, place.Height};
}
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
void DrawSquareMarker(QPainter &painter, int px, int py, int half = 3);
// A triangle with its apex up, 6 pixels wide and high, centred on (px, py): filled with
// the current brush and outlined with the current pen.
void DrawTriangleMarker(QPainter &painter, int px, int py, int half = 3);

// The layers of the plot one by one, for the figures that draw them in their own frame.
// The plot draws them with the default look: 1-pixel lines, 6-pixel markers.
struct LayerLook {
    double LineWidth = 1; // pixels
    int MarkerHalf = 3;   // half the width of a marker, pixels
};

// The colour of a passage's contours: passages 1 to 4 their own, the later ones one more.
QColor PassageColour(std::size_t passage);

// The chart features in table order; shown (when given) marks each type 1..5 of which a
// segment or marker lies within the view.
void DrawChartFeatures(QPainter &painter, const PlotView &view, const LayerLook &look = {},
                       std::array<bool, 6> *shown = nullptr);
// The axes; true when one of them crosses the view.
bool DrawAxisLines(QPainter &painter, const PlotView &view, const LayerLook &look = {});
// Every interval-th hull contour of every passage in the passage's colour, 1 pixel wide;
// drawn (when given) marks [passage] for each passage of which a
// contour was drawn, [0] unused.
void DrawPassageContours(QPainter &painter, const PlotView &view, int interval,
                         std::vector<bool> *drawn = nullptr);
// The contours of one passage; stops early (with what it has drawn) once stop is set.
// True when a contour of it was drawn.
bool DrawPassageContour(QPainter &painter, const PlotView &view, int interval, std::size_t passage,
                        const std::atomic<bool> *stop = nullptr);
// How many contour points the plot draws at an interval, before those off the view are
// left out: the measure of its cost.
std::size_t ContourPointsToDraw(int interval);
// The two outer boundary lines, red, 2 pixels wide.
void DrawBoundaryLines(QPainter &painter, const PlotView &view);
// Whether the segment from a to b crosses the view.
bool SegmentShown(const PlotView &view, const TPoint &a, const TPoint &b);

} // namespace navorel
