/*
 * Draws the result sets in two forms: a plan of the outermost boundaries, and a PDF report with
 * that plan, a page per axis and the manifests. FitView works out one GridView for the plan, and
 * grid, veil, axes and boundary lines all place their points through it. ForEachReachedRun cuts
 * the boundaries into runs of stations for both the plan and the width chart. The first set is the
 * baseline, and a set's place in the vector picks its colour. The sets must have passed
 * CheckComparable, because the report indexes each one with the baseline's axis and station
 * numbers.
 */
#include "comparison/ComparisonOutput.h"

#include "compare/Comparison.h"
#include "io/NumberWriter.h"
#include "plot/PlotFile.h"
#include "plot/ScenarioPalette.h"
#include "plot/WholeFileDevice.h"
#include "report/ReportPages.h"

#include <QDateTime>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace navorel {

namespace {

// The picture's size in pixels (points in SVG and PDF).
constexpr int PictureWidth = 1200;
constexpr int PictureHeight = 800;

// fromStdString takes the bytes as UTF-8, the form in which main passes the sets' names.
QString Text(const std::string &s) { return QString::fromStdString(s); }
QString Fixed(double v, int decimals) { return Text(FormatFixed(v, decimals)); }

// Extents and Points are both indexed by the kind's value, so this one index serves for either
// array.
constexpr std::size_t Outer = static_cast<std::size_t>(BoundaryKind::Outermost);

// Runs of consecutive stations that passages reached: a boundary is drawn along each.
template <typename Each> void ForEachReachedRun(const TComparedAxis &axis, Each each) {
    // Calls each(first, last) with zero-based indices, last being one past the run. With stations
    // unreached, reached, reached, unreached, reached, the calls are each(1, 3) and each(4, 5).
    // Nothing is called when no station was reached.
    std::size_t k = 0;
    const std::size_t n = axis.Stations.size();
    while (k < n) {
        while (k < n && !axis.Stations[k].Reached)
            ++k;
        const std::size_t first = k;
        while (k < n && axis.Stations[k].Reached)
            ++k;
        // When the axis ends in unreached stations, the first inner loop runs to n and the run is
        // empty. The test keeps that empty run from the caller.
        if (k > first)
            each(first, k);
    }
}

// Grid coordinates onto the picture: one scale for both axes, north up.
struct GridView {
    // The grid point (minX, minY) lands on the picture point (left, bottom), and scale is picture
    // units per metre. The northing is subtracted from bottom because y grows downwards in Qt.
    // With minX 500, scale 0.5 and left 10, an easting of 700 lands at 10 + 200 * 0.5 = 110.
    double minX = 0, minY = 0, scale = 1, left = 0, bottom = 0;
    QPointF operator()(double x, double y) const {
        return {left + (x - minX) * scale, bottom - (y - minY) * scale};
    }
};

// Finds the box round all axes and reached outermost points of all sets, not only the baseline's,
// so a scenario that reaches further out still fits. The smaller of the two possible scales is
// taken, and the space left over in the other direction is split evenly. For a box of 2000 by 1000
// m in an area of 1200 by 800, the margin is 81 m, the scale 1200 / 2162 = 0.555, and about 77
// units stay free above and below.
GridView FitView(const QRectF &area, const std::vector<TResultSet> &sets) {
    // The limits start inside out, so the first point taken sets all four of them.
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    const auto take = [&](double x, double y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (const TResultSet &set : sets)
        for (const TComparedAxis &axis : set.Axes) {
            take(axis.StartX, axis.StartY);
            take(axis.StopX, axis.StopY);
            for (const TComparedStation &s : axis.Stations)
                if (s.Reached) {
                    // The points of an unreached station are no real extents, and taking them
                    // could stretch the box to places where nothing is drawn.
                    const auto &p = s.Points[Outer];
                    take(p[0], p[1]);
                    take(p[2], p[3]);
                }
        }
    // The limits are still inside out only if no point was taken, that is, if no set has an axis.
    // A unit box then stands in for them.
    if (x0 > x1) {
        x0 = y0 = 0;
        x1 = y1 = 1;
    }
    // The extra metre keeps the width and height of the box above zero, even when all points
    // coincide, so the divisions for the scale hold.
    const double margin = 0.04 * std::max(x1 - x0, y1 - y0) + 1;
    x0 -= margin;
    x1 += margin;
    y0 -= margin;
    y1 += margin;
    GridView view;
    view.scale = std::min(area.width() / (x1 - x0), area.height() / (y1 - y0));
    view.minX = x0;
    view.minY = y0;
    view.left = area.left() + (area.width() - (x1 - x0) * view.scale) / 2;
    view.bottom = area.bottom() - (area.height() - (y1 - y0) * view.scale) / 2;
    return view;
}

// A grid spacing of 1, 2 or 5 times a power of ten with at most about 12 lines across.
double GridStep(double metresAcross) {
    // For 3000 m the rough step is 250 and the power 100. As 100 and 200 are too small, the step
    // is 500, which gives about 6 lines. For 1000 m the rough step is 83.3, even 5 * 10 falls
    // short, and the last return gives 100. The lower limit of 1e-3 keeps the logarithm away from
    // zero.
    const double rough = metresAcross / 12;
    const double power = std::pow(10.0, std::floor(std::log10(std::max(rough, 1e-3))));
    for (const double f : {1.0, 2.0, 5.0})
        if (f * power >= rough)
            return f * power;
    return 10 * power;
}

// The step is chosen from the width alone and used both ways, so the grid's cells are square.
// Lines start at the first multiple of the step at or above the box's lower limits, which makes
// the labels round coordinates.
void DrawGrid(QPainter &painter, const QRectF &area, const GridView &view) {
    const double wide = area.width() / view.scale;
    const double step = GridStep(wide);
    const double xFrom = std::ceil(view.minX / step) * step;
    const double yFrom = std::ceil(view.minY / step) * step;
    const double xTo = view.minX + area.width() / view.scale;
    const double yTo = view.minY + area.height() / view.scale;
    painter.setPen(QPen(QColor(215, 215, 215), 0));
    painter.setFont(SansFont(7));
    for (double x = xFrom; x <= xTo; x += step) {
        const QPointF p = view(x, view.minY);
        // The loop covers a full area width from minX. Where the box is centred with space at its
        // left, minX lies inside the area and the last lines would fall beyond the right edge.
        if (p.x() < area.left() || p.x() > area.right())
            continue;
        painter.setPen(QPen(QColor(215, 215, 215), 0));
        painter.drawLine(QPointF(p.x(), area.top()), QPointF(p.x(), area.bottom()));
        painter.setPen(QColor(110, 110, 110));
        painter.drawText(QPointF(p.x() + 2, area.bottom() - 3), Fixed(x, 0));
    }
    for (double y = yFrom; y <= yTo; y += step) {
        const QPointF p = view(view.minX, y);
        if (p.y() < area.top() || p.y() > area.bottom())
            continue;
        painter.setPen(QPen(QColor(215, 215, 215), 0));
        painter.drawLine(QPointF(area.left(), p.y()), QPointF(area.right(), p.y()));
        painter.setPen(QColor(110, 110, 110));
        painter.drawText(QPointF(area.right() - 70, p.y() - 2), Fixed(y, 0));
    }
}

// Everything is measured in units of line, which follows the font on the device being painted, so
// the legend keeps its proportions on screen pixels and on a printed page. The heading's baseline
// is one line below the top of the box, and entry i stands at line i + 2.
void DrawLegend(QPainter &painter, const QRectF &area, const std::vector<TResultSet> &sets) {
    painter.setFont(SansFont(9));
    // The device is passed so that the text is measured at its resolution, not at the screen's.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double line = metrics.height() * 1.3;
    // The box is as wide as its widest text. Each name counts with 3 lines more for the colour
    // sample in front of it, and the first also with the baseline note, which has to be the same
    // string as the one drawn below.
    double width = metrics.horizontalAdvance(QStringLiteral("Outermost boundaries"));
    for (std::size_t i = 0; i < sets.size(); ++i)
        width = std::max(width, metrics.horizontalAdvance(Text(sets[i].Name)) + 3 * line +
                                    (i == 0 ? metrics.horizontalAdvance(
                                                  QStringLiteral(" (baseline, area veiled)"))
                                            : 0));
    // With three sets the entries stand at 2, 3 and 4 lines and the box is 4.4 lines high, so 0.4
    // of a line stays free under the last one.
    const QRectF box(area.left() + 10, area.top() + 10, width + 2 * line,
                     line * (static_cast<double>(sets.size()) + 1.4));
    painter.setPen(QPen(QColor(120, 120, 120), 0));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(box.left() + line * 0.5, box.top() + line),
                     QStringLiteral("Outermost boundaries"));
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const double y = box.top() + line * (static_cast<double>(i) + 2);
        painter.setPen(QPen(ScenarioColour(i), line * 0.2));
        painter.drawLine(QPointF(box.left() + line * 0.5, y - line * 0.3),
                         QPointF(box.left() + line * 2.2, y - line * 0.3));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(box.left() + line * 2.6, y),
                         Text(sets[i].Name) +
                             (i == 0 ? QStringLiteral(" (baseline, area veiled)") : QString()));
    }
}

