#pragma once
// The chart of one axis's extents along its stations, drawn with QPainter into any
// rectangle (a report page): distance along the axis across, lateral offset up (positive on
// the side with the larger northing), with the outermost extents, the means, the means
// widened by two standard deviations, the tolerance bounds and the fairway edge.

#include "stats/StationSummary.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace navorel {

// How a chart draws one kind of value.
struct ChartPen {
    QColor Colour;
    Qt::PenStyle Style;
    double Width; // in multiples of the thinnest line
};

// The pens of the charts' kinds of value, the same on every chart of the report (extents
// and swept widths alike), so that a colour means one thing throughout.
inline const ChartPen OutermostPen{QColor(220, 0, 0), Qt::SolidLine, 1.5};
inline const ChartPen MeanPen{QColor(0, 0, 0), Qt::SolidLine, 1};
inline const ChartPen SpreadPen{QColor(0, 70, 220), Qt::DashLine, 1};
inline const ChartPen TolerancePen{QColor(0, 150, 0), Qt::SolidLine, 2};
inline const ChartPen EdgePen{QColor(0, 170, 200), Qt::DashDotLine, 1.5};

// A line of a chart along an axis's stations: its values (one or more curves, such as the
// upper and the lower extent) at station i + 1, when the station has one.
using ChartValue = std::function<bool(std::size_t i, double &value)>;
struct ChartSeries {
    QString Label;
    ChartPen Pen;
    std::vector<ChartValue> Values;
};

// A chart of values along the stations of an axis with the given station spacing: the
// distance along the axis across, the values up (with 0 always in range and drawn), a grid
// with its labels, the caption below and a legend of the lines at the bottom.
void DrawStationChart(QPainter &painter, const QRectF &area, std::size_t stations,
                      double discretization, double lineWidth,
                      const std::vector<ChartSeries> &lines, const QString &caption);

// summaries[i] is station i + 1 of an axis with the given station spacing (metres).
// lineWidth is the width of the thinnest line in device units.
void DrawExtentChart(QPainter &painter, const QRectF &area,
                     const std::vector<StationSummary> &summaries, double discretization,
                     double lineWidth);

} // namespace navorel
