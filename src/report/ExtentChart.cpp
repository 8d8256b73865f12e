/*
 * Draws a chart in two passes over the same values. DrawExtentChart turns the table of lines into
 * series whose values are callbacks into the station summaries; DrawStationChart knows nothing of
 * summaries and asks those callbacks by station index, first to find the value range and again to
 * draw the curves. The scales, grid and labels are fixed between the passes, so a callback must
 * answer the same both times. Margins and text boxes are multiples of the text height of the
 * painter's current font, which the caller therefore sets beforehand.
 */
#include "report/ExtentChart.h"

#include "io/NumberWriter.h"
#include "state/ExtraOptions.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cmath>

namespace navorel {

namespace {

// One line of the chart: its value at a station, when the station has one.
using Value = bool (*)(const StationSummary &, double &);

// A row of the table below: up to two curves that share one label and one pen.
struct Series {
    const char *Label;
    ChartPen Pen;
    Value Upper;
    Value Lower; // none for the edge
};

// Like the accessors after it, this writes v even when it returns false, so the caller must test
// the result before using v.
bool OuterMax(const StationSummary &s, double &v) {
    v = static_cast<double>(s.MaxOfMax);
    return s.Passages >= 1;
}
bool OuterMin(const StationSummary &s, double &v) {
    v = static_cast<double>(s.MinOfMin);
    return s.Passages >= 1;
}
bool MeanMax(const StationSummary &s, double &v) {
    v = static_cast<double>(s.MeanMax);
    return s.Passages >= 1;
}
bool MeanMin(const StationSummary &s, double &v) {
    v = static_cast<double>(s.MeanMin);
    return s.Passages >= 1;
}
// A spread takes two passages; a station with one leaves a gap in these curves. A mean of 10 with
// a deviation of 1.5 gives 13.
bool TwoSdMax(const StationSummary &s, double &v) {
    v = static_cast<double>(s.MeanMax + 2 * s.SdMax);
    return s.Passages >= 2;
}
bool TwoSdMin(const StationSummary &s, double &v) {
    v = static_cast<double>(s.MeanMin - 2 * s.SdMin);
    return s.Passages >= 2;
}
// Two passages are not enough here: without a positive factor the station has no bound, and the
// curve breaks there.
bool ToleranceMax(const StationSummary &s, double &v) {
    v = static_cast<double>(s.ToleranceUpper);
    return s.Passages >= 2 && s.Factor > 0;
}
bool ToleranceMin(const StationSummary &s, double &v) {
    v = static_cast<double>(s.ToleranceLower);
    return s.Passages >= 2 && s.Factor > 0;
}
bool Edge(const StationSummary &s, double &v) {
    v = static_cast<double>(s.EdgeDistance);
    return s.HasEdge;
}

// The row order is both the legend's order and the drawing order, so a later line covers an
// earlier one where they cross.
const Series Lines[] = {
    {"outermost extents", OutermostPen, OuterMax, OuterMin},
    {"mean", MeanPen, MeanMax, MeanMin},
    {"mean \u00b1 2 sd", SpreadPen, TwoSdMax, TwoSdMin},
    {"tolerance bounds", TolerancePen, ToleranceMax, ToleranceMin},
    {"fairway edge", EdgePen, Edge, nullptr},
};

// A step of 1, 2 or 5 times a power of ten that divides span into about `parts` intervals.
double NiceStep(double span, int parts) {
    // Written as a negation so that NaN is caught too; log10 below needs a positive number.
    if (!(span > 0))
        return 1;
    const double raw = span / parts;
    // The power of ten at or below raw. A span of 1.1 in 8 parts gives raw 0.1375 and power 0.1;
    // 0.1 is too small, so the step is 0.2.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= raw)
            return m * power;
    // Reached when raw is above 5 times the power: 7 goes up to 10.
    return 10 * power;
}

QString Number(double v, int decimals) { return QString::fromStdString(FormatFixed(v, decimals)); }

// Enough decimals to tell neighbouring ticks apart: 0.2 gives 1, 0.05 gives 2, and steps from 1 up
// are labelled as whole numbers.
int DecimalsOf(double step) {
    return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
}

} // namespace

void DrawStationChart(QPainter &painter, const QRectF &area, std::size_t stations,
                      double discretization, double lineWidth,
                      const std::vector<ChartSeries> &lines, const QString &caption) {
    painter.save();
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double textHeight = metrics.height();

    // The value range over every line, with the axis line itself in it.
    double low = 0, high = 0;
    for (std::size_t i = 0; i < stations; ++i)
        for (const ChartSeries &series : lines)
            for (const ChartValue &value : series.Values) {
                double v = 0;
                if (value(i, v) && std::isfinite(v)) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
            }
    // Widens a flat range, which Y would otherwise divide by: with all values 0 it becomes -0.5 to
    // 0.5, and the margins below make it -0.55 to 0.55.
    if (high - low < 1) {
        high += 0.5;
        low -= 0.5;
    }
    // Taken before either limit moves, so that both margins are the same.
    const double ySpan = high - low;
    high += 0.05 * ySpan;
    low -= 0.05 * ySpan;
    // The minimum of 1 m keeps X from dividing by zero when there are no stations.
    const double along = std::max(1.0, static_cast<double>(stations) * discretization);

    // Room for the tick labels on the left and below, and for the legend at the bottom.
    const double left = metrics.horizontalAdvance(QStringLiteral("-00000.0")) + textHeight;
    const double legendHeight = 1.6 * textHeight;
    // The plot ends 3.7 text heights above the area's bottom, which leaves room for the tick
    // labels, the caption and the legend's 1.6.
    const QRectF plot(area.left() + left, area.top() + 0.5 * textHeight,
                      area.width() - left - 0.5 * textHeight,
                      area.height() - 2.6 * textHeight - legendHeight);
    const auto X = [&](double metres) { return plot.left() + metres / along * plot.width(); };
    // Device coordinates grow downwards, so larger offsets are subtracted from the bottom.
    const auto Y = [&](double offset) {
        return plot.bottom() - (offset - low) / (high - low) * plot.height();
    };

    // Grid and ticks.
    QPen gridPen(QColor(210, 210, 210), lineWidth * 0.6);
    QPen textPen(QColor(0, 0, 0));
    const double yStep = NiceStep(high - low, 8);
    const int yDecimals = DecimalsOf(yStep);
    // Starts at the first multiple of the step inside the range, not at low itself: from -0.55
    // with step 0.2 the first line is at -0.4.
    for (double v = std::ceil(low / yStep) * yStep; v <= high; v += yStep) {
        painter.setPen(gridPen);
        painter.drawLine(QPointF(plot.left(), Y(v)), QPointF(plot.right(), Y(v)));
        painter.setPen(textPen);
        painter.drawText(
            QRectF(area.left(), Y(v) - textHeight / 2, left - 0.4 * textHeight, textHeight),
            Qt::AlignRight | Qt::AlignVCenter, Number(v, yDecimals));
    }
    const double xStep = NiceStep(along, 10);
    const int xDecimals = DecimalsOf(xStep);
    // The small allowance keeps the tick at the far end when repeated additions overshoot it by a
    // rounding error.
    for (double m = 0; m <= along + 1e-9; m += xStep) {
        painter.setPen(gridPen);
        painter.drawLine(QPointF(X(m), plot.top()), QPointF(X(m), plot.bottom()));
        painter.setPen(textPen);
        painter.drawText(QRectF(X(m) - 3 * textHeight, plot.bottom() + 0.2 * textHeight,
                                6 * textHeight, textHeight),
                         Qt::AlignHCenter | Qt::AlignTop, Number(m, xDecimals));
    }
    painter.drawText(
        QRectF(plot.left(), plot.bottom() + 1.2 * textHeight, plot.width(), textHeight),
        Qt::AlignHCenter | Qt::AlignTop, caption);
    painter.setPen(QPen(QColor(120, 120, 120), lineWidth));
    painter.drawLine(QPointF(plot.left(), Y(0)), QPointF(plot.right(), Y(0)));
    painter.setPen(QPen(QColor(0, 0, 0), lineWidth));
    // Without this, a brush set by the caller would fill the frame over the grid, and later the
    // curves' paths.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // The lines, broken where a station has no value; a lone value is a dot.
    painter.setClipRect(plot);
    for (const ChartSeries &series : lines) {
        QPen pen(series.Pen.Colour, lineWidth * series.Pen.Width, series.Pen.Style);
        // With a round cap, a lone value shows as a round dot.
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        for (const ChartValue &value : series.Values) {
            QPainterPath path;
            int run = 0; // values in the stretch of stations being drawn
            QPointF last;
            // A path drops a line to the point where it already is, so a stretch of one
            // value would leave no mark: it is drawn as a point of the pen's width.
            const auto endRun = [&] {
                if (run == 1)
                    painter.drawPoint(last);
                run = 0;
            };
            for (std::size_t i = 0; i < stations; ++i) {
                double v = 0;
                // The same test as in the range pass, so a point that is drawn has also been
                // counted in the scale.
                if (!value(i, v) || !std::isfinite(v)) {
                    endRun();
                    continue;
                }
                // Index 0 is one spacing from the start: at 50 m spacing the first station lies at
                // 50, and the last one on the plot's right border.
                last = QPointF(X(static_cast<double>(i + 1) * discretization), Y(v));
                if (run == 0)
                    path.moveTo(last);
                else
                    path.lineTo(last);
                ++run;
            }
            endRun();
            // One path holds all stretches of the curve; moveTo keeps the gaps between them open.
            painter.drawPath(path);
        }
    }
    // The legend lies below the plot and would be clipped away.
    painter.setClipping(false);

    // The legend, one entry after the other along the bottom.
    double x = plot.left();
    const double y = area.bottom() - legendHeight / 2;
    for (const ChartSeries &series : lines) {
        painter.setPen(
            QPen(series.Pen.Colour, lineWidth * series.Pen.Width * 1.5, series.Pen.Style));
        painter.drawLine(QPointF(x, y), QPointF(x + 2.5 * textHeight, y));
        x += 3 * textHeight;
        painter.setPen(textPen);
        const double w = metrics.horizontalAdvance(series.Label);
        painter.drawText(QRectF(x, y - textHeight / 2, w + textHeight, textHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, series.Label);
        x += w + 1.5 * textHeight;
    }
    painter.restore();
}

// The callbacks refer to the caller's summaries without copying them, which holds because the
// chart is drawn before this returns.
void DrawExtentChart(QPainter &painter, const QRectF &area,
                     const std::vector<StationSummary> &summaries, double discretization,
                     double lineWidth) {
    std::vector<ChartSeries> lines;
    for (const Series &series : Lines) {
        ChartSeries line{QString::fromUtf8(series.Label), series.Pen, {}};
        // The row is recognised by its accessor, not its label, so another accessor in that row
        // would lose this suffix. A coverage of 0.95 is shown as 95.0.
        if (series.Upper == ToleranceMax)
            line.Label += QStringLiteral(" (coverage %1 %, confidence %2 %)")
                              .arg(Number(100 * ExtraOptions.Coverage, 1))
                              .arg(Number(100 * ExtraOptions.Confidence, 1));
        // The edge has no lower accessor and gets a single curve.
        for (const Value value : {series.Upper, series.Lower})
            if (value != nullptr)
                line.Values.push_back([&summaries, value](std::size_t i, double &v) {
                    return value(summaries[i], v);
                });
        lines.push_back(std::move(line));
    }
    DrawStationChart(painter, area, summaries.size(), discretization, lineWidth, lines,
                     QStringLiteral("distance along the axis [m]; offsets [m], positive on the "
                                    "side with the larger northing"));
}

} // namespace navorel