// A boundary line along a run of stations: the points of one side of one kind.
QPolygonF SideLine(const TComparedAxis &axis, const GridView &view, std::size_t kind,
                   std::size_t first, std::size_t last, bool right) {
    QPolygonF line;
    for (std::size_t k = first; k < last; ++k) {
        // The right side's point comes first in Points, as (right x, right y, left x, left y).
        const auto &p = axis.Stations[k].Points[kind];
        line << (right ? view(p[0], p[1]) : view(p[2], p[3]));
    }
    return line;
}

// One chart of the widths of every scenario along the stations of an axis.
void DrawWidthChart(QPainter &painter, const QRectF &area, const std::vector<TResultSet> &sets,
                    std::size_t a) {
    const std::size_t n = sets.front().Axes[a].Stations.size();
    // The range covers all sets and both kinds drawn, so that every curve of the chart shares one
    // scale. If no width is known it stays inside out, and the function returns before it draws or
    // divides.
    double w0 = std::numeric_limits<double>::max(), w1 = -w0;
    for (const TResultSet &set : sets)
        for (const TComparedStation &s : set.Axes[a].Stations)
            for (const BoundaryKind kind : {BoundaryKind::Outermost, BoundaryKind::TwoSigma})
                if (s.Extents[static_cast<std::size_t>(kind)].Known) {
                    w0 = std::min(w0, StationWidth(s, kind));
                    w1 = std::max(w1, StationWidth(s, kind));
                }
    if (w0 > w1 || n < 1)
        return;
    // The metre added keeps w1 above w0 when all widths are equal, since at() divides by their
    // difference. The lower end stops at 0.
    const double pad = 0.05 * (w1 - w0) + 1;
    w0 = std::max(0.0, w0 - pad);
    w1 += pad;
    // The 14 mm on the left hold the width labels. The 9 mm below hold the station numbers and,
    // from 4.5 mm down, the caption.
    const QRectF plot = area.adjusted(Mm(14), Mm(2), -Mm(2), -Mm(9));
    // Takes stations counted from 1 and spreads them over the whole plot: of 101 stations, number
    // 51 falls in the middle. A single station is put there too, because n - 1 would be a zero
    // divisor.
    const auto at = [&](double station, double width) {
        const double sx = n > 1 ? (station - 1) / static_cast<double>(n - 1) : 0.5;
        return QPointF(plot.left() + sx * plot.width(),
                       plot.bottom() - (width - w0) / (w1 - w0) * plot.height());
    };
    painter.setPen(QPen(QColor(120, 120, 120), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    painter.setFont(SansFont(7));
    // The factor 1.2 turns GridStep's 12 divisions into about 10. Widths from 80 to 180 are padded
    // to 74 and 186, a range of 112, so the step is 20 and the lines run from 80 to 180.
    const double step = GridStep((w1 - w0) * 1.2);
    for (double w = std::ceil(w0 / step) * step; w <= w1; w += step) {
        const QPointF p = at(1, w);
        painter.setPen(QPen(QColor(225, 225, 225), 0));
        painter.drawLine(QPointF(plot.left(), p.y()), QPointF(plot.right(), p.y()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), p.y() - Mm(2), Mm(12), Mm(4)),
                         Qt::AlignRight | Qt::AlignVCenter, Fixed(w, 0));
    }
    // Steps below one station are raised to 1, so that only whole station numbers are labelled.
    // With 101 stations the step is 20 and the labels are 1, 21, 41 and so on to 101.
    const double stationStep = std::max(1.0, GridStep(static_cast<double>(n) * 1.2));
    for (double k = 1; k <= static_cast<double>(n); k += stationStep) {
        const QPointF p = at(k, w0);
        painter.drawText(QRectF(p.x() - Mm(6), plot.bottom() + Mm(0.5), Mm(12), Mm(4)),
                         Qt::AlignCenter, Fixed(k, 0));
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + Mm(4.5), plot.width(), Mm(4)),
                     Qt::AlignCenter,
                     QStringLiteral("station; width across the axis [m]: outermost (solid), "
                                    "mean \u00b1 2 sd (dashed)"));
    for (std::size_t i = 0; i < sets.size(); ++i)
        for (const BoundaryKind kind : {BoundaryKind::Outermost, BoundaryKind::TwoSigma}) {
            QPen pen(ScenarioColour(i), Mm(0.35));
            if (kind == BoundaryKind::TwoSigma)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            // Each run gets a polyline of its own, so the curve breaks where no passage reached
            // the axis instead of bridging the gap.
            ForEachReachedRun(sets[i].Axes[a], [&](std::size_t first, std::size_t last) {
                QPolygonF line;
                for (std::size_t k = first; k < last; ++k)
                    line << at(static_cast<double>(k + 1),
                               StationWidth(sets[i].Axes[a].Stations[k], kind));
                painter.drawPolyline(line);
            });
        }
}

