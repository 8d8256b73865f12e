/*
 * Draws the figure of a finished run through a QPainter: a title line, the map with its layers,
 * grid labels around it, and a side panel with legend and notes. DrawFigure works out the margins
 * from font metrics, fits a PlotView into the rectangle that remains and paints the layers bottom
 * to top. The layer functions report whether they showed anything, so the legend can be written
 * only after the map. CompletedRunFigure gathers the title, date, zone and tolerance lines
 * beforehand. Boundaries are read from the run's boundary file and split with the counts in the
 * global State, so State must describe the same run as that file.
 */
#include "plot/FigureDrawing.h"

#include "gis/CompletedRun.h"
#include "gis/GridGeographic.h"
#include "gis/StudyLayers.h"
#include "io/AreaConfiguration.h"
#include "io/ResultFileNames.h"
#include "plot/FormStyle.h"
#include "plot/PlotDrawing.h"
#include "plot/SweptAreaDrawing.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace navorel {

namespace {

const QColor PageWhite{255, 255, 255};
const QColor Ink{0, 0, 0};
// White lines show only on a coloured ground. The map and the legend swatches are both filled with
// FormBlue for that reason; on the bare page these lines would vanish.
const QColor MeanWhite{255, 255, 255};
// An alpha of 96 out of 255 covers about 38 %, so what lies beneath stays visible.
const QColor VeilWhite{255, 255, 255, 96};

// The contours lie on the map at this opacity.
constexpr double ContourOpacity = 0.55;
// The contours are drawn as an image of at most this resolution: finer gains nothing in
// print and only swells the file.
constexpr double MaxContourDpi = 300;
// Bounds the memory of the layer: 6000 x 6000 pixels at 4 bytes each are 144 MB.
constexpr int MaxContourSide = 6000;

// Indexed by the feature type itself, 1 to 5, so entry 0 is only a filler. FeatureSymbols runs
// parallel to it: a new type needs an entry in both, and the legend loop in DrawFigure has to
// reach it.
const std::array<const char *, 6> FeatureNames{"",
                                               "Chart features, type 1",
                                               "Fairway edge (type 2)",
                                               "Chart features, type 3",
                                               "Chart features, type 4",
                                               "Chart features, type 5"};
const std::array<LegendSymbol, 6> FeatureSymbols{LegendSymbol::Line,       LegendSymbol::Line,
                                                 LegendSymbol::DottedLine, LegendSymbol::Square,
                                                 LegendSymbol::Triangle,   LegendSymbol::Line};

// Sizes the font in device pixels, so that the text grows with the dpi given to DrawFigure and not
// with whatever resolution the paint device reports. The size is held at 1 or more because Qt
// rejects a pixel size of 0.
QFont FigureFont(double px, bool bold = false) {
    QFont font = FormFont();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    font.setBold(bold);
    return font;
}

QString Metres(double value) { return QString::number(std::llround(value)); }

// Takes the round lengths of the grid and the scale bar: 500 becomes "500 m", 2000 becomes "2 km".
QString LengthText(double metres) {
    return metres >= 1000 ? QString::number(metres / 1000) + QStringLiteral(" km")
                          : QString::number(metres) + QStringLiteral(" m");
}

// The grid spacing of a map: a 1, 2 or 5 times a power of ten that leaves at least
// minPixels between lines.
double GridSpacingFor(double scale, double minPixels) {
    // With a scale of 0.05 pixels per metre and 60 pixels wanted, lines must be at least 1200 m
    // apart. The power is then 1000, the step 1 is too small and the step 2 gives 2000 m.
    const double metres = minPixels / scale;
    double power = std::pow(10.0, std::floor(std::log10(metres)));
    for (;;) {
        for (const double step : {1.0, 2.0, 5.0})
            if (step * power >= metres)
                return step * power;
        // Reached when even 5 times the power is too small: for 6000 m the power goes from 1000 to
        // 10000, and the step 1 then fits.
        power *= 10;
    }
}

// A boundary line, broken at the end of every axis's stations.
struct BoundaryLines {
    // Each axis adds two lines to each of these lists, one for either side. A list left empty
    // draws nothing and so gets no legend entry either.
    std::vector<std::vector<TPoint>> Outermost, Mean, TwoSd;
};

BoundaryLines ReadBoundaries() {
    BoundaryLines lines;
    std::vector<std::array<TPoint, 6>> rows;
    std::string error;
    // ReadBoundaryRows gives one row per output station with six points, the stations of all axes
    // one after another. Its error text is dropped, since a figure with fewer lines is still
    // drawn.
    if (!ReadBoundaryRows(rows, error)) {
        // Without a readable boundary file the plotter's two outer lines are all there is.
        const std::size_t n = std::min<std::size_t>(State.BoundaryRowCount, MaxBoundaryRows);
        std::vector<TPoint> first, second;
        // The State arrays are counted from 1, and n is capped at MaxBoundaryRows to stay within
        // them.
        for (std::size_t k = 1; k <= n; ++k) {
            first.push_back(State.BoundaryLine1[k]);
            second.push_back(State.BoundaryLine2[k]);
        }
        lines.Outermost = {first, second};
        return lines;
    }
    const std::size_t axes = std::min<std::size_t>(State.AxisCount, MaxAxes);
    std::size_t from = 0;
    // The rows carry no axis number here, so the station counts cut them apart: with counts of 3
    // and 2, the first axis takes rows 0 to 2 and the second rows 3 and 4. Without the cut a line
    // would run from the end of one axis to the start of the next.
    for (std::size_t k = 1; k <= axes; ++k) {
        const std::size_t n = State.OutputStationCount[k];
        std::array<std::vector<TPoint>, 6> columns;
        // The second condition ends the loop early when the file holds fewer rows than the counts
        // promise; the last axes then get shorter or empty lines.
        for (std::size_t r = from; r < from + n && r < rows.size(); ++r)
            for (std::size_t c = 0; c < 6; ++c)
                columns[c].push_back(rows[r][c]);
        // Column order of a row: 0 and 1 outermost, 2 and 3 mean, 4 and 5 the mean with two
        // standard deviations.
        lines.Outermost.push_back(columns[0]);
        lines.Outermost.push_back(columns[1]);
        lines.Mean.push_back(columns[2]);
        lines.Mean.push_back(columns[3]);
        lines.TwoSd.push_back(columns[4]);
        lines.TwoSd.push_back(columns[5]);
        from += n;
    }
    return lines;
}

QPoint Pixel(const PlotView &view, const TPoint &p) {
    return QPoint(ToPixelX(view, p.x), ToPixelY(view, p.y));
}

// Draws the lines; true when a segment of them lies within the view.
bool DrawLines(QPainter &painter, const PlotView &view,
               const std::vector<std::vector<TPoint>> &lines, const QPen &pen) {
    painter.setPen(pen);
    bool shown = false;
    for (const std::vector<TPoint> &line : lines)
        for (std::size_t k = 1; k < line.size(); ++k) {
            painter.drawLine(Pixel(view, line[k - 1]), Pixel(view, line[k]));
            // Every segment is drawn, but the visibility test stops at the first one found in
            // view. The result decides the legend entry, so a line wholly outside the map is not
            // named there.
            shown = shown || SegmentShown(view, line[k - 1], line[k]);
        }
    return shown;
}

// Turns the pairs of each axis into two parallel lines, broken wherever a pair is not valid, so
// that no dash bridges a stretch without bounds.
bool DrawTolerance(QPainter &painter, const PlotView &view, const ToleranceLines &tolerance,
                   double width) {
    std::vector<std::vector<TPoint>> lines;
    for (const std::vector<TolerancePair> &pairs : tolerance.Axes) {
        std::vector<TPoint> first, second;
        const auto flush = [&] {
            // A run of one pair has no segment and is dropped. Both lines always grow together, so
            // testing the first is enough. Of valid, valid, invalid, valid, only the first two
            // pairs make lines.
            if (first.size() >= 2) {
                lines.push_back(first);
                lines.push_back(second);
            }
            first.clear();
            second.clear();
        };
        for (const TolerancePair &pair : pairs) {
            if (!pair.Valid) {
                flush();
                continue;
            }
            first.push_back(pair.First);
            second.push_back(pair.Second);
        }
        // The last run of an axis has no invalid pair after it to end it, so it is flushed here.
        flush();
    }
    return DrawLines(painter, view, lines,
                     QPen(ToleranceGreen, width, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
}

// The contours of every drawn time step as an image over the map, at most MaxContourDpi;
// drawn marks the passages of which a contour was drawn.
QImage ContourLayer(const PlotView &view, double dpi, int interval, std::vector<bool> &drawn) {
    // The smallest factor wins and 1 keeps the layer from being enlarged. A map of 5000 x 4000
    // pixels at 600 dpi gets 300 / 600 = 0.5 and a layer of 2500 x 2000; one 7500 pixels wide at
    // 300 dpi gets 6000 / 7500 = 0.8.
    const double reduce =
        std::min({1.0, MaxContourDpi / dpi, static_cast<double>(MaxContourSide) / view.Width,
                  static_cast<double>(MaxContourSide) / view.Height});
    PlotView layerView = view;
    layerView.Width = std::max(1, static_cast<int>(std::lround(view.Width * reduce)));
    layerView.Height = std::max(1, static_cast<int>(std::lround(view.Height * reduce)));
    // Taken from the rounded width and not from reduce, so that the layer spans exactly the same
    // metres from west to east as the map.
    layerView.Scale = view.Scale * layerView.Width / view.Width;
    // Width and height are rounded separately, so the layer may cover slightly more or less height
    // than the map. Moving the bottom keeps the top edges together: a 1000 x 501 view at scale 1,
    // halved, becomes 500 x 251 at scale 0.5, which spans 502 m, and the bottom drops by 1 m.
    layerView.Bottom =
        view.Bottom + (view.Height / view.Scale - layerView.Height / layerView.Scale);
    QImage layer(layerView.Width, layerView.Height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; it must be cleared to transparent or they would show
    // over the map.
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    DrawPassageContours(painter, layerView, interval, &drawn);
    return layer;
}

void DrawSymbol(QPainter &painter, const QRect &swatch, const LegendEntry &entry, double u) {
    // The same ground as the map, so each colour looks in the legend as it does there.
    painter.fillRect(swatch, FormBlue);
    const int y = swatch.center().y();
    const double width = std::max(1.0, u);
    switch (entry.Symbol) {
    case LegendSymbol::Contour:
        // As the contours lie on the map: translucent.
        painter.setOpacity(ContourOpacity);
        painter.setPen(QPen(entry.Colour, 3 * width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(swatch.left() + 2, y, swatch.right() - 2, y);
        // Opacity stays set on the painter; left at the contour value, it would fade every later
        // symbol and text.
        painter.setOpacity(1);
        break;
    case LegendSymbol::Line:
    case LegendSymbol::DashedLine:
    case LegendSymbol::DottedLine:
    case LegendSymbol::WideLine: {
        const Qt::PenStyle style = entry.Symbol == LegendSymbol::DashedLine   ? Qt::DashLine
                                   : entry.Symbol == LegendSymbol::DottedLine ? Qt::DotLine
                                                                              : Qt::SolidLine;
        painter.setPen(QPen(entry.Colour,
                            entry.Symbol == LegendSymbol::WideLine ? 2 * width : 1.5 * width, style,
                            Qt::FlatCap));
        painter.drawLine(swatch.left() + 2, y, swatch.right() - 2, y);
        break;
    }
    case LegendSymbol::Square:
        painter.fillRect(QRectF(swatch.center().x() - 3 * u, y - 3 * u, 6 * u, 6 * u),
                         entry.Colour);
        break;
    case LegendSymbol::Triangle: {
        const QPointF c = swatch.center();
        const QPolygonF corners{QPointF(c.x() - 3 * u, c.y() + 3 * u),
                                QPointF(c.x(), c.y() - 3 * u),
                                QPointF(c.x() + 3 * u, c.y() + 3 * u)};
        painter.setPen(QPen(entry.Colour, width));
        painter.setBrush(entry.Colour);
        painter.drawPolygon(corners);
        // Resets the fill for whatever is drawn next: the outline of a following veil symbol would
        // otherwise be filled with this entry's colour.
        painter.setBrush(Qt::NoBrush);
        break;
    }
    case LegendSymbol::Veil:
        painter.fillRect(swatch.adjusted(2, 2, -2, -2), VeilWhite);
        painter.setPen(QPen(PageWhite, width));
        // QPainter draws the outline one pixel beyond the rectangle's width and height, hence 3
        // here against 2 in the fill above: the frame ends on the fill's edge.
        painter.drawRect(swatch.adjusted(2, 2, -3, -3));
        break;
    }
}

void DrawNorthArrow(QPainter &painter, const QRect &box, double u) {
    painter.fillRect(box, QColor(255, 255, 255, 220));
    // The tip starts 16 units down, below the 15 units kept for the letter N. The shaft begins at
    // the notch of the head, 7 units under the tip, so it does not blunt the point.
    const QPointF tip(box.center().x(), box.top() + 16 * u);
    const QPointF tail(box.center().x(), box.bottom() - 4 * u);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip + QPointF(-5 * u, 10 * u));
    head.lineTo(tip + QPointF(0, 7 * u));
    head.lineTo(tip + QPointF(5 * u, 10 * u));
    head.closeSubpath();
    painter.setPen(QPen(Ink, std::max(1.0, u)));
    painter.drawLine(tip + QPointF(0, 7 * u), tail);
    painter.fillPath(head, Ink);
    painter.setFont(FigureFont(11 * u, true));
    painter.drawText(QRectF(box.left(), box.top(), box.width(), 15 * u), Qt::AlignCenter,
                     QStringLiteral("N"));
}

} // namespace

double ScaleBarLength(double scale, double maxPixels) {
    // Written as negated comparisons so that NaN is refused along with zero and negative values;
    // the logarithm below needs a positive number.
    if (!(scale > 0) || !(maxPixels > 0))
        return 0;
    const double metres = maxPixels / scale;
    double power = std::pow(10.0, std::floor(std::log10(metres)));
    double best = power;
    // Keeps the largest step that still fits: for 1200 m the power is 1000 and the result 1000 m,
    // for 6000 m it is 5000 m. The step 10 matters only when log10 rounds to just under a whole
    // number and the power comes out ten times too small.
    for (const double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power <= metres)
            best = step * power;
    return best;
}

QString StudyTitle() {
    std::ifstream file(State.BaseDir + "/" + AreaConfigurationName, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line))
        return QString();
    // Latin-1 gives every byte a character, so no title fails to decode. Trimming also takes off
    // the carriage return that a CRLF line keeps, as the file is opened in binary mode.
    return QString::fromLatin1(line.c_str()).trimmed();
}

QString RunDate() {
    std::error_code failed;
    // The date of the run is the time its boundary file was last written, so copying or touching
    // that file can change it. The error_code form returns an empty date for a missing file
    // instead of throwing.
    const auto written = std::filesystem::last_write_time(BoundaryFilePath(), failed);
    if (failed)
        return QString();
    const auto system = std::chrono::file_clock::to_sys(written);
    // The day is taken in UTC: a run shortly after midnight local time may carry the day before or
    // after.
    const std::time_t t = std::chrono::system_clock::to_time_t(system);
    std::tm utc{};
    if (::gmtime_r(&t, &utc) == nullptr)
        return QString();
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return QString::fromLatin1(text);
}

// The caller owns tolerance, and the returned settings may point to it: it must live until
// DrawFigure is done with them.
FigureSettings CompletedRunFigure(const UtmZone &given, ToleranceLines &tolerance) {
    FigureSettings settings;
    settings.Title = StudyTitle();
    settings.Date = RunDate();
    std::string ignored;
    UtmZone zone;
    // A zone that cannot be resolved is no failure here: the settings keep their default zone and
    // the reason is discarded.
    if (ResolveRunZone(given, zone, ignored))
        settings.Zone = zone;
    if (ExtraOptions.ToleranceLines) {
        ComputeToleranceLines(tolerance);
        settings.Tolerance = &tolerance;
    }
    return settings;
}

QString DatumText(const UtmZone &zone) {
    return zone.Known()
               ? QStringLiteral("WGS 84 / UTM zone ") + QString::fromStdString(UtmZoneText(zone))
               : QStringLiteral("Local grid");
}

// Leaves the painter's state as it found it, through one outer save and restore around everything.
// The layout returned gives positions in the painter's coordinates, except for its View, whose
// pixels count from the map's top left corner.
FigureLayout DrawFigure(QPainter &painter, const QRect &target, double dpi,
                        const FigureSettings &settings) {
    FigureLayout layout;
    // Every size below is given in screen pixels and multiplied by u: at 300 dpi u is 3.125, and a
    // 10 pixel label becomes 31 pixels high.
    const double u = dpi / 96; // device pixels of one pixel of the plotter's screen
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(target, PageWhite);

    const QFont labelFont = FigureFont(10 * u);
    const QFont titleFont = FigureFont(15 * u, true);
    const QFontMetrics labels(labelFont, painter.device());
    const QFontMetrics titles(titleFont, painter.device());
    const int gap = static_cast<int>(std::lround(6 * u));
    const int titleHeight = titles.height() + 2 * gap;
    // Room for seven digits, the length of a UTM northing in metres.
    const int leftMargin = labels.horizontalAdvance(QStringLiteral("0000000")) + 2 * gap;
    const int bottomMargin = labels.height() + 2 * gap;
    // The side panel takes the longest text it may have to hold.
    const int swatchWidth = static_cast<int>(std::lround(26 * u));
    // Measured from sample texts because the real legend is known only after the map is drawn, and
    // the map's width depends on this panel. A longer legend text added below belongs in this list
    // too.
    int panelText = 0;
    for (const char *text : {"Tolerance bounds (99.9 %, 99.9 %)", "WGS 84 / UTM zone 33N",
                             "Mean \u00b1 2\u03c3 boundary", "Passages 10 and later"})
        panelText = std::max(panelText, labels.horizontalAdvance(QString::fromUtf8(text)));
    // At most 40 % of the width, so that a narrow target still leaves room for the map.
    const int panelWidth =
        std::min(static_cast<int>(target.width() * 0.4), swatchWidth + panelText + 3 * gap);
    layout.Map = QRect(target.left() + leftMargin, target.top() + titleHeight,
                       std::max(1, target.width() - leftMargin - panelWidth - gap),
                       std::max(1, target.height() - titleHeight - bottomMargin));
    const QRect &map = layout.Map;

    // Title and date.
    painter.setPen(Ink);
    painter.setFont(titleFont);
    const QString date =
        settings.Date.isEmpty() ? QString() : QStringLiteral("Run of ") + settings.Date;
    const int dateWidth = date.isEmpty() ? 0 : labels.horizontalAdvance(date) + 2 * gap;
    // The title gives up the width of the date and is cut with an ellipsis, so the two never
    // overlap.
    const QString title =
        titles.elidedText(settings.Title.isEmpty() ? QStringLiteral("Swept area") : settings.Title,
                          Qt::ElideRight, target.right() - map.left() - dateWidth);
    painter.drawText(QRect(map.left(), target.top(), target.right() - map.left(), titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!date.isEmpty()) {
        painter.setFont(labelFont);
        painter.drawText(
            QRect(map.left(), target.top(), target.right() - map.left() - gap, titleHeight),
            Qt::AlignRight | Qt::AlignVCenter, date);
    }

    const GridBox box = FigureBox(settings.Extent);
    layout.View = FitView(box, map.width(), map.height());
    const PlotView &view = layout.View;
    painter.fillRect(map, FormBlue);
    // Nothing below works without a usable scale, since it divides by it. Only the outer save is
    // open at this point, so one restore balances it; the layout goes back with an empty legend.
    if (!view.Usable) {
        painter.setPen(LabelWhite);
        painter.setFont(labelFont);
        painter.drawText(map, Qt::AlignCenter, QStringLiteral("The study holds nothing to plot."));
        painter.restore();
        return layout;
    }

    // The map, clipped to its frame, in the order of the plotter with the boundaries last.
    const LayerLook look{std::max(1.0, u), std::max(3, static_cast<int>(std::lround(3 * u)))};
    painter.save();
    // From here to the inner restore, coordinates count from the map's corner, as the PlotView
    // functions give them. The clip keeps lines that leave the view off the margins.
    painter.translate(map.topLeft());
    painter.setClipRect(QRect(0, 0, map.width(), map.height()));
    layout.GridSpacing = GridSpacingFor(view.Scale, 60 * u);
    const double spacing = layout.GridSpacing;
    const double west = view.Left, east = ToGridX(view, view.Width);
    const double south = view.Bottom, north = ToGridY(view, 0);
    painter.setPen(QPen(GridGrey, std::max(1.0, 0.75 * u)));
    // The first line is the first multiple of the spacing inside the view: from 12300 with a
    // spacing of 2000 it is 7 x 2000 = 14000. The label loops further down use the same start and
    // step, so each label meets its line.
    for (double x = std::ceil(west / spacing) * spacing; x <= east; x += spacing)
        painter.drawLine(QPointF((x - west) * view.Scale, 0),
                         QPointF((x - west) * view.Scale, view.Height));
    for (double y = std::ceil(south / spacing) * spacing; y <= north; y += spacing)
        painter.drawLine(QPointF(0, view.Height - (y - south) * view.Scale),
                         QPointF(view.Width, view.Height - (y - south) * view.Scale));

    std::array<bool, 6> featureShown{};
    DrawChartFeatures(painter, view, look, &featureShown);
    const bool axesShown = DrawAxisLines(painter, view, look);
    std::vector<bool> passageDrawn;
    const QImage contours = ContourLayer(view, dpi, settings.Interval, passageDrawn);
    // The opacity applies to the finished layer as a whole, which is stretched back to the full
    // map size if it was reduced.
    painter.setOpacity(ContourOpacity);
    painter.drawImage(QRect(0, 0, view.Width, view.Height), contours);
    painter.setOpacity(1);
    // A null pointer means the caller wants no swept area; one without polygons is left out of the
    // legend as well.
    const bool sweptShown = settings.Swept != nullptr && !settings.Swept->Overall.Polygons.empty();
    if (sweptShown)
        DrawSweptAreas(painter, view, *settings.Swept);
    const BoundaryLines boundaries = ReadBoundaries();
    const bool twoSdShown = DrawLines(painter, view, boundaries.TwoSd,
                                      QPen(MeanWhite, 1.5 * look.LineWidth, Qt::DotLine));
    const bool meanShown = DrawLines(painter, view, boundaries.Mean,
                                     QPen(MeanWhite, 1.5 * look.LineWidth, Qt::DashLine));
    const bool toleranceShown =
        settings.Tolerance != nullptr &&
        DrawTolerance(painter, view, *settings.Tolerance, 1.5 * look.LineWidth);
    // Drawn last of the boundaries, so that the outermost line covers the others where they
    // coincide.
    const bool outermostShown = DrawLines(
        painter, view, boundaries.Outermost,
        QPen(BoundaryRed, 2 * look.LineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // Scale bar at the lower left, north arrow at the upper right, on white grounds.
    layout.ScaleBarMetres = ScaleBarLength(view.Scale, view.Width / 4.0);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int barHeight = std::max(3, static_cast<int>(std::lround(5 * u)));
    const double barWest = ToGridX(view, 2 * gap);
    const int x0 = ToPixelX(view, barWest);
    // Both ends go through the map's own conversion from metres to pixels, so the bar measures
    // true against the grid.
    const int x1 = ToPixelX(view, barWest + layout.ScaleBarMetres);
    const int barTop = view.Height - 2 * gap - barHeight;
    painter.fillRect(
        QRect(x0 - gap, barTop - labels.height() - gap,
              x1 - x0 + 2 * gap + labels.horizontalAdvance(LengthText(layout.ScaleBarMetres)),
              labels.height() + barHeight + 2 * gap),
        QColor(255, 255, 255, 220));
    for (int part = 0; part < 4; ++part) {
        // Each part ends where the next begins, whatever the division drops: 101 pixels split at
        // 0, 25, 50, 75 and 101, with no gap between.
        const int from = x0 + (x1 - x0) * part / 4, to = x0 + (x1 - x0) * (part + 1) / 4;
        painter.fillRect(QRect(from, barTop, to - from, barHeight),
                         part % 2 == 0 ? Ink : PageWhite);
    }
    painter.setPen(QPen(Ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(x0, barTop, x1 - x0 - 1, barHeight - 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(labelFont);
    painter.drawText(QPoint(x0, barTop - gap / 2), QStringLiteral("0"));
    painter.drawText(
        QPoint(x1 - labels.horizontalAdvance(QStringLiteral("0")) / 2, barTop - gap / 2),
        LengthText(layout.ScaleBarMetres));
    // The bar was drawn in map coordinates; the map's corner is added back for the caller.
    layout.ScaleBarLeft = map.left() + x0;
    layout.ScaleBarRight = map.left() + x1;
    layout.ScaleBarTop = map.top() + barTop;
    layout.ScaleBarBottom = map.top() + barTop + barHeight;
    const int arrowWidth = static_cast<int>(std::lround(26 * u));
    DrawNorthArrow(painter,
                   QRect(view.Width - arrowWidth - gap, gap, arrowWidth,
                         static_cast<int>(std::lround(44 * u))),
                   u);
    painter.restore();
    painter.setPen(QPen(Ink, std::max(1.0, u)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(map);

    // Grid labels: eastings under the bottom edge, northings left of the left edge, each
    // where it does not run into the one before.
    painter.setFont(labelFont);
    // Starts far to the left so that the first label always has room before it.
    int lastRight = map.left() - 1000000;
    for (double x = std::ceil(west / spacing) * spacing; x <= east; x += spacing) {
        const QString text = Metres(x);
        const int width = labels.horizontalAdvance(text);
        const int centre = map.left() + static_cast<int>(std::lround((x - west) * view.Scale));
        const int left = centre - width / 2;
        // Labels are taken from west to east, and one too close to the last label written is
        // skipped, while its grid line stays. Since lastRight moves only when a label is written,
        // the next one is compared with a label that is really there.
        if (left < lastRight + gap || left + width > target.right())
            continue;
        painter.drawText(QRect(left, map.bottom() + gap / 2, width, labels.height()),
                         Qt::AlignCenter, text);
        lastRight = left + width;
    }
    // Northings are written from the bottom upwards, so tops grow smaller and the start lies far
    // below the map.
    int lastTop = map.bottom() + 1000000;
    for (double y = std::ceil(south / spacing) * spacing; y <= north; y += spacing) {
        const int centre =
            map.top() + static_cast<int>(std::lround(view.Height - (y - south) * view.Scale));
        const int top = centre - labels.height() / 2;
        if (top + labels.height() > lastTop - gap / 2 || top < target.top())
            continue;
        painter.drawText(QRect(target.left(), top, leftMargin - gap, labels.height()),
                         Qt::AlignRight | Qt::AlignVCenter, Metres(y));
        lastTop = top;
    }

    // The legend: what the map shows, in the order it is drawn.
    std::vector<LegendEntry> &legend = layout.Legend;
    for (int type = 1; type <= 5; ++type)
        if (featureShown[static_cast<std::size_t>(type)])
            legend.push_back({QString::fromLatin1(FeatureNames[static_cast<std::size_t>(type)]),
                              FeatureColour(type), FeatureSymbols[static_cast<std::size_t>(type)]});
    if (axesShown)
        legend.push_back({QStringLiteral("Axes"), AxisSilver, LegendSymbol::Line});
    std::size_t laterFirst = 0, laterLast = 0;
    // Passages are counted from 1; entry 0 is not one.
    for (std::size_t i = 1; i < passageDrawn.size(); ++i) {
        if (!passageDrawn[i])
            continue;
        if (i < 5) {
            legend.push_back(
                {QStringLiteral("Passage %1").arg(i), PassageColour(i), LegendSymbol::Contour});
            continue;
        }
        // Zero stands for none found yet, which works because the passages gathered here start at
        // 5.
        laterFirst = laterFirst == 0 ? i : laterFirst;
        laterLast = i;
    }
    if (laterFirst != 0) {
        // The fifth and later passages share one colour: one entry names them all.
        bool every = true;
        // With 5, 6 and 7 drawn the entry reads "Passages 5 to 7". With 5, 6 and 8 the gap at 7
        // would make such a range untrue, so it reads "Passages 5 and later".
        for (std::size_t i = laterFirst; i <= laterLast; ++i)
            every = every && passageDrawn[i];
        const QString range =
            laterFirst == laterLast ? QStringLiteral("Passage %1").arg(laterFirst)
            : every ? QStringLiteral("Passages %1 to %2").arg(laterFirst).arg(laterLast)
                    : QStringLiteral("Passages %1 and later").arg(laterFirst);
        legend.push_back({range, PassageColour(5), LegendSymbol::Contour});
    }
    if (sweptShown)
        legend.push_back({QStringLiteral("Swept area"), VeilWhite, LegendSymbol::Veil});
    if (outermostShown)
        legend.push_back(
            {QStringLiteral("Outermost boundary"), BoundaryRed, LegendSymbol::WideLine});
    if (meanShown)
        legend.push_back({QStringLiteral("Mean boundary"), MeanWhite, LegendSymbol::DashedLine});
    if (twoSdShown)
        legend.push_back(
            {QStringLiteral("Mean \u00b1 2\u03c3 boundary"), MeanWhite, LegendSymbol::DottedLine});
    // True only when settings.Tolerance is not null, so the pointer can be used here. The shares
    // are shown as percentages with three significant digits: 0.95 gives 95 and 0.999 gives 99.9.
    if (toleranceShown)
        legend.push_back({QStringLiteral("Tolerance bounds (%1 %, %2 %)")
                              .arg(100 * settings.Tolerance->Coverage, 0, 'g', 3)
                              .arg(100 * settings.Tolerance->Confidence, 0, 'g', 3),
                          ToleranceGreen, LegendSymbol::DashedLine});

    const int panelLeft = map.right() + 2 * gap;
    int y = map.top();
    painter.setFont(FigureFont(10 * u, true));
    painter.setPen(Ink);
    painter.drawText(QRect(panelLeft, y, panelWidth, labels.height()), Qt::AlignLeft,
                     QStringLiteral("Legend"));
    y += labels.height() + gap / 2;
    painter.setFont(labelFont);
    for (const LegendEntry &entry : legend) {
        DrawSymbol(painter, QRect(panelLeft, y, swatchWidth, labels.height()), entry, u);
        painter.setPen(Ink);
        painter.drawText(QRect(panelLeft + swatchWidth + gap, y,
                               target.right() - panelLeft - swatchWidth - 2 * gap, labels.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.Text);
        y += labels.height() + gap / 2;
    }

    // Below the legend: the grid, its datum and zone, and where north lies.
    layout.DatumText = DatumText(settings.Zone);
    const GridGeographic geographic(settings.Zone);
    // The convergence changes across the grid, so it is taken at the centre of the map; where it
    // cannot be had, its note is left out.
    layout.ConvergenceKnown = geographic.ConvergenceDeg(
        ToGridX(view, view.Width / 2.0), ToGridY(view, view.Height / 2.0), layout.ConvergenceDeg);
    QStringList notes{layout.DatumText, QStringLiteral("Grid lines every ") + LengthText(spacing),
                      QStringLiteral("North arrow: grid north")};
    if (layout.ConvergenceKnown)
        notes << QStringLiteral("Meridian convergence at the centre: %1\u00b0")
                     .arg(layout.ConvergenceDeg, 0, 'f', 2);
    y += gap;
    for (const QString &note : notes) {
        // A note may wrap onto up to three lines. The height it really takes is measured first, so
        // the next note follows directly below it.
        const QRect room(panelLeft, y, target.right() - panelLeft - gap, 3 * labels.height());
        const QRect used = painter.boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, note);
        painter.drawText(room, Qt::AlignLeft | Qt::TextWordWrap, note);
        y += used.height() + gap / 2;
    }
    painter.restore();
    return layout;
}

} // namespace navorel
