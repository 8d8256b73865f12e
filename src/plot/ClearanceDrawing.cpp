#include "plot/ClearanceDrawing.h"

#include "io/NumberWriter.h"
#include "plot/FormStyle.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QString>

namespace navorel {

namespace {

// No chart feature, passage or boundary is drawn in this colour.
const QColor ApproachMagenta{255, 0, 255};

} // namespace

void DrawClosestApproaches(QPainter &painter, const PlotView &view,
                           const std::vector<ClosestApproachLine> &lines) {
    painter.setFont(FormFont());
    const QFontMetrics metrics(painter.font());
    for (const ClosestApproachLine &line : lines) {
        const QPoint feature(ToPixelX(view, line.FeaturePoint.x),
                             ToPixelY(view, line.FeaturePoint.y));
        const QPoint hull(ToPixelX(view, line.HullPoint.x), ToPixelY(view, line.HullPoint.y));
        painter.setPen(QPen(ApproachMagenta, 1, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        if (line.Distance > 0)
            painter.drawLine(feature, hull);
        else
            painter.drawEllipse(feature, 5, 5);
        // The distance to the right of the line's middle, clear of the line itself.
        const QString text = QString::fromStdString(FormatFixed(line.Distance, 1) + " m");
        const QPoint middle = (feature + hull) / 2;
        painter.drawText(middle.x() + 6, middle.y() + metrics.ascent() / 2, text);
    }
}

} // namespace navorel