// Metres is printed with the sign it is stored with, so a narrowing appears as a negative number.
QString Change(const TWidthChange &c) {
    if (!c.Found)
        return QStringLiteral("none");
    return QStringLiteral("%1 m at station %2 (%3, %4)")
        .arg(Fixed(c.Metres, 3))
        .arg(c.Station)
        .arg(Fixed(c.X, 2))
        .arg(Fixed(c.Y, 2));
}

// Here a counts axes from 0, while TAxisChange::Axis counts from 1, hence the a + 1 in the title
// and in the test of the changes. TAxisChange::Set is an index into sets, so changes must come
// from the same vector in the same order.
void WriteAxisPage(PageWriter &page, QPainter &painter, const std::vector<TResultSet> &sets,
                   std::size_t a, const std::vector<TAxisChange> &changes) {
    page.NewPage();
    const TComparedAxis &axis = sets.front().Axes[a];
    page.Title(QStringLiteral("Axis %1").arg(a + 1));
    page.Paragraph(QStringLiteral("From (%1, %2) to (%3, %4), a station every %5 m, %6 stations.")
                       .arg(Fixed(axis.StartX, 2))
                       .arg(Fixed(axis.StartY, 2))
                       .arg(Fixed(axis.StopX, 2))
                       .arg(Fixed(axis.StopY, 2))
                       .arg(Fixed(axis.Discretization, 2))
                       .arg(axis.Stations.size()));
    // The chart and its colour key are painted straight at page.Top(), which does not move the
    // page's writing position. The Advance below does that, and without it the heading would be
    // written over the chart.
    const QRectF chart(0, page.Top(), page.Width(), Mm(78));
    DrawWidthChart(painter, chart, sets, a);
    // The scenarios' colours, beside the chart's title.
    painter.setFont(SansFont(8));
    double x = Mm(16);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        painter.setPen(QPen(ScenarioColour(i), Mm(0.8)));
        painter.drawLine(QPointF(x, page.Top() + Mm(4)), QPointF(x + Mm(6), page.Top() + Mm(4)));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + Mm(7), page.Top() + Mm(5)), Text(sets[i].Name));
        // The sample takes 6 mm and the gap 1 mm, so 10 mm plus the name's width leaves 3 mm
        // before the next sample.
        x += Mm(10) +
             QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(Text(sets[i].Name));
    }
    page.Advance(chart.height() + Mm(2));

    page.Heading(QStringLiteral("Widths against the baseline %1").arg(Text(sets.front().Name)));
    const QFont font = SansFont(8);
    const QFont bold = SansFont(8, true);
    const double w = page.Width();
    page.Row({{QStringLiteral("scenario"), 0, w * 0.14, false, &bold},
              {QStringLiteral("boundary"), w * 0.14, w * 0.1, false, &bold},
              {QStringLiteral("largest widening"), w * 0.25, w * 0.36, false, &bold},
              {QStringLiteral("largest narrowing"), w * 0.62, w * 0.36, false, &bold}},
             font);
    for (const TAxisChange &c : changes)
        if (c.Axis == a + 1)
            page.Row({{Text(sets[c.Set].Name), 0, w * 0.14},
                      {QString::fromLatin1(BoundaryKindNames[static_cast<int>(c.Kind)]), w * 0.14,
                       w * 0.1},
                      {Change(c.Widening), w * 0.25, w * 0.36},
                      {Change(c.Narrowing), w * 0.62, w * 0.36}},
                     font);

    // The widths at evenly spread stations; every station is in the comparison table.
    const std::size_t n = axis.Stations.size();
    const std::size_t shown = std::min<std::size_t>(n, 12);
    page.Heading(QStringLiteral("Outermost width at %1 of the %2 stations (all in the "
                                "comparison table) [m]")
                     .arg(shown)
                     .arg(n));
    std::vector<PageWriter::Cell> head = {{QStringLiteral("station"), 0, w * 0.08, true, &bold}};
    // The columns start at a tenth of the page's width and share the other nine tenths, but none
    // is wider than 16 %. Five sets get 16 % each, eight get 11.25 % and just fill the page.
    const double column = std::min(w * 0.16, w * 0.9 / static_cast<double>(sets.size()));
    for (std::size_t i = 0; i < sets.size(); ++i)
        head.push_back({Text(sets[i].Name) + (i == 0 ? QString() : QStringLiteral(" (change)")),
                        w * 0.1 + column * static_cast<double>(i), column, true, &bold});
    page.Row(head, font);
    for (std::size_t r = 0; r < shown; ++r) {
        // Whole-number division spreads the rows from the first station to the last. With 101
        // stations the indices are 0, 9, 18 and so on to 90 and 100. With 12 stations or fewer k
        // equals r and every station is shown. A single row would divide by zero and takes index
        // 0.
        const std::size_t k = shown > 1 ? r * (n - 1) / (shown - 1) : 0;
        std::vector<PageWriter::Cell> row = {{QString::number(k + 1), 0, w * 0.08, true}};
        const TComparedStation &b = sets.front().Axes[a].Stations[k];
        for (std::size_t i = 0; i < sets.size(); ++i) {
            const TComparedStation &s = sets[i].Axes[a].Stations[k];
            // The dash stays where this scenario's outermost extents are unknown. If only the
            // baseline's are unknown, the width is shown without a change.
            QString cell = QStringLiteral("-");
            if (s.Extents[Outer].Known) {
                cell = Fixed(StationWidth(s, BoundaryKind::Outermost), 2);
                if (i > 0 && b.Extents[Outer].Known) {
                    const double d = StationWidth(s, BoundaryKind::Outermost) -
                                     StationWidth(b, BoundaryKind::Outermost);
                    // Only the plus sign is added here, since a negative number brings its own
                    // minus.
                    cell += QStringLiteral(" (%1%2)").arg(d > 0 ? "+" : "").arg(Fixed(d, 2));
                }
            }
            row.push_back({cell, w * 0.1 + column * static_cast<double>(i), column, true});
        }
        page.Row(row, font);
    }
}

