#pragma once
// What a figure shows of the study and how it is framed: the grid box of the study (every
// placed hull contour, axis and boundary), of the axes alone or one given by its corners,
// and the view that shows a box whole in a frame of given size. No window toolkit here, so
// that the batch runner checks its options without loading one.

#include "plot/PlotView.h"

#include <string>

namespace navorel {

// A box in grid metres, west to east and south to north; Empty until a point is added.
struct GridBox {
    double West = 0, South = 0, East = 0, North = 0;
    bool Empty = true;

    void Add(double x, double y);
    void Add(const TPoint &p) { Add(p.x, p.y); }
    bool Contains(double x, double y) const {
        return !Empty && x >= West && x <= East && y >= South && y <= North;
    }
};

enum class FigureExtentKind { Study, Axes, Box };

struct FigureExtent {
    FigureExtentKind Kind = FigureExtentKind::Study;
    GridBox Box; // the corners given, for Box
};

// "study", "axes" or "E1,N1,E2,N2" (two opposite corners in grid metres, in any order).
// False with a message for any other text, or corners that enclose no area.
bool ParseFigureExtent(const std::string &text, FigureExtent &extent, std::string &error);

// "WxH" (or "WXH"): two positive numbers, each at most
// MaxFigureSide. False with a message otherwise.
inline constexpr double MaxFigureSide = 20000;
bool ParseFigureSize(const std::string &text, double &width, double &height, std::string &error);

// The study's box: every placed hull contour point of every passage, both ends of every
// axis and every point of the two outer boundary lines (non-finite points left out).
GridBox StudyBox();
// Both ends of every axis.
GridBox AxesBox();

// The box a figure frames: the study's or the axes' widened by a margin of 5 % of its
// larger side on every side (at least 10 m), or the given corners as they are. Empty when
// the study holds nothing to frame.
GridBox FigureBox(const FigureExtent &extent);

// The view of a frame width x height pixels that shows the box whole, centred on it, at
// one scale in both directions (the aspect ratio kept). Not Usable for an empty box or
// frame.
PlotView FitView(const GridBox &box, int width, int height);

// The largest zoom level (1..10) at which the plotter's view (MakeCanvasView) of the
// configured plot window on a client area of width x height shows the box whole about its
// centre; 1 when none does.
int FitZoom(const GridBox &box, const TViewWindow &window, int width, int height);

} // namespace navorel
