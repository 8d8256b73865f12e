/*
 * Converts each swept area into a single pixel path and paints the overall one twice, as the veil
 * at the start and as the white outline at the end, so that this outline lies over the dashed ones
 * of the passages.
 */
#include "plot/SweptAreaDrawing.h"

#include "plot/PlotDrawing.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>

namespace navorel {

namespace {

// An alpha of 64 out of 255 lets about three quarters of the picture beneath show through.
const QColor VeilWhite{255, 255, 255, 64};
const QColor OutlineWhite{255, 255, 255};

// Every ring of the area as a closed subpath; the odd-even rule leaves the holes open.
QPainterPath PathOf(const PlotView &view, const SweptArea &area) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const auto addRing = [&](const GisRing &ring) {
        // A triangle that repeats its first point has four points. Shorter rings are left out, the
        // empty one included, so ring[0] below exists.
        if (ring.size() < 4)
            return;
        path.moveTo(ToPixelX(view, ring[0].x), ToPixelY(view, ring[0].y));
        for (std::size_t i = 1; i < ring.size(); ++i)
            path.lineTo(ToPixelX(view, ring[i].x), ToPixelY(view, ring[i].y));
        path.closeSubpath();
    };
    for (const GisPolygon &polygon : area.Polygons) {
        addRing(polygon.Exterior);
        for (const GisRing &hole : polygon.Holes)
            addRing(hole);
    }
    return path;
}

} // namespace

void DrawSweptAreas(QPainter &painter, const PlotView &view, const SweptAreas &areas) {
    if (!view.Usable)
        return;
    painter.save();
    const QPainterPath all = PathOf(view, areas.Overall);
    painter.fillPath(all, QBrush(VeilWhite));
    for (std::size_t p = 0; p < areas.Passages.size(); ++p) {
        // Passages are stored from index 0, while the colour is asked for by a number starting at
        // 1.
        const QColor colour = PassageColour(p + 1);
        painter.strokePath(PathOf(view, areas.Passages[p]), QPen(colour, 1, Qt::DashLine));
    }
    painter.strokePath(all, QPen(OutlineWhite, 1, Qt::SolidLine));
    painter.restore();
}

} // namespace navorel
