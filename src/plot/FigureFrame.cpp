/*
 * Turns the extent and size options into checked values, gathers the grid box a figure frames from
 * State, and fits a view to that box. FigureBox chooses the box by the kind of extent; FitView
 * then gives the exact scale for a frame, while FitZoom looks for one of the plotter's zoom
 * levels. The State tables are read from index 1, with their counts cut to the table sizes. State
 * itself is only read.
 */
#include "plot/FigureFrame.h"

#include "state/Variables_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace navorel {

namespace {

// A whole number or decimal: digits with one optional point and an optional sign. Used for
// the options of a figure, where exponents and the like only hide typing errors.
bool ParseNumber(const std::string &text, double &value) {
    if (text.empty())
        return false;
    std::size_t digits = 0, points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (!((c == '-' || c == '+') && i == 0))
            return false;
    }
    // A lone sign or point has no digit and is refused, as is "1.2.3"; "5." and ".5" pass.
    if (digits == 0 || points > 1)
        return false;
    value = std::strtod(text.c_str(), nullptr);
    // A very long run of digits overflows to infinity in strtod and is refused here.
    return std::isfinite(value);
}

// Gives one part more than there are separators: "1,,2" becomes "1", "" and "2", and ParseNumber
// then refuses the empty part.
std::vector<std::string> Split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// A NaN taken in as the first point would stay in the box, because no later comparison with it is
// true.
void AddFinite(GridBox &box, const TPoint &p) {
    if (std::isfinite(p.x) && std::isfinite(p.y))
        box.Add(p);
}

void AddAxes(GridBox &box) {
    const std::size_t axes = std::min<std::size_t>(State.AxisCount, MaxAxisLines);
    for (std::size_t k = 1; k <= axes; ++k) {
        const TAxisLine &line = State.AxisLines[k];
        // An axis for which no record was processed keeps zero copies and shows nothing.
        if (line.AxisStart.x == 0 && line.AxisStart.y == 0 && line.AxisStop.x == 0 &&
            line.AxisStop.y == 0)
            continue;
        AddFinite(box, line.AxisStart);
        AddFinite(box, line.AxisStop);
    }
}

GridBox Widened(GridBox box) {
    if (box.Empty)
        return box;
    // A box of 400 by 1000 m gains 50 m on every side; one of 100 by 100 m gains the least margin,
    // 10 m, instead of 5.
    const double margin =
        std::max(0.05 * std::max(box.East - box.West, box.North - box.South), 10.0);
    box.West -= margin;
    box.East += margin;
    box.South -= margin;
    box.North += margin;
    return box;
}

} // namespace

void GridBox::Add(double x, double y) {
    // The first point sets all four sides, so the initial zeros do not pull the box towards the
    // grid's origin.
    if (Empty) {
        West = East = x;
        South = North = y;
        Empty = false;
        return;
    }
    West = std::min(West, x);
    East = std::max(East, x);
    South = std::min(South, y);
    North = std::max(North, y);
}

// The extent is written only on success and the error only on failure, so a refused option leaves
// the caller's extent as it was.
bool ParseFigureExtent(const std::string &text, FigureExtent &extent, std::string &error) {
    if (text == "study" || text == "axes") {
        extent.Kind = text == "study" ? FigureExtentKind::Study : FigureExtentKind::Axes;
        return true;
    }
    const std::vector<std::string> parts = Split(text, ',');
    double v[4] = {};
    bool numbers = parts.size() == 4;
    // The loop is not entered unless there are exactly four parts, which keeps parts[i] within the
    // vector.
    for (std::size_t i = 0; numbers && i < 4; ++i)
        numbers = ParseNumber(parts[i], v[i]);
    if (!numbers) {
        error = "--extent takes study, axes or E1,N1,E2,N2 (two corners in grid metres), not '" +
                text + "'";
        return false;
    }
    // Adding both corners sorts them: "500,900,100,200" gives west 100, east 500, south 200 and
    // north 900.
    GridBox box;
    box.Add(v[0], v[1]);
    box.Add(v[2], v[3]);
    if (!(box.East > box.West && box.North > box.South)) {
        error = "--extent " + text + ": the corners enclose no area";
        return false;
    }
    extent.Kind = FigureExtentKind::Box;
    extent.Box = box;
    return true;
}

