/*
 * Paints the layers of the plot from the run in State. DrawPlot chooses the view and calls the
 * layers from bottom to top, since a later layer covers an earlier one; each turns grid metres
 * into pixels through the same view and sets its own pen. Several layers can also be called by
 * themselves, and then leave their pen and brush set in the painter. The chart, axis and contour
 * layers report what they drew, using SegmentShown or the outcome of their own skipping test.
 */
#include "plot/PlotDrawing.h"

#include "plot/FormStyle.h"
#include "plot/SweptAreaDrawing.h"
#include "state/Variables_graph.h"

#include <QBrush>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

namespace navorel {

namespace {

// The grid: 201 lines each way, 100 m apart, from 10 km before the plot window's
// south-west corner.
constexpr int GridLines = 201;
constexpr Extended GridSpacing = 100;
constexpr Extended GridReach = 10000;

double GridCoordinate(double corner, int r) {
    return static_cast<double>(static_cast<Extended>(corner) - GridReach + GridSpacing * r);
}

QPoint ToPixel(const PlotView &view, const TPoint &point) {
    return QPoint(ToPixelX(view, point.x), ToPixelY(view, point.y));
}

void DrawLine(QPainter &painter, const PlotView &view, const TPoint &from, const TPoint &to) {
    painter.drawLine(ToPixel(view, from), ToPixel(view, to));
}

} // namespace

// Whether the segment from a to b crosses the view's box in metres (Liang and Barsky's
// clipping of the segment's parameter range against the four edges).
bool SegmentShown(const PlotView &view, const TPoint &a, const TPoint &b) {
    // NaN must be refused first, because its comparisons below are all false and would let the
    // segment pass as shown.
    if (!view.Usable || !std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
        !std::isfinite(b.y))
        return false;
    const double west = view.Left, east = ToGridX(view, view.Width);
    const double south = view.Bottom, north = ToGridY(view, 0);
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // For the west, east, south and north edge in turn, the point at parameter t is on the inner
    // side while t * p[i] <= q[i].
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - west, east - a.x, a.y - south, north - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is wholly inside or wholly outside it.
        // When a and b are the same point this holds for all four edges, which makes the function
        // a test for a single point too.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        // A negative p means the segment enters across this edge and raises t0; a positive one
        // means it leaves and lowers t1. From x = -10 to 30 in a box from 0 to 20, west gives t0 =
        // 10/40 = 0.25 and east t1 = 30/40 = 0.75, so the middle half is shown.
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equality passes, so a segment that only touches an edge or a corner counts as shown.
        if (t0 > t1)
            return false;
    }
    return true;
}

namespace {

// The lines are placed from the configured window and not from the view, so they stay at the same
// grid coordinates at every zoom. The painter clips what falls outside.
void DrawGrid(QPainter &painter, const PlotView &view, const TViewWindow &window) {
    painter.setPen(QPen(GridGrey, 1, Qt::SolidLine));
    const double south = GridCoordinate(window.YMin, 0);
    const double north = GridCoordinate(window.YMin, GridLines - 1);
    for (int r = 0; r < GridLines; ++r) {
        const double x = GridCoordinate(window.XMin, r);
        DrawLine(painter, view, {x, south}, {x, north});
    }
    const double west = GridCoordinate(window.XMin, 0);
    const double east = static_cast<double>(static_cast<Extended>(window.XMax) + GridReach);
    for (int r = 0; r < GridLines; ++r) {
        const double y = GridCoordinate(window.YMin, r);
        DrawLine(painter, view, {west, y}, {east, y});
    }
}

// A type 1 point relative to its origin, as a grid coordinate.
TPoint Type1Point(const TPoint &relative) {
    return {static_cast<double>(relative.x + Type1OriginX),
            static_cast<double>(relative.y + Type1OriginY)};
}

// Every feature draws over its own run of points in FeaturePoints, which follows the run
// of the feature before it.
} // namespace