void WriteManifests(PageWriter &page, const std::vector<TResultSet> &sets) {
    page.NewPage();
    page.Title(QStringLiteral("The sets compared and their inputs"));
    const QFont font = SansFont(7.5);
    const QFont mono = MonoFont(7);
    const QFont bold = SansFont(7.5, true);
    const double w = page.Width();
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const TResultSet &s = sets[i];
        page.Heading(QStringLiteral("%1%2")
                         .arg(Text(s.Name))
                         .arg(i == 0 ? QStringLiteral(" (baseline)") : QString()));
        // All five texts go in through one call of arg, which replaces the markers in a single
        // pass. Chained calls would take a percent sign and digit in a folder's name for a marker.
        page.Paragraph(QStringLiteral("Results %1, run at %2 in the study folder %3. "
                                      "Options: %4.%5")
                           .arg(Text(s.Folder), Text(s.Created), Text(s.StudyFolder),
                                Text(s.Options),
                                s.HasStatistics ? QStringLiteral(" Station statistics read.")
                                                : QStringLiteral(" No station statistics.")));
        page.Row({{QStringLiteral("input"), 0, w * 0.13, false, &bold},
                  {QStringLiteral("file"), w * 0.13, w * 0.33, false, &bold},
                  {QStringLiteral("bytes"), w * 0.46, w * 0.07, true, &bold},
                  {QStringLiteral("SHA-256"), w * 0.55, w * 0.45, false, &bold}},
                 font);
        for (const TManifestInput &in : s.Inputs)
            page.Row({{Text(in.Role), 0, w * 0.13},
                      {Text(in.Path), w * 0.13, w * 0.33},
                      {QString::number(in.Bytes), w * 0.46, w * 0.07, true},
                      {Text(in.Sha256), w * 0.55, w * 0.45, false, &mono}},
                     font);
        // These are the warnings main prints while reading, repeated so that the report carries
        // them as well.
        for (const std::string &warning : s.Warnings)
            page.Paragraph(QStringLiteral("Warning: ") + Text(warning));
    }
}

} // namespace

