/*
 * Turns a plot window, a zoom level and a client size into a PlotView, and converts between grid
 * metres and pixels with it. MakePlotView does the basic computation, MakeCanvasView extends its
 * result to other client sizes, and ZoomAbout compares two canvas views. Panning, dragging and
 * zooming change only the centre in the TViewWindow, so a view made before such a call no longer
 * matches and has to be made again. The four conversion functions do not test Usable: their
 * callers do, since Scale may be 0.
 */
#include "plot/PlotView.h"

#include "io/NumberWriter.h"

#include <algorithm>
#include <cmath>

namespace navorel {

namespace {

int ClampZoom(int zoom) { return std::clamp(zoom, MinZoom, MaxZoom); }

// The nearest integer, an exact half to the even neighbour (the default rounding mode),
// kept within reach of the client area; a non-finite value lies far to the left or top.
int RoundPixel(Extended p) {
    // Written as a negated comparison so that NaN, which compares false with everything, is caught
    // here too and never reaches the integer cast.
    if (!(p > -MaxPixelMagnitude))
        return -MaxPixelMagnitude;
    if (p > MaxPixelMagnitude)
        return MaxPixelMagnitude;
    return static_cast<int>(std::nearbyint(p));
}

// The view centre moves 200 m at zoom 1, 20 m at zoom 10.
double PanStep(double centre, int position, int zoom) {
    // The clamp keeps the divisor at 1 or more. Only the side of the rest position counts below,
    // not the distance: at zoom 4 both 101 and 150 add 50 m.
    const Extended step = static_cast<Extended>(200) / ClampZoom(zoom);
    if (position > PanRestPosition)
        return static_cast<double>(centre + step);
    if (position < PanRestPosition)
        return static_cast<double>(centre - step);
    return centre;
}

} // namespace

PlotView MakePlotView(const TViewWindow &window, int zoom, int width, int height) {
    PlotView view;
    view.Zoom = ClampZoom(zoom);
    view.Width = width;
    view.Height = height;
    const Extended span = static_cast<Extended>(window.XMax) - window.XMin;
    if (width > 0)
        view.Aspect = static_cast<double>(static_cast<Extended>(height) / width);
    // A zero span leaves Scale at its default of 0, which makes the view unusable below. A span of
    // 904 m on 904 pixels at zoom 2 gives 2 pixels per metre.
    if (span != 0)
        view.Scale = static_cast<double>(static_cast<Extended>(width) / span * view.Zoom);
    // Half the visible width lies on each side of the centre: with a span of 904 m at zoom 2, Left
    // is 226 m west of CentreX.
    view.Left = static_cast<double>(window.CentreX - span / 2 / view.Zoom);
    view.Bottom = static_cast<double>(window.CentreY - span * view.Aspect / 2 / view.Zoom);
    view.Usable = width > 0 && height > 0 && view.Scale != 0 && std::isfinite(view.Scale) &&
                  std::isfinite(view.Left) && std::isfinite(view.Bottom);
    return view;
}

PlotView MakeCanvasView(const TViewWindow &window, int zoom, int width, int height) {
    PlotView view = MakePlotView(window, zoom, PlotterClientWidth, PlotterClientHeight);
    if (width == PlotterClientWidth && height == PlotterClientHeight)
        return view;
    if (view.Usable) {
        // Half of the extra pixels go to each side. A canvas 1104 wide has 200 more than the
        // plotter, so at 2 pixels per metre the left edge moves 50 m west. This needs the
        // plotter's own Width and Height, so it comes before they are overwritten.
        view.Left = static_cast<double>(view.Left -
                                        static_cast<Extended>(width - view.Width) / 2 / view.Scale);
        view.Bottom = static_cast<double>(
            view.Bottom - static_cast<Extended>(height - view.Height) / 2 / view.Scale);
    }
    view.Width = width;
    view.Height = height;
    view.Aspect = width > 0 ? static_cast<double>(static_cast<Extended>(height) / width) : 0;
    view.Usable = view.Usable && width > 0 && height > 0;
    return view;
}

void ZoomAbout(TViewWindow &window, int zoom, int newZoom, int width, int height, double px,
               double py) {
    const PlotView before = MakeCanvasView(window, zoom, width, height);
    const PlotView after = MakeCanvasView(window, newZoom, width, height);
    if (!before.Usable || !after.Usable)
        return;
    // The grid point under the pointer, and how far the pointer lies from the centre in
    // pixels: at the new scale the centre lies that many of the new pixels away from it.
    const Extended x = ToGridX(before, px), y = ToGridY(before, py);
    const Extended centreX = ToGridX(before, width / 2.0), centreY = ToGridY(before, height / 2.0);
    // With the pointer 100 pixels right of the centre and the scale going from 1 to 2, the pointer
    // is 100 m east of the centre before and 50 m after, so the centre moves 50 m east.
    const Extended dxPx = (x - centreX) * before.Scale, dyPx = (y - centreY) * before.Scale;
    window.CentreX = static_cast<double>(window.CentreX + (x - centreX) - dxPx / after.Scale);
    window.CentreY = static_cast<double>(window.CentreY + (y - centreY) - dyPx / after.Scale);
}

int ToPixelX(const PlotView &view, double x) {
    return RoundPixel((static_cast<Extended>(x) - view.Left) * view.Scale);
}

int ToPixelY(const PlotView &view, double y) {
    // Subtracting from Height turns the upward northing into a downward row: a point at Bottom
    // falls on row Height, one below the last visible row.
    return RoundPixel(view.Height - (static_cast<Extended>(y) - view.Bottom) * view.Scale);
}

double ToGridX(const PlotView &view, double px) {
    return static_cast<double>(view.Left + static_cast<Extended>(px) / view.Scale);
}

double ToGridY(const PlotView &view, double py) {
    return static_cast<double>(view.Bottom +
                               (view.Height - static_cast<Extended>(py)) / view.Scale);
}

int UpDownClick(TViewWindow &window, int position, int zoom) {
    window.CentreY = PanStep(window.CentreY, position, zoom);
    return PanRestPosition;
}

int LeftRightClick(TViewWindow &window, int position, int zoom) {
    window.CentreX = PanStep(window.CentreX, position, zoom);
    return PanRestPosition;
}

void DragView(TViewWindow &window, const PlotView &view, double dxPx, double dyPx) {
    if (!view.Usable)
        return;
    // The centre moves against the pointer: 10 pixels to the right at 2 pixels per metre take it 5
    // m west. The sign differs for the northing because rows grow downwards.
    window.CentreX = static_cast<double>(window.CentreX - static_cast<Extended>(dxPx) / view.Scale);
    window.CentreY = static_cast<double>(window.CentreY + static_cast<Extended>(dyPx) / view.Scale);
}

std::string EdgeLabelX(const PlotView &view) { return " x=" + FormatFixed(view.Left, 1, 8); }

std::string EdgeLabelY(const PlotView &view) { return " y=" + FormatFixed(view.Bottom, 1, 9); }

} // namespace navorel