bool ParseFigureSize(const std::string &text, double &width, double &height, std::string &error) {
    // The text is cut at the first x; a second one lands in the height, where ParseNumber refuses
    // it.
    std::size_t at = text.find('x');
    if (at == std::string::npos)
        at = text.find('X');
    double w = 0, h = 0;
    if (at == std::string::npos || !ParseNumber(text.substr(0, at), w) ||
        !ParseNumber(text.substr(at + 1), h) || !(w > 0 && h > 0) || w > MaxFigureSide ||
        h > MaxFigureSide) {
        error = "--size takes WIDTHxHEIGHT, two positive numbers of at most 20000 (such as "
                "3000x2000), not '" +
                text + "'";
        return false;
    }
    width = w;
    height = h;
    return true;
}

GridBox StudyBox() {
    GridBox box;
    const std::size_t passages = std::min<std::size_t>(State.TrialCount, MaxPassages);
    const std::size_t points = std::min<std::size_t>(State.HullCount, MaxDensePoints);
    for (std::size_t i = 1; i <= passages; ++i) {
        const std::size_t records = std::min<std::size_t>(State.RecordCount[i], MaxRecords);
        for (std::size_t r = 1; r <= records; ++r)
            for (std::size_t k = 1; k <= points; ++k)
                AddFinite(box, State.PositionHistory[k][r][i]);
    }
    AddAxes(box);
    const std::size_t rows = std::min<std::size_t>(State.BoundaryRowCount, MaxBoundaryRows);
    for (std::size_t k = 1; k <= rows; ++k) {
        AddFinite(box, State.BoundaryLine1[k]);
        AddFinite(box, State.BoundaryLine2[k]);
    }
    return box;
}

GridBox AxesBox() {
    GridBox box;
    AddAxes(box);
    return box;
}

GridBox FigureBox(const FigureExtent &extent) {
    switch (extent.Kind) {
    case FigureExtentKind::Study:
        return Widened(StudyBox());
    case FigureExtentKind::Axes:
        return Widened(AxesBox());
    case FigureExtentKind::Box:
        break;
    }
    return extent.Box;
}

// The tighter direction sets the scale. A box of 1000 by 500 m in 800 x 600 pixels allows 0.8 and
// 1.2 pixels per metre; 0.8 is taken, the frame then spans 1000 by 750 m, and Bottom lies 125 m
// south of the box.
PlotView FitView(const GridBox &box, int width, int height) {
    PlotView view;
    view.Width = width;
    view.Height = height;
    if (box.Empty || width <= 0 || height <= 0)
        return view;
    view.Aspect = static_cast<double>(height) / width;
    // A single point, or an axis running due north, has no width; counting it as 1 m avoids a
    // division by zero.
    const Extended boxWidth = std::max<Extended>(static_cast<Extended>(box.East) - box.West, 1);
    const Extended boxHeight = std::max<Extended>(static_cast<Extended>(box.North) - box.South, 1);
    const Extended scale = std::min(width / boxWidth, height / boxHeight);
    const Extended centreX = (static_cast<Extended>(box.West) + box.East) / 2;
    const Extended centreY = (static_cast<Extended>(box.South) + box.North) / 2;
    view.Scale = static_cast<double>(scale);
    view.Left = static_cast<double>(centreX - width / scale / 2);
    view.Bottom = static_cast<double>(centreY - height / scale / 2);
    view.Usable = std::isfinite(view.Scale) && view.Scale > 0 && std::isfinite(view.Left) &&
                  std::isfinite(view.Bottom);
    return view;
}

int FitZoom(const GridBox &box, const TViewWindow &window, int width, int height) {
    if (box.Empty)
        return MinZoom;
    TViewWindow centred = window;
    centred.CentreX = (box.West + box.East) / 2;
    centred.CentreY = (box.South + box.North) / 2;
    // Levels are tried from the closest downwards, so the first that holds the box is the largest.
    // MinZoom is the fallback and is not tested itself.
    for (int zoom = MaxZoom; zoom > MinZoom; --zoom) {
        const PlotView view = MakeCanvasView(centred, zoom, width, height);
        // Pixel rows grow downwards, so row height is the south edge and row 0 the north edge.
        if (view.Usable && ToGridX(view, 0) <= box.West && ToGridX(view, width) >= box.East &&
            ToGridY(view, height) <= box.South && ToGridY(view, 0) >= box.North)
            return zoom;
    }
    return MinZoom;
}

} // namespace navorel