// The entries of shown are indexed by feature type, leaving index 0 unused. They are only ever set
// to true here, so the caller must clear the array before the first call.
void DrawChartFeatures(QPainter &painter, const PlotView &view, const LayerLook &look,
                       std::array<bool, 6> *shown) {
    const auto note = [&](int type, bool visible) {
        if (shown != nullptr && visible)
            (*shown)[static_cast<std::size_t>(type)] = true;
    };
    // Once a type is known to be visible, its further segments need no clipping test.
    const auto noteSegment = [&](int type, const TPoint &a, const TPoint &b) {
        if (shown != nullptr && !(*shown)[static_cast<std::size_t>(type)])
            note(type, SegmentShown(view, a, b));
    };
    std::size_t first = 1;
    for (std::size_t f = 1; f <= State.FeatureCount; ++f) {
        const TFeature &feature = State.FeatureTable[f];
        if (first > MaxFeaturePoints)
            break;
        // The last index is inclusive: a first feature of 4 points covers 1 to 4 and the next one
        // starts at 5. The cap keeps a run within FeaturePoints when the counts add up to more
        // than it holds. A feature of no points gets last = first - 1, so its loops do not run.
        const std::size_t last =
            std::min<std::size_t>(first + feature.PointCount, MaxFeaturePoints + 1) - 1;
        switch (feature.TypeCode) {
        case 1:
            painter.setPen(QPen(Type1White, look.LineWidth, Qt::SolidLine));
            // Each step joins point i to point i + 1, so the loop stops before last; going further
            // would join this feature to the next one.
            for (std::size_t i = first; i < last; ++i) {
                // Type 1 points are stored relative to an origin and must be shifted before
                // drawing; the other types are used as stored.
                const TPoint a = Type1Point(State.FeaturePoints[i]);
                const TPoint b = Type1Point(State.FeaturePoints[i + 1]);
                DrawLine(painter, view, a, b);
                noteSegment(1, a, b);
            }
            break;
        case 2:
        case 5:
            painter.setPen(feature.TypeCode == 2 ? QPen(Type2Aqua, look.LineWidth, Qt::DotLine)
                                                 : QPen(Type5Brown, look.LineWidth, Qt::SolidLine));
            for (std::size_t i = first; i < last; ++i) {
                DrawLine(painter, view, State.FeaturePoints[i], State.FeaturePoints[i + 1]);
                noteSegment(feature.TypeCode, State.FeaturePoints[i], State.FeaturePoints[i + 1]);
            }
            break;
        case 3:
            painter.setPen(QPen(Type3Red, look.LineWidth, Qt::SolidLine));
            // DrawSquareMarker fills with the painter's current brush, so the brush must be set
            // before the loop.
            painter.setBrush(QBrush(Type3Red, Qt::SolidPattern));
            // Markers stand on single points, so here last itself is included.
            for (std::size_t i = first; i <= last; ++i) {
                const QPoint p = ToPixel(view, State.FeaturePoints[i]);
                DrawSquareMarker(painter, p.x(), p.y(), look.MarkerHalf);
                note(3, SegmentShown(view, State.FeaturePoints[i], State.FeaturePoints[i]));
            }
            break;
        case 4:
            painter.setPen(QPen(Type4Lime, look.LineWidth, Qt::SolidLine));
            painter.setBrush(QBrush(Type4Lime, Qt::SolidPattern));
            for (std::size_t i = first; i <= last; ++i) {
                const QPoint p = ToPixel(view, State.FeaturePoints[i]);
                DrawTriangleMarker(painter, p.x(), p.y(), look.MarkerHalf);
                note(4, SegmentShown(view, State.FeaturePoints[i], State.FeaturePoints[i]));
            }
            break;
        default:
            break;
        }
        // The advance is made for types that draw nothing as well; without it, every later feature
        // would read the wrong points.
        first += feature.PointCount;
    }
}

bool DrawAxisLines(QPainter &painter, const PlotView &view, const LayerLook &look) {
    painter.setPen(QPen(AxisSilver, look.LineWidth, Qt::SolidLine));
    painter.setBrush(QBrush(AxisSilver, Qt::SolidPattern));
    const std::size_t axes = std::min<std::size_t>(State.AxisCount, MaxAxisLines);
    bool shown = false;
    for (std::size_t k = 1; k <= axes; ++k) {
        const TAxisLine &line = State.AxisLines[k];
        DrawLine(painter, view, line.AxisStart, line.AxisStop);
        // Only the visibility test is left out once an axis has been seen; the drawing above it
        // runs for every axis.
        shown = shown || SegmentShown(view, line.AxisStart, line.AxisStop);
    }
    return shown;
}

