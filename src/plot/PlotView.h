#pragma once
// The plotter's view: how grid metres map to pixels of the client area, and the panning
// of the view centre. No window toolkit here, so the batch runner and the tests share it.
//
// The view is derived afresh for every redraw from the configured plot window, the zoom
// level and the client size:
//   scale   s = W / (XMax - XMin) * zoom          pixels per metre
//   left    L = CentreX - (XMax - XMin) / 2 / zoom
//   bottom  B = CentreY - (XMax - XMin) * (H / W) / 2 / zoom
// so that at zoom 1 the easting range XMin..XMax spans the whole width, with YMin on the
// bottom edge when the centre is the configured one. Every quantity is held in double
// precision (a single-precision view would move northings of some 6 000 000 m in steps of
// 0.5 m, several pixels at high zoom); intermediates are extended, each value rounded once
// to double. A pixel is the nearest integer, an exact half going to the even neighbour.

#include "state/Variables_graph.h"

#include <string>

namespace navorel {

inline constexpr int MinZoom = 1;
inline constexpr int MaxZoom = 10;

// The up-down buttons of the plotter rest at this position; a click moves them one step
// away, the pan handler reads the direction and puts them back.
inline constexpr int PanRestPosition = 100;
inline constexpr int PanMinPosition = 0;
inline constexpr int PanMaxPosition = 200;

// Pixels are kept within this distance of the client area: far-away points of a strongly
// zoomed view stay representable and lines along the grid keep their direction.
inline constexpr int MaxPixelMagnitude = 1 << 22;

struct PlotView {
    int Zoom = 1;      // 1..10
    int Width = 0;     // client area, pixels
    int Height = 0;    //
    double Aspect = 0; // H / W
    double Scale = 0;  // pixels per metre
    double Left = 0;   // easting of the left edge, metres
    double Bottom = 0; // northing of the bottom edge, metres
    // False when the plot window has no width (XMax = XMin) or the numbers overflow:
    // there is then no scale and nothing can be placed.
    bool Usable = false;
};

// The view of a plot window at a zoom level (clamped to 1..10) on a client area.
PlotView MakePlotView(const TViewWindow &window, int zoom, int width, int height);

// The view of a client area of any size that keeps the scale and the centre of the
// plotter's view at the client size 904 x 602: a larger area shows more around the same
// centre. At 904 x 602 it is MakePlotView's view exactly.
PlotView MakeCanvasView(const TViewWindow &window, int zoom, int width, int height);

// Moves the centre so that the grid point under pixel (px, py) of the canvas view at zoom
// stays under it at newZoom (the wheel zooming about the pointer).
void ZoomAbout(TViewWindow &window, int zoom, int newZoom, int width, int height, double px,
               double py);

// Pixel column of an easting and pixel row of a northing (rows grow downwards).
int ToPixelX(const PlotView &view, double x);
int ToPixelY(const PlotView &view, double y);

// Grid coordinates of a pixel position, for showing where the pointer is.
double ToGridX(const PlotView &view, double px);
double ToGridY(const PlotView &view, double py);

// The pan handlers: position is where the up-down pair has just moved (101 or 99). Above
// the rest position the centre moves 200 m / zoom north (UpDown) or east (LeftRight),
// below it as far south or west. Returns the position to set the pair back to.
int UpDownClick(TViewWindow &window, int position, int zoom);
int LeftRightClick(TViewWindow &window, int position, int zoom);

// Moves the centre so that the picture follows a pointer dragged by (dx, dy) pixels.
void DragView(TViewWindow &window, const PlotView &view, double dxPx, double dyPx);

// The edge labels of the lower-left corner: " x=" and L with one decimal right-justified
// in 8 characters, " y=" and B with one decimal in 9 (longer when needed).
std::string EdgeLabelX(const PlotView &view);
std::string EdgeLabelY(const PlotView &view);

} // namespace navorel