// The layers go from back to front: background, grid, veil, axes, boundary lines, legend. The
// painter's state is saved and restored because the report goes on using the same painter, and the
// clip would otherwise cut off what follows.
void DrawComparison(QPainter &painter, const QRectF &area, const std::vector<TResultSet> &sets) {
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const GridView view = FitView(area, sets);
    DrawGrid(painter, area, view);

    // The area between the baseline's outermost boundaries, veiled in its colour.
    QColor veil = ScenarioColour(0);
    veil.setAlpha(45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(veil);
    for (const TComparedAxis &axis : sets.front().Axes)
        ForEachReachedRun(axis, [&](std::size_t first, std::size_t last) {
            // The outline goes along the right side and comes back along the left one in reverse.
            // Appending the left side in station order would make the polygon cross itself.
            QPolygonF area = SideLine(axis, view, Outer, first, last, true);
            const QPolygonF left = SideLine(axis, view, Outer, first, last, false);
            for (auto p = left.rbegin(); p != left.rend(); ++p)
                area << *p;
            painter.drawPolygon(area);
        });

    painter.setPen(QPen(QColor(60, 60, 60), 1, Qt::DashDotLine));
    for (const TComparedAxis &axis : sets.front().Axes)
        painter.drawLine(view(axis.StartX, axis.StartY), view(axis.StopX, axis.StopY));

    // The baseline last, so that it shows where the scenarios agree with it.
    for (std::size_t i = sets.size(); i-- > 0;) {
        // The loop's test lowers i before the body runs, so for three sets i is 2, 1, 0 here.
        painter.setPen(QPen(ScenarioColour(i), 1.8));
        painter.setBrush(Qt::NoBrush);
        for (const TComparedAxis &axis : sets[i].Axes)
            ForEachReachedRun(axis, [&](std::size_t first, std::size_t last) {
                painter.drawPolyline(SideLine(axis, view, Outer, first, last, true));
                painter.drawPolyline(SideLine(axis, view, Outer, first, last, false));
            });
    }
    DrawLegend(painter, area, sets);
    painter.restore();
}

bool WriteComparisonPicture(const std::string &path, const std::vector<TResultSet> &sets,
                            std::string &error) {
    // Text can only be drawn with Qt once a GUI application exists, so this comes before any font
    // or painter is used.
    EnsureGuiApplication();
    return WritePicture(
        path, QSize(PictureWidth, PictureHeight),
        [&sets](QPainter &painter) {
            DrawComparison(painter, QRectF(0, 0, PictureWidth, PictureHeight), sets);
        },
        error);
}

bool WriteComparisonReport(const std::string &path, const std::vector<TResultSet> &sets,
                           std::string &error) {
    EnsureGuiApplication();
    // Written whole beside its place, synced, and renamed in only when complete.
    WholeFileDevice file(path, WholeFile::Durability::Synced);
    // An output that cannot be opened is reported before any drawing is done.
    if (!file.isOpen()) {
        error = "cannot write the report " + file.Error();
        return false;
    }
    const bool drawn = DrawReportPages(
        file, QStringLiteral("Navorel comparison of scenarios"),
        [&](PageWriter &page, QPainter &painter) {
            page.Title(QStringLiteral("Comparison of scenarios"));
            QString names;
            for (std::size_t i = 0; i < sets.size(); ++i)
                names += (i == 0 ? QString() : QStringLiteral(", ")) + Text(sets[i].Name);
            // The names, the baseline and the time go in through one call of arg, so a percent
            // sign in a scenario's name is not taken for a marker.
            page.Paragraph(QStringLiteral("%1 scenarios: %2; the baseline is %3. Compared %4 UTC. "
                                          "Widths are measured across each axis between the two "
                                          "boundaries of a kind; a change is the scenario's width "
                                          "less the baseline's at the same station.")
                               .arg(sets.size())
                               .arg(names, Text(sets.front().Name),
                                    QDateTime::currentDateTimeUtc().toString(
                                        QStringLiteral("yyyy-MM-dd HH:mm"))));
            // The picture fills what is left of the first page. The writing position need not move
            // after it, because WriteAxisPage and WriteManifests both begin with a new page.
            const double h = page.Left() - Mm(2);
            DrawComparison(painter, QRectF(0, page.Top(), page.Width(), h), sets);
            // Worked out once for all axes; each page picks out its own rows.
            const std::vector<TAxisChange> changes = AxisChanges(sets);
            for (std::size_t a = 0; a < sets.front().Axes.size(); ++a)
                WriteAxisPage(page, painter, sets, a, changes);
            WriteManifests(page, sets);
        });
    if (!drawn) {
        // The unfinished file must not be committed, or it would take the place of an earlier
        // report.
        file.Abandon();
        error = "cannot draw the report " + path;
        return false;
    }
    // Only now does the report appear under its name, so success is returned only after Commit has
    // succeeded.
    if (!file.Commit()) {
        error = "cannot write the report " + file.Error();
        return false;
    }
    return true;
}

} // namespace navorel
