#pragma once
// The chart of one axis's extents along its stations, drawn with QPainter into any
// rectangle (a report page): distance along the axis across, lateral offset up (positive on
// the side with the larger northing), with the outermost extents, the means, the means
// widened by two standard deviations, the tolerance bounds and the fairway edge.

#include "stats/StationSummary.h"

#include <QRectF>

#include <vector>

class QPainter;

namespace navorel {

// summaries[i] is station i + 1 of an axis with the given station spacing (metres).
// lineWidth is the width of the thinnest line in device units.
void DrawExtentChart(QPainter &painter, const QRectF &area,
                     const std::vector<StationSummary> &summaries, double discretization,
                     double lineWidth);

} // namespace navorel