// One open polyline through the placed hull contour of every drawn time step. A polyline
// whose pixels all lie beyond one edge of the client area, by more than the pen reaches,
// paints nothing and is not drawn. Its pixel box follows from its box in metres, since
// the pixel column grows with the easting and the row falls with the northing; so only
// the polylines that are drawn are transformed point by point.
bool DrawPassageContour(QPainter &painter, const PlotView &view, int interval, std::size_t passage,
                        const std::atomic<bool> *stop) {
    std::array<QPoint, MaxDensePoints> polyline;
    // The clamp also keeps the step at 1 or more; with a step of 0 the record loop would not end.
    const std::size_t step = static_cast<std::size_t>(std::clamp(interval, 1, 100));
    const std::size_t points = std::min<std::size_t>(State.HullCount, MaxDensePoints);
    const std::size_t i = passage;
    constexpr int reach = 2; // pixels a 1-pixel pen may paint beyond its points
    painter.setPen(QPen(PassageColour(i), 1, Qt::SolidLine));
    bool drawn = false;
    const std::size_t records = std::min<std::size_t>(State.RecordCount[i], MaxRecords);
    for (std::size_t r = 1, n = 0; r <= records; r += step, ++n) {
        // The flag is polled at the first time step and then at every 64th one visited, whatever
        // the interval. Relaxed order is enough, as no other data is read on the strength of the
        // flag. On a stop, the result covers the contours drawn so far.
        if (stop != nullptr && n % 64 == 0 && stop->load(std::memory_order_relaxed))
            return drawn;
        if (points > 0) {
            double west = State.PositionHistory[1][r][i].x, east = west;
            double south = State.PositionHistory[1][r][i].y, north = south;
            bool finite = true;
            for (std::size_t k = 1; k <= points; ++k) {
                const TPoint &p = State.PositionHistory[k][r][i];
                // std::min and std::max pass over a later NaN, so the box would not tell of it. A
                // contour with such a point is therefore not skipped by the box test.
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
                west = std::min(west, p.x);
                east = std::max(east, p.x);
                south = std::min(south, p.y);
                north = std::max(north, p.y);
            }
            // The southernmost point has the lowest pixel row on the screen: if even that row is
            // above the top edge, the whole contour is. The northernmost point serves the bottom
            // edge in the same way.
            if (finite &&
                (ToPixelX(view, east) < -reach || ToPixelX(view, west) > view.Width + reach ||
                 ToPixelY(view, south) < -reach || ToPixelY(view, north) > view.Height + reach))
                continue;
        }
        // The history counts hull points from 1, the polyline array from 0.
        for (std::size_t k = 1; k <= points; ++k)
            polyline[k - 1] = ToPixel(view, State.PositionHistory[k][r][i]);
        painter.drawPolyline(polyline.data(), static_cast<int>(points));
        // True means that a polyline was handed to the painter. One that passes outside a corner
        // of the frame survives the box test and counts as drawn too.
        drawn = drawn || points > 0;
    }
    return drawn;
}

// The vector gets one entry more than there are passages, so that a passage number is its own
// index; entry 0 stays false.
void DrawPassageContours(QPainter &painter, const PlotView &view, int interval,
                         std::vector<bool> *drawn) {
    const std::size_t passages = std::min<std::size_t>(State.TrialCount, MaxPassages);
    if (drawn != nullptr)
        drawn->assign(passages + 1, false);
    for (std::size_t i = 1; i <= passages; ++i) {
        const bool any = DrawPassageContour(painter, view, interval, i);
        if (drawn != nullptr)
            (*drawn)[i] = any;
    }
}

// Counts the work before any contour is skipped as out of view, so it is an upper bound on the
// points transformed for drawing.
std::size_t ContourPointsToDraw(int interval) {
    const std::size_t step = static_cast<std::size_t>(std::clamp(interval, 1, 100));
    const std::size_t passages = std::min<std::size_t>(State.TrialCount, MaxPassages);
    const std::size_t points = std::min<std::size_t>(State.HullCount, MaxDensePoints);
    std::size_t total = 0;
    for (std::size_t i = 1; i <= passages; ++i) {
        const std::size_t records = std::min<std::size_t>(State.RecordCount[i], MaxRecords);
        // The division rounds up, as the first record is drawn too: 10 records at an interval of 3
        // give records 1, 4, 7 and 10, and (10 + 2) / 3 = 4.
        total += (records + step - 1) / step * points;
    }
    return total;
}

namespace {

void DrawBoundaryLine(QPainter &painter, const PlotView &view,
                      const Table<TPoint, MaxBoundaryRows> &line, std::size_t rows) {
    // With no row or a single row there is no segment and nothing is drawn.
    for (std::size_t k = 1; k < rows; ++k)
        DrawLine(painter, view, line[k], line[k + 1]);
}

} // namespace

void DrawBoundaryLines(QPainter &painter, const PlotView &view) {
    QPen pen(BoundaryRed, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(QBrush(BoundaryRed, Qt::SolidPattern));
    // One row count serves both lines, so row k must be filled in each of them.
    const std::size_t rows = std::min<std::size_t>(State.BoundaryRowCount, MaxBoundaryRows);
    DrawBoundaryLine(painter, view, State.BoundaryLine1, rows);
    DrawBoundaryLine(painter, view, State.BoundaryLine2, rows);
}

namespace {

// The tolerance bounds: per axis the first and the second points of consecutive stations
// that have bounds, joined in green dashes; a station without bounds breaks the lines.
void DrawToleranceLines(QPainter &painter, const PlotView &view, const ToleranceLines &lines) {
    painter.setPen(QPen(ToleranceGreen, 2, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    // Each axis has its own list and the pairs are joined within it, so no line runs from one axis
    // to the next.
    for (const std::vector<TolerancePair> &pairs : lines.Axes)
        for (std::size_t k = 1; k < pairs.size(); ++k)
            if (pairs[k - 1].Valid && pairs[k].Valid) {
                DrawLine(painter, view, pairs[k - 1].First, pairs[k].First);
                DrawLine(painter, view, pairs[k - 1].Second, pairs[k].Second);
            }
}

// Each overlay's lines in its colour, and a legend in the lower right corner above the grid
// label: the run's own boundaries first, then every overlay by its name.
void DrawOverlays(QPainter &painter, const PlotView &view, const PlotSettings &settings) {
    // The pointer is used unchecked; DrawPlot calls this only when overlays are set.
    const std::vector<BoundaryOverlay> &overlays = *settings.Overlays;
    for (const BoundaryOverlay &overlay : overlays) {
        painter.setPen(QPen(overlay.Colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const std::vector<TPoint> &line : overlay.Lines)
            for (std::size_t k = 1; k < line.size(); ++k)
                DrawLine(painter, view, line[k - 1], line[k]);
    }
    // An empty list gets no legend, not even the entry of the run itself.
    if (overlays.empty())
        return;
    painter.setFont(FormFont());
    const QFontMetrics metrics(painter.font());
    const QString own = QStringLiteral("this run");
    int width = metrics.horizontalAdvance(own);
    for (const BoundaryOverlay &overlay : overlays)
        width = std::max(width, metrics.horizontalAdvance(overlay.Name));
    const int line = metrics.height() + 2;
    // The 34 pixels hold 5 before the sample line, 20 for the line, 5 up to the text, 2 of slack
    // for the text and 2 at the right edge.
    const int boxWidth = width + 34;
    // There is one row more than there are overlays, for the run itself: with two overlays and
    // rows of 15 pixels the box is 3 * 15 + 6 = 51 high.
    const int boxHeight = line * static_cast<int>(overlays.size() + 1) + 6;
    const QRect box(settings.Width - boxWidth - 6, GridLabelPlace.Top - boxHeight - 4, boxWidth,
                    boxHeight);
    painter.fillRect(box, FormBlue);
    painter.setPen(LabelGrey);
    // A one-pixel outline drawn by drawRect reaches one pixel beyond the rectangle's width and
    // height; the adjustment keeps it on the filled box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    // Row 0 is the run itself and row i belongs to overlays[i - 1], hence the loop up to and
    // including the size.
    for (std::size_t i = 0; i <= overlays.size(); ++i) {
        const int y = box.top() + 3 + line * static_cast<int>(i) + line / 2;
        painter.setPen(QPen(i == 0 ? BoundaryRed : overlays[i - 1].Colour, 2));
        painter.drawLine(box.left() + 5, y, box.left() + 25, y);
        painter.setPen(LabelWhite);
        painter.drawText(QRect(box.left() + 30, y - line / 2, width + 2, line),
                         Qt::AlignLeft | Qt::AlignVCenter, i == 0 ? own : overlays[i - 1].Name);
    }
}

// A label as the window shows it: grey text on the blue of the form, growing to the right
// when its text is wider than its place.
void DrawLabel(QPainter &painter, const LabelPlace &place, const QString &text) {
    // The width is measured in the painter's current font, so the caller must set the font first,
    // as DrawLabels does.
    const QFontMetrics metrics(painter.font());
    const int width = std::max(place.Width, metrics.horizontalAdvance(text));
    const QRect rect(place.Left, place.Top, width, place.Height);
    painter.fillRect(rect, FormBlue);
    painter.setPen(LabelGrey);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
}

void DrawLabels(QPainter &painter, const PlotView &view, const PlotSettings &settings) {
    painter.setFont(FormFont());
    // The differences from the designed client size keep the labels at their edges. On a picture
    // 200 pixels wider and 100 higher, the grid label moves by both amounts, while the two edge
    // labels move down by 100 and keep their distance from the left. A smaller picture gives
    // negative shifts.
    const int right = settings.Width - PlotterClientWidth;
    const int down = settings.Height - PlotterClientHeight;
    DrawLabel(painter, MovedPlace(GridLabelPlace, right, down), QString::fromLatin1(GridLabelText));
    DrawLabel(painter, MovedPlace(EdgeLabelXPlace, 0, down),
              QString::fromStdString(EdgeLabelX(view)));
    DrawLabel(painter, MovedPlace(EdgeLabelYPlace, 0, down),
              QString::fromStdString(EdgeLabelY(view)));
}

void DrawNoWidthNote(QPainter &painter, const PlotSettings &settings) {
    painter.setFont(FormFont());
    painter.setPen(LabelWhite);
    painter.drawText(QRect(0, 0, settings.Width, settings.Height), Qt::AlignCenter,
                     QString::fromLatin1(NoWidthNote));
}

} // namespace

QColor PassageColour(std::size_t passage) {
    // Passages 1 to 4 have colours of their own; the fifth and all later ones share the last.
    static const std::array<QColor, 5> colours{QColor(255, 255, 0), QColor(255, 170, 0),
                                               QColor(170, 255, 85), QColor(255, 42, 212),
                                               QColor(255, 112, 0)};
    // Clamping before the subtraction keeps passage 0 from wrapping round to a huge index; it gets
    // the first colour, and passage 7 gets the fifth.
    return colours[std::clamp<std::size_t>(passage, 1, colours.size()) - 1];
}

void DrawSquareMarker(QPainter &painter, int px, int py, int half) {
    // The square is 2 * half pixels wide and reaches one pixel less to the right and downwards:
    // with half = 4 at px = 100 it covers columns 96 to 103. It has no outline, so the pen plays
    // no part.
    painter.fillRect(QRect(px - half, py - half, 2 * half, 2 * half), painter.brush());
}

void DrawTriangleMarker(QPainter &painter, int px, int py, int half) {
    // Rows grow downwards, so py - half is the apex and the triangle points up.
    const std::array<QPoint, 3> corners{QPoint(px - half, py + half), QPoint(px, py - half),
                                        QPoint(px + half, py + half)};
    // The outline edge by edge, so that every corner pixel is drawn: a polygon's outline
    // leaves out the last pixel of some edges.
    const QPen pen = painter.pen();
    // The inside is filled without a pen, then the saved pen is put back for the edges; this also
    // leaves the painter's pen as the caller set it.
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(corners.data(), static_cast<int>(corners.size()));
    painter.setPen(pen);
    // The remainder leads from the third corner back to the first, which closes the outline.
    for (std::size_t i = 0; i < corners.size(); ++i)
        painter.drawLine(corners[i], corners[(i + 1) % corners.size()]);
}

// The view is returned so that the caller can convert between pixels and metres just as the
// picture does; its Usable must be checked first, since a view that cannot be used is returned as
// well.
PlotView DrawPlot(QPainter &painter, const PlotSettings &settings) {
    // The save is paired with the restore at the end, so the pens, brushes, font and render hint
    // set by the layers do not reach the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The background is filled before the view is checked, so the note for an unusable view also
    // stands on a clean blue ground.
    painter.fillRect(QRect(0, 0, settings.Width, settings.Height),
                     QBrush(FormBlue, Qt::SolidPattern));

    const TViewWindow &window = State.ViewWindow;
    const PlotView view =
        settings.Canvas ? MakeCanvasView(window, settings.Zoom, settings.Width, settings.Height)
                        : MakePlotView(window, settings.Zoom, settings.Width, settings.Height);
    if (view.Usable) {
        DrawGrid(painter, view, window);
        DrawChartFeatures(painter, view);
        DrawAxisLines(painter, view);
        // A function given by the caller takes the place of the contour drawing at the same level
        // of the stack; Interval then has no effect here. The boundaries below can be replaced in
        // the same way.
        if (settings.Contours != nullptr)
            (*settings.Contours)(painter, view);
        else
            DrawPassageContours(painter, view, settings.Interval);
        if (settings.Swept != nullptr)
            DrawSweptAreas(painter, view, *settings.Swept);
        if (settings.Boundaries != nullptr)
            (*settings.Boundaries)(painter, view);
        else
            DrawBoundaryLines(painter, view);
        if (settings.Tolerance != nullptr)
            DrawToleranceLines(painter, view, *settings.Tolerance);
        if (settings.Overlays != nullptr)
            DrawOverlays(painter, view, settings);
        if (settings.Approaches != nullptr)
            DrawClosestApproaches(painter, view, *settings.Approaches);
    } else {
        DrawNoWidthNote(painter, settings);
    }
    // The labels come last, over all layers, and are drawn for an unusable view too.
    if (settings.DrawLabels)
        DrawLabels(painter, view, settings);
    painter.restore();
    return view;
}

} // namespace navorel
