/*
 * Lays out the completed run's results as PDF pages and puts the run manifest beside them.
 * WriteStudyReport is the way in: it hands DrawReportPages a callback that runs the section
 * writers in page order, then finishes and commits both files. The writers read the shared run
 * state and the clearance results, and pass one PageWriter along, each starting where the last one
 * left the page position. Passages, axes, stations and contour points are numbered from 1 in the
 * state's arrays, while the vectors built here from them start at 0.
 */
#include "report/StudyReport.h"

#include "geo/PlaneDistance.h"
#include "gis/Clearances.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "io/WholeFile.h"
#include "plot/FigureDrawing.h"
#include "plot/PlotDrawing.h"
#include "plot/WholeFileDevice.h"
#include "publish/ResultsManifest.h"
#include "report/ExtentChart.h"
#include "report/ReportPages.h"
#include "state/ExtraOptions.h"
#include "state/RunRecords.h"
#include "state/Variables_graph.h"
#include "stats/FairwayWidths.h"
#include "stats/StationSummary.h"
#include "stats/ToleranceLines.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace navorel {

namespace {

QString Text(const std::string &s) { return QString::fromStdString(s); }
QString Fixed(Extended v, int decimals) { return Text(FormatFixed(v, decimals)); }

// A path inside the study folder is shown relative to it.
QString StudyPath(const std::string &path) {
    // The slash is part of the prefix so that a sibling folder is not taken for the study folder.
    // With BaseDir "/a/study", "/a/study/in/x.txt" becomes "in/x.txt", but "/a/study2/x.txt" is
    // shown in full.
    const std::string base = State.BaseDir + "/";
    // An empty BaseDir would make the prefix a bare "/" and strip the first character of every
    // absolute path, hence the test before it.
    if (!State.BaseDir.empty() && path.rfind(base, 0) == 0)
        return Text(path.substr(base.size()));
    return Text(path);
}

// Both counts are capped at the table sizes because the loops below use them as the last index
// into arrays numbered from 1. Use these and not the raw State counts as loop bounds.
std::size_t AxisCount() { return std::min<std::size_t>(State.AxisCount, MaxAxes); }
std::size_t PassageCount() { return std::min<std::size_t>(State.TrialCount, MaxPassages); }

QString YesNo(bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); }

using KeyValueRows = std::vector<std::pair<QString, QString>>;

// A list of names and values in a column of the page starting at `left`.
void KeyValues(PageWriter &page, const KeyValueRows &rows, double left, double width) {
    // The value column starts 2 mm after the 62 mm key column, and takes what is left of the width
    // given, so width must be more than 64 mm.
    const QFont font = SansFont(8.5);
    for (const auto &[key, value] : rows)
        page.Row({{key, left, Mm(62)}, {value, left + Mm(64), width - Mm(64)}}, font);
}

void WriteInputs(PageWriter &page, const std::vector<StudyFile> &inputs) {
    page.Heading(QStringLiteral("Inputs"));
    const QFont font = SansFont(8);
    // The digest cell takes this font by address, so it has to live until the Row call has
    // returned. The other cells use the row's own font.
    const QFont mono = MonoFont(7.5);
    const QFont bold = SansFont(8, true);
    const double w = page.Width();
    page.Row({{QStringLiteral("role"), 0, Mm(40)},
              {QStringLiteral("file"), Mm(41), Mm(95)},
              {QStringLiteral("bytes"), Mm(137), Mm(20), true},
              {QStringLiteral("SHA-256"), Mm(160), w - Mm(160)}},
             bold);
    for (const StudyFile &file : inputs) {
        // A file that was not found still gets its row, with the note in the digest column and no
        // byte count, so that a missing input is seen and not read as a file of 0 bytes.
        const QString digest = file.Found ? Text(file.Sha256) : QStringLiteral("(not found)");
        const QString bytes = file.Found ? QString::number(file.Bytes) : QString();
        page.Row({{Text(file.Role), 0, Mm(40)},
                  {StudyPath(file.Path), Mm(41), Mm(95)},
                  {bytes, Mm(137), Mm(20), true},
                  {digest, Mm(160), w - Mm(160), false, &mono}},
                 font);
    }
}

// The options and the counts side by side.
void WriteOptionsAndCounts(PageWriter &page) {
    const TRunOptions &run = State.RunOptions;
    KeyValueRows options = {
        {QStringLiteral("Save extra files to disk"), YesNo(run.SaveExtraFiles)},
        {QStringLiteral("Heading from"),
         run.HeadingFromCompass ? QStringLiteral("compass") : QStringLiteral("2 positions")},
        {QStringLiteral("Coordinates"),
         run.LatLonInput ? QStringLiteral("Lat Lon") : QStringLiteral("UTM")},
        {QStringLiteral("Probability of collision"), YesNo(run.CollisionProbability)},
        {QStringLiteral("North orientation"), QStringLiteral("%1 deg").arg(run.NorthOrientation)},
        {QStringLiteral("Station statistics file"),
         YesNo(ExtraOptions.StationStatistics || CompletedRun().Clearances)},
        {QStringLiteral("Coverage of the tolerance bounds"),
         Fixed(100 * ExtraOptions.Coverage, 1) + QStringLiteral(" %")},
        {QStringLiteral("Confidence of the tolerance bounds"),
         Fixed(100 * ExtraOptions.Confidence, 1) + QStringLiteral(" %")},
        {QStringLiteral("True headings converted to grid"), YesNo(ExtraOptions.GridHeadings)},
    };
    // This row is added only for a run with clearances, so a run without them shows no such line
    // rather than a "no". Such a run also turns the station statistics row above to "yes",
    // whatever the option itself says.
    if (CompletedRun().Clearances)
        options.push_back({QStringLiteral("Clearances to the chart features"), YesNo(true)});
    // The totals are the raw State counts except for the axes, which are capped. The detail rows
    // that follow stop at the capped counts, so they can be fewer than the total of passages
    // printed here.
    KeyValueRows counts = {
        {QStringLiteral("Axes"), QString::number(AxisCount())},
        {QStringLiteral("Chart features"), QString::number(State.FeatureCount)},
        {QStringLiteral("Ship contour points"), QString::number(State.HullCount)},
        {QStringLiteral("Dense contour points (every 2 m)"), QString::number(State.DenseCount)},
        {QStringLiteral("Passages"), QString::number(State.TrialCount)},
    };
    for (std::size_t t = 1; t <= PassageCount(); ++t)
        counts.push_back(
            {QStringLiteral("  passage %1: %2").arg(t).arg(Text(NamePart(State.TrialList[t]))),
             QStringLiteral("%1 records").arg(State.RecordCount[t])});
    for (std::size_t a = 1; a <= AxisCount(); ++a)
        counts.push_back({QStringLiteral("  axis %1").arg(a),
                          QStringLiteral("%1 stations every %2 m")
                              .arg(State.OutputStationCount[a])
                              .arg(Fixed(State.AxisTable.Discretization[a], 1))});

    // The two lists are set side by side by remembering the top, writing the options in the left
    // half, and moving the page position back up for the counts.
    const double half = page.Width() / 2;
    const double top = page.Top();
    page.Heading(QStringLiteral("Options"));
    KeyValues(page, options, 0, half - Mm(4));
    // A bottom above the old top can only mean a new page was begun. For example, from top 600 to
    // bottom 1100 the counts go back to 600; from top 1800 to bottom 300 they stay at 300, below
    // the options' last rows.
    const double optionsBottom = page.Top();
    // The counts start beside the options unless the options went on to another page.
    if (optionsBottom > top)
        page.SetTop(top);
    page.Heading(QStringLiteral("Counts"), half);
    KeyValues(page, counts, half, half);
    // If the counts end higher than the options, the position moves down to the end of the
    // options. Without this the next heading would be printed over the longer left column.
    if (page.Top() < optionsBottom)
        page.SetTop(optionsBottom);
}

// What the input checks found likely wrong but let pass, as the run's manifest has it.
void WriteWarnings(PageWriter &page) {
    const std::vector<std::string> &warnings = RunWarnings();
    if (warnings.empty())
        return;
    page.Heading(QStringLiteral("Warnings"));
    for (const std::string &warning : warnings)
        page.Paragraph(QString::fromStdString(warning));
}

// The note explains the bounds that the charts and the station tables show, and lists the factor
// for each sample size this run can have. As an example, a mean of 10 m with an sd of 2 m and k =
// 2.32 gives a bound of 14.64 m, where mean + 2 sd gives 14 m.
void WriteToleranceNote(PageWriter &page) {
    page.Heading(QStringLiteral("Tolerance bounds"));
    QString factors;
    // A standard deviation needs two values, so the list starts at 2. Stations differ in how many
    // passages reached them, so every n up to the passage count is listed. With 0 or 1 passages
    // the list stays empty and its paragraph is left out.
    for (int n = 2; n <= static_cast<int>(PassageCount()); ++n) {
        if (!factors.isEmpty())
            factors += QStringLiteral(", ");
        factors += QStringLiteral("%1: %2").arg(n).arg(Fixed(ToleranceFactorFor(n), 3));
    }
    page.Paragraph(
        QStringLiteral(
            "At every station the tolerance bounds are mean + k sd of the max offsets and "
            "mean - k sd of the min offsets of the passages that reached it. With k the exact "
            "two-sided normal tolerance factor for the station's number of passages n, at least "
            "%1 % of all passages stay within each bound's interval with a confidence of %2 %. "
            "The boundary file's mean \u00b1 2 sd assures no such coverage for small samples: for "
            "n = 20 a coverage of 90 % at 95 % confidence needs k = 2.32.")
            .arg(Fixed(100 * ExtraOptions.Coverage, 1))
            .arg(Fixed(100 * ExtraOptions.Confidence, 1)));
    if (!factors.isEmpty())
        page.Paragraph(QStringLiteral("k by passages counted: ") + factors + QStringLiteral("."));
}

// Scales the contour to fit the box with one factor for both directions, so the hull keeps its
// proportions. With fewer than two points only the frame is drawn. The painter's pen, brush and
// font are put back at the end.
void DrawShipContour(QPainter &painter, const QRectF &box, double lineWidth) {
    const std::size_t n = std::min<std::size_t>(State.HullCount, MaxHullPoints);
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 0), lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    if (n >= 2) {
        // The huge start values are replaced by the first point, so the bounds come from the
        // contour alone. The reference point is not counted in, and can lie off the centre of the
        // drawing.
        double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
        for (std::size_t i = 1; i <= n; ++i) {
            xMin = std::min(xMin, State.HullContour[i].x);
            xMax = std::max(xMax, State.HullContour[i].x);
            yMin = std::min(yMin, State.HullContour[i].y);
            yMax = std::max(yMax, State.HullContour[i].y);
        }
        // The floor keeps the divisions below from dividing by zero when the points all share one
        // x or one y.
        const double spanX = std::max(xMax - xMin, 1e-9);
        const double spanY = std::max(yMax - yMin, 1e-9);
        // The larger margin at the top keeps the outline clear of the caption, which is written
        // there last.
        const QRectF inner = box.adjusted(Mm(4), Mm(10), -Mm(4), -Mm(4));
        // The tighter direction decides. In an inner area of 132 by 26 mm, a hull of 200 by 30 m
        // allows 0.66 mm per metre lengthwise and 0.87 across, so 0.66 is used.
        const double scale = std::min(inner.width() / spanX, inner.height() / spanY);
        const QPointF centre = inner.center();
        // Ahead to the right, port upwards; the reference point marked by a cross.
        const auto P = [&](double x, double y) {
            // The middle of the contour's bounds lands on the centre of the area. With x from -90
            // to 110 m the middle is 10, so the reference point is drawn 10 m to scale left of the
            // centre. The y term is subtracted because the painter's y grows downwards.
            return QPointF(centre.x() + (x - (xMin + xMax) / 2) * scale,
                           centre.y() - (y - (yMin + yMax) / 2) * scale);
        };
        QPolygonF outline;
        for (std::size_t i = 1; i <= n; ++i)
            outline << P(State.HullContour[i].x, State.HullContour[i].y);
        painter.setPen(QPen(QColor(0, 70, 220), 2 * lineWidth));
        painter.drawPolyline(outline);
        painter.setPen(QPen(QColor(220, 0, 0), lineWidth));
        const QPointF origin = P(0, 0);
        painter.drawLine(origin - QPointF(Mm(1.5), 0), origin + QPointF(Mm(1.5), 0));
        painter.drawLine(origin - QPointF(0, Mm(1.5)), origin + QPointF(0, Mm(1.5)));
        painter.setPen(QColor(0, 0, 0));
        painter.setFont(SansFont(8));
        painter.drawText(box.adjusted(Mm(2), Mm(1), -Mm(2), 0), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Ship contour: %1 points, %2 m long, %3 m wide "
                                        "(ahead to the right, port up; + the reference point)")
                             .arg(n)
                             .arg(Fixed(xMax - xMin, 2))
                             .arg(Fixed(yMax - yMin, 2)));
    }
    painter.restore();
}

// The plot as a figure framed by the whole study, whatever the window showed.
void WritePlotPage(PageWriter &page, QPainter &painter, const ReportSettings &settings) {
    page.NewPage();
    page.Heading(QStringLiteral("Plot"));
    // Passed by reference when the figure is set up, and declared in this scope so that it
    // outlives the drawing of the figure.
    ToleranceLines tolerance;
    FigureSettings figure = CompletedRunFigure(UtmZone(), tolerance);
    figure.Interval = settings.Interval;
    // The 45 mm kept free are what follows the figure: a gap of 3 mm and then the 42 mm advanced
    // for the ship contour, whose frame is 40 mm high. Change these together, or the contour runs
    // off the page. On a tall page the limit of two thirds of the width applies instead.
    const double height = std::min(page.Left() - Mm(45), page.Width() * 2 / 3);
    // Saved and restored around the figure so that the settings it makes on the painter do not
    // carry over into the following sections.
    painter.save();
    DrawFigure(painter,
               QRect(0, static_cast<int>(page.Top()), static_cast<int>(page.Width()),
                     static_cast<int>(height)),
               Resolution, figure);
    painter.restore();
    page.Advance(height + Mm(3));
    DrawShipContour(painter, QRectF(0, page.Top(), page.Width() / 2, Mm(40)), Mm(0.2));
    page.Advance(Mm(42));
}

// Builds one summary per reported station, in order, so that the entry at index i belongs to
// station i + 1. WriteAxisWidths relies on that order to name a station.
std::vector<StationSummary> AxisSummaries(std::uint8_t axis) {
    std::vector<StationSummary> summaries;
    const std::size_t stations = std::min<std::size_t>(State.OutputStationCount[axis], MaxStations);
    summaries.reserve(stations);
    for (std::size_t k = 1; k <= stations; ++k)
        summaries.push_back(SummariseKeptStation(axis, static_cast<int>(k)));
    return summaries;
}

// The widest extents the tolerance bounds and the two-standard-deviation bounds ask for.
QString AxisWidths(const std::vector<StationSummary> &summaries) {
    // These point into the caller's vector, which must stay unchanged until the sentence has been
    // put together.
    const StationSummary *upper = nullptr;
    const StationSummary *lower = nullptr;
    Extended twoSdUpper = -1e300L, twoSdLower = 1e300L;
    for (const StationSummary &s : summaries) {
        // Stations with fewer than two passages or without a tolerance factor have no bounds to
        // compare. They are left out of the 2 sd extremes too, so both kinds of bound are taken
        // over the same stations.
        if (s.Passages < 2 || !(s.Factor > 0))
            continue;
        // The strict comparison keeps the first station when several share the extreme. The upper
        // and the lower extreme are sought separately and may come from different stations.
        if (upper == nullptr || s.ToleranceUpper > upper->ToleranceUpper)
            upper = &s;
        if (lower == nullptr || s.ToleranceLower < lower->ToleranceLower)
            lower = &s;
        twoSdUpper = std::max(twoSdUpper, s.MeanMax + 2 * s.SdMax);
        twoSdLower = std::min(twoSdLower, s.MeanMin - 2 * s.SdMin);
    }
    // The first station that counts sets both pointers, so testing one covers the other. It also
    // means the 1e300 start values of the 2 sd extremes are never printed.
    if (upper == nullptr)
        return QStringLiteral("No station was reached by two passages or more: no tolerance "
                              "bounds.");
    return QStringLiteral("With coverage %1 % and confidence %2 % the passages reach up to "
                          "%3 m on the positive side (station %4) and down to %5 m on the "
                          "negative side (station %6); mean \u00b1 2 sd gives %7 m and %8 m.")
        .arg(Fixed(100 * ExtraOptions.Coverage, 1))
        .arg(Fixed(100 * ExtraOptions.Confidence, 1))
        .arg(Fixed(upper->ToleranceUpper, 2))
        .arg(upper->Station)
        .arg(Fixed(lower->ToleranceLower, 2))
        .arg(lower->Station)
        .arg(Fixed(twoSdUpper, 2))
        .arg(Fixed(twoSdLower, 2));
}

// A heading and a width of the station table. The cells are set from left to right by adding up
// the widths.
struct Column {
    const char *Title;
    double WidthMm;
};

// StationRow fills its texts by position in this list, so a column added, moved or removed here
// needs the same change in the indices there. The widths add up to 268 mm, which leaves 29 mm of
// the 297 mm of a landscape A4 sheet for both margins.
const Column TableColumns[] = {
    {"station", 12}, {"along m", 16}, {"n", 7},        {"mean max", 15}, {"sd max", 13},
    {"max", 15},     {"q90 max", 15}, {"q95 max", 15}, {"tol max", 15},  {"mean min", 15},
    {"sd min", 13},  {"min", 15},     {"q10 min", 15}, {"q05 min", 15},  {"tol min", 15},
    {"edge m", 15},  {"P(edge)", 14}, {"P low", 14},   {"P high", 14},
};
constexpr std::size_t ColumnCount = std::size(TableColumns);

// Taking the array by reference with its size makes a row with another number of texts fail to
// compile. Each cell is 1 mm narrower than its column to keep neighbouring numbers apart: the
// first covers 0 to 11 mm, and the second starts at 12.
std::vector<PageWriter::Cell> TableCells(const QString (&texts)[ColumnCount]) {
    std::vector<PageWriter::Cell> cells;
    double left = 0;
    for (std::size_t c = 0; c < ColumnCount; ++c) {
        const double width = Mm(TableColumns[c].WidthMm);
        cells.push_back({texts[c], left, width - Mm(1), true});
        left += width;
    }
    return cells;
}

void TableHeader(PageWriter &page) {
    QString texts[ColumnCount];
    for (std::size_t c = 0; c < ColumnCount; ++c)
        texts[c] = QString::fromLatin1(TableColumns[c].Title);
    page.Row(TableCells(texts), SansFont(7, true));
}

// Fills only the figures the station's data can support; the other texts stay empty and print as
// blank cells, so that a missing value is not mistaken for 0.
void StationRow(PageWriter &page, const StationSummary &s, double discretization) {
    QString t[ColumnCount];
    t[0] = QString::number(s.Station);
    // The distance from the start of the axis is the station number times the spacing: station 5
    // at a spacing of 25 m is shown as 125.0.
    t[1] = Fixed(static_cast<Extended>(s.Station) * discretization, 1);
    t[2] = QString::number(s.Passages);
    if (s.Passages >= 1) {
        t[3] = Fixed(s.MeanMax, 2);
        t[5] = Fixed(s.MaxOfMax, 2);
        t[6] = Fixed(s.MaxQ90, 2);
        t[7] = Fixed(s.MaxQ95, 2);
        t[9] = Fixed(s.MeanMin, 2);
        t[11] = Fixed(s.MinOfMin, 2);
        t[12] = Fixed(s.MinQ10, 2);
        t[13] = Fixed(s.MinQ05, 2);
    }
    // One passage gives a mean and extremes but no spread, so the sd cells need two. The tolerance
    // cells need a positive factor as well.
    if (s.Passages >= 2) {
        t[4] = Fixed(s.SdMax, 2);
        t[10] = Fixed(s.SdMin, 2);
    }
    if (s.Passages >= 2 && s.Factor > 0) {
        t[8] = Fixed(s.ToleranceUpper, 2);
        t[14] = Fixed(s.ToleranceLower, 2);
    }
    // The edge figures depend on their own flags and not on the passage count, so a station no
    // passage reached can still show its edge distance.
    if (s.HasEdge)
        t[15] = Fixed(s.EdgeDistance, 2);
    if (s.HasEdgeProbability) {
        t[16] = Fixed(s.EdgeProbability, 4);
        t[17] = Fixed(s.EdgeProbabilityLow, 4);
        t[18] = Fixed(s.EdgeProbabilityHigh, 4);
    }
    page.Row(TableCells(t), SansFont(7));
}

// Puts the axis on a new page: description, widest extents, chart, then the station table, which
// may run over several pages.
void WriteAxis(PageWriter &page, QPainter &painter, std::uint8_t axis) {
    const TAxisTable &a = State.AxisTable;
    const std::vector<StationSummary> summaries = AxisSummaries(axis);
    page.NewPage();
    page.Heading(QStringLiteral("Axis %1").arg(axis));
    page.Paragraph(QStringLiteral("From (%1, %2) to (%3, %4), a station every %5 m, %6 stations "
                                  "reported. Offsets in metres, positive on the side with the "
                                  "larger northing.")
                       .arg(Fixed(a.StartX[axis], 2))
                       .arg(Fixed(a.StartY[axis], 2))
                       .arg(Fixed(a.StopX[axis], 2))
                       .arg(Fixed(a.StopY[axis], 2))
                       .arg(Fixed(a.Discretization[axis], 1))
                       .arg(summaries.size()));
    page.Paragraph(AxisWidths(summaries));
    // The chart is at most 80 mm high and leaves at least 20 mm below it, so that the table's
    // header and first rows can follow on the same page.
    const double chartHeight = std::min(Mm(80), page.Left() - Mm(20));
    painter.setFont(SansFont(7.5));
    DrawExtentChart(painter, QRectF(0, page.Top(), page.Width(), chartHeight), summaries,
                    a.Discretization[axis], Mm(0.18));
    page.Advance(chartHeight + Mm(3));
    TableHeader(page);
    // The height is measured for the painter's own device, since font metrics depend on its
    // resolution. The font must be the one StationRow uses, or the test for a full page no longer
    // fits the rows. The 15 % is spacing between lines.
    const double rowHeight = QFontMetricsF(SansFont(7), painter.device()).height() * 1.15;
    for (const StationSummary &s : summaries) {
        // The break is made here, before the row is written, so that the new page gets its
        // "continued" line and a header first.
        if (page.Left() < rowHeight) {
            page.NewPage();
            page.Paragraph(QStringLiteral("Axis %1, continued").arg(axis));
            TableHeader(page);
        }
        StationRow(page, s, a.Discretization[axis]);
    }
}

// A table of fixed columns (widths in millimetres), numbers right-aligned.
void TableRow(PageWriter &page, const std::vector<std::pair<QString, double>> &cells, bool bold) {
    std::vector<PageWriter::Cell> row;
    double left = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        // The second and fourth cells are left-aligned because they hold the trial and file names
        // in the tables that use this. A new table with its names in other places would come out
        // misaligned.
        row.push_back({cells[c].first, left, Mm(cells[c].second) - Mm(1), c != 1 && c != 3});
        left += Mm(cells[c].second);
    }
    page.Row(row, SansFont(7, bold));
}

// Passage and feature numbers are used directly as indices, with no shift, because both tables are
// numbered from 1 like the numbers printed in the report.
QString TrialOf(int passage) {
    return Text(NamePart(State.TrialList[static_cast<std::size_t>(passage)]));
}
QString FeatureFileOf(int feature) {
    return Text(State.FeatureTable[static_cast<std::size_t>(feature)].FileName);
}

// The closest approaches: passage, trial, feature, file, clearance, step, time, position.
const double ClearanceColumnsMm[] = {14, 40, 14, 50, 20, 14, 18, 28, 28};
// The titles here, the texts in ClearanceRow and ClearanceColumnsMm are matched by position. The
// loops run over the titles and the texts, so the width list must have at least as many entries,
// and the order must agree in the three.
void ClearanceHeader(PageWriter &page) {
    const char *titles[] = {"passage", "trial",  "feature",  "file",    "clearance m",
                            "step",    "time s", "ship x m", "ship y m"};
    std::vector<std::pair<QString, double>> cells;
    for (std::size_t c = 0; c < std::size(titles); ++c)
        cells.push_back({QString::fromLatin1(titles[c]), ClearanceColumnsMm[c]});
    TableRow(page, cells, true);
}
void ClearanceRow(PageWriter &page, const Clearance &c) {
    const QString texts[] = {
        QString::number(c.Passage), TrialOf(c.Passage),      QString::number(c.Feature),
        FeatureFileOf(c.Feature),   Fixed(c.Distance, 3),    QString::number(c.Step),
        Fixed(c.Time, 2),           Fixed(c.Reference.x, 2), Fixed(c.Reference.y, 2)};
    std::vector<std::pair<QString, double>> cells;
    for (std::size_t i = 0; i < std::size(texts); ++i)
        cells.push_back({texts[i], ClearanceColumnsMm[i]});
    TableRow(page, cells, false);
}

// The passages that touched an obstacle or a fairway edge or crossed it with the reference
// point, the passages that crossed the lines to cross, the three least clearances to
// obstacles and edges, and the features not measured. A line to cross is meant to be
// crossed: it is never a contact, and its clearance of 0 is no least clearance.
void WriteClearanceSummary(PageWriter &page) {
    const ClearanceResults &results = LastClearances();
    page.Heading(QStringLiteral("Clearances to the chart features"));
    // The lists hold pointers into the result rows, so the results must not be replaced while the
    // section is being written.
    std::vector<const Clearance *> met, crossed;
    std::vector<int> passages, touching, crossing;
    // A passage has a row for each feature it was measured against, so numbers already listed are
    // skipped. Twelve rows from 3 passages and 4 features count as 3 passages.
    const auto add = [](std::vector<int> &list, int passage) {
        if (std::find(list.begin(), list.end(), passage) == list.end())
            list.push_back(passage);
    };
    bool lines = false;
    for (const Clearance &c : results.Rows) {
        add(passages, c.Passage);
        if (c.Role == FeatureRole::Line) {
            lines = true;
            // Either sign is enough: the hull passed over the line, or the track of the reference
            // point met it.
            if (c.Crossings > 0 || c.Crossed) {
                crossed.push_back(&c);
                add(crossing, c.Passage);
            }
        } else if (c.Contact || c.Crossed) {
            // The table takes more than the headline counts. If passage 2 touches two features and
            // passage 5 only crosses an edge with its reference point, the table has three rows
            // but the headline counts one passage, since only contact enters the list of those
            // touching.
            met.push_back(&c);
            if (c.Contact)
                add(touching, c.Passage);
        }
    }
    QString headline = QStringLiteral("%1 of %2 passages touched an obstacle or a fairway edge.")
                           .arg(touching.size())
                           .arg(passages.size());
    // Said only if the results hold a line to cross, even when no passage crossed it; a study
    // without such lines gets no "0 crossed".
    if (lines)
        headline += QStringLiteral(" %1 crossed a line to cross.").arg(crossing.size());
    page.Paragraph(headline);
    if (met.empty()) {
        page.Paragraph(QStringLiteral("No passage touched an obstacle or a fairway edge or "
                                      "crossed one with its reference point."));
    } else {
        page.Paragraph(QStringLiteral("Passages that touched an obstacle or a fairway edge with "
                                      "the hull (time steps of the first and last contact) or "
                                      "crossed it with the ship's reference point:"));
        const double widths[] = {14, 40, 14, 50, 30, 18};
        const char *titles[] = {"passage", "trial", "feature", "file", "contact steps", "crossed"};
        std::vector<std::pair<QString, double>> header;
        for (std::size_t i = 0; i < std::size(titles); ++i)
            header.push_back({QString::fromLatin1(titles[i]), widths[i]});
        TableRow(page, header, true);
        for (const Clearance *c : met) {
            // Blank for a row that is listed only because the reference point crossed the feature:
            // with no contact there are no first and last steps to show.
            const QString contact =
                c->Contact ? QStringLiteral("%1 to %2").arg(c->FirstContact).arg(c->LastContact)
                           : QString();
            TableRow(page,
                     {{QString::number(c->Passage), widths[0]},
                      {TrialOf(c->Passage), widths[1]},
                      {QString::number(c->Feature), widths[2]},
                      {FeatureFileOf(c->Feature), widths[3]},
                      {contact, widths[4]},
                      {c->Line ? YesNo(c->Crossed) : QString(), widths[5]}},
                     false);
        }
    }
    if (lines && !crossed.empty()) {
        page.Paragraph(QStringLiteral("Lines to cross that passages crossed: how often the hull "
                                      "crossed the line (runs of time steps over it) and "
                                      "whether the ship's reference point's track met it:"));
        const double widths[] = {14, 40, 14, 50, 30, 18};
        const char *titles[] = {"passage", "trial", "feature", "file", "crossings", "track"};
        std::vector<std::pair<QString, double>> header;
        for (std::size_t i = 0; i < std::size(titles); ++i)
            header.push_back({QString::fromLatin1(titles[i]), widths[i]});
        TableRow(page, header, true);
        for (const Clearance *c : crossed)
            TableRow(page,
                     {{QString::number(c->Passage), widths[0]},
                      {TrialOf(c->Passage), widths[1]},
                      {QString::number(c->Feature), widths[2]},
                      {FeatureFileOf(c->Feature), widths[3]},
                      {QString::number(c->Crossings), widths[4]},
                      {c->Line ? YesNo(c->Crossed) : QString(), widths[5]}},
                     false);
    }
    std::vector<const Clearance *> least;
    for (const Clearance &c : results.Rows)
        if (c.Role != FeatureRole::Line)
            least.push_back(&c);
    // The stable sort keeps rows of equal clearance in the order of the results, so the same
    // results give the same three rows. Distances of 12.5, 0, 3.2, 0 and 7.1 give the two zeros in
    // their original order, then 3.2.
    std::stable_sort(least.begin(), least.end(), [](const Clearance *a, const Clearance *b) {
        return a->Distance < b->Distance;
    });
    // Cut only when longer, because resizing a shorter list would fill it up with null pointers
    // that the loop below would then follow.
    if (least.size() > 3)
        least.resize(3);
    if (!least.empty()) {
        page.Paragraph(QStringLiteral("The three least clearances to obstacles and fairway edges "
                                      "(metres; the time step and the reference point where "
                                      "each was first met):"));
        ClearanceHeader(page);
        for (const Clearance *c : least)
            ClearanceRow(page, *c);
    }
    // Taken from the list of features and not from the rows, as it is the feature that carries the
    // status. The two-argument form of arg replaces both places in one pass, so a percent sign in
    // a file name is not taken for a placeholder.
    QStringList unmeasured;
    for (const FeatureClearance &f : results.Features)
        if (f.Status != ClearanceStatus::Measured)
            unmeasured << QStringLiteral("%1 (%2)").arg(
                FeatureFileOf(f.Feature), QString::fromLatin1(ClearanceStatusName(f.Status)));
    if (!unmeasured.isEmpty())
        page.Paragraph(QStringLiteral("Chart features not measured: %1.")
                           .arg(unmeasured.join(QStringLiteral(", "))));
}

// Per axis: the swept widths along the stations against the available width, the station
// of least margin, and the clearances of the features within the axis's reach (the
// largest extent or edge distance met along it).
void WriteAxisWidths(PageWriter &page, QPainter &painter, std::uint8_t axis) {
    const TAxisTable &a = State.AxisTable;
    const std::vector<StationSummary> summaries = AxisSummaries(axis);
    // Kept in step with the summaries: the same index means the same station in both, here and in
    // the chart below.
    std::vector<SweptWidths> widths;
    for (const StationSummary &s : summaries)
        widths.push_back(StationWidths(s));
    const Extended beam = ShipBeam();
    page.NewPage();
    page.Heading(QStringLiteral("Axis %1: swept widths and clearances").arg(axis));

    const SweptWidths *least = nullptr;
    std::size_t leastStation = 0;
    // Grows to the largest distance from the axis met at any station, on either side. Extents of
    // 42.5 and -61 m with an edge at 75 m give 75. Offsets on the negative side are below zero,
    // hence the absolute values. It later decides which features are listed.
    double reach = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const SweptWidths &w = widths[i];
        const StationSummary &s = summaries[i];
        if (s.Passages >= 1)
            reach = std::max({reach, std::fabs(static_cast<double>(s.MaxOfMax)),
                              std::fabs(static_cast<double>(s.MinOfMin))});
        // Edge distances count towards the reach even at stations without passages, so this comes
        // before the test that skips stations for the margin.
        for (const EdgeReach *side : {&w.Right, &w.Left})
            if (side->Has)
                reach = std::max(reach, static_cast<double>(side->Distance));
        // A margin needs an edge on both sides and at least one passage; without them there is no
        // available width or no swept width to compare.
        if (!w.Right.Has || !w.Left.Has || w.Passages < 1)
            continue;
        // Edges at 60 and 75 m with a swept width of 110 m leave a margin of 25 m. It turns
        // negative where the passages swept more than the available width, and such a station then
        // wins as the least.
        const Extended margin = w.Right.Distance + w.Left.Distance - w.Outermost;
        // Only the pointer is kept, so the best margin so far is worked out again from it. On
        // equal margins the first station along the axis stays.
        if (least == nullptr ||
            margin < least->Right.Distance + least->Left.Distance - least->Outermost) {
            least = &w;
            leastStation = i + 1;
        }
    }
    if (least == nullptr) {
        page.Paragraph(QStringLiteral("No station reached by a passage has fairway edges on "
                                      "both sides: no margin."));
    } else {
        const Extended available = least->Right.Distance + least->Left.Distance;
        QString text =
            QStringLiteral("Least margin at station %1 (%2 m along the axis): "
                           "available width %3 m, outermost swept width %4 m")
                .arg(leastStation)
                .arg(Fixed(static_cast<Extended>(leastStation) * a.Discretization[axis], 1))
                .arg(Fixed(available, 2))
                .arg(Fixed(least->Outermost, 2));
        // The width is given in ship's beams only when the beam is known to be positive, which
        // also keeps the division from a zero divisor. A swept width of 110 m and a beam of 32 m
        // read as 3.44 beams.
        if (beam > 0)
            text += QStringLiteral(" (%1 beams of %2 m)")
                        .arg(Fixed(least->Outermost / beam, 2))
                        .arg(Fixed(beam, 2));
        page.Paragraph(
            text + QStringLiteral(", margin %1 m.").arg(Fixed(available - least->Outermost, 2)));
    }

    // Makes the function that gives a chart line its value at a station: it writes the chosen
    // member into v and returns whether that station has it. The functions refer to the local
    // vector of widths, so they must not be kept beyond this method.
    const auto width = [&widths](Extended SweptWidths::*member, bool (*has)(const SweptWidths &)) {
        return [&widths, member, has](std::size_t i, double &v) {
            v = static_cast<double>(widths[i].*member);
            return has(widths[i]);
        };
    };
    // These capture nothing, which is what lets them convert to the plain function pointer that
    // width takes.
    const auto some = [](const SweptWidths &w) { return w.Passages >= 1; };
    const auto spread = [](const SweptWidths &w) { return w.HasSpread; };
    const auto tolerance = [](const SweptWidths &w) { return w.HasTolerance; };
    // The lines have different conditions, as the statistics behind them do: one passage gives the
    // outermost and mean widths, while spread and tolerance go by their own flags. The available
    // width needs both edges but no passage, so it is written out here and not made with width.
    const std::vector<ChartSeries> lines = {
        {QStringLiteral("outermost extents"), OutermostPen, {width(&SweptWidths::Outermost, some)}},
        {QStringLiteral("mean"), MeanPen, {width(&SweptWidths::Mean, some)}},
        {QStringLiteral("mean \u00b1 2 sd"), SpreadPen, {width(&SweptWidths::TwoSd, spread)}},
        {QStringLiteral("tolerance bounds"),
         TolerancePen,
         {width(&SweptWidths::Tolerance, tolerance)}},
        {QStringLiteral("available width"), EdgePen, {[&widths](std::size_t i, double &v) {
             v = static_cast<double>(widths[i].Right.Distance + widths[i].Left.Distance);
             return widths[i].Right.Has && widths[i].Left.Has;
         }}}};
    // At most 80 mm, with 30 mm kept below for the text and the first rows of the feature table.
    const double chartHeight = std::min(Mm(80), page.Left() - Mm(30));
    painter.setFont(SansFont(7.5));
    DrawStationChart(
        painter, QRectF(0, page.Top(), page.Width(), chartHeight), summaries.size(),
        a.Discretization[axis], Mm(0.18), lines,
        QStringLiteral("distance along the axis [m]; swept widths across the axis [m]"));
    page.Advance(chartHeight + Mm(3));

    // The features whose closest approach of all passages lies within the axis's reach.
    const TPoint start{a.StartX[axis], a.StartY[axis]}, stop{a.StopX[axis], a.StopY[axis]};
    // Each feature is represented by the row of its closest passage. Requiring at least one
    // passage keeps out features for which no closest passage exists. Unlike the summary of least
    // clearances, this does not leave out lines to cross.
    std::vector<const Clearance *> near;
    const ClearanceResults &results = LastClearances();
    // The distance is from the feature's point in that row to the axis as a segment, not as an
    // endless line. For an axis from (0, 0) to (1000, 0), a point at (1060, 80) is 100 m away, so
    // a reach of 90 m leaves it out although it is only 80 m to the side.
    for (const FeatureClearance &f : results.Features)
        for (const Clearance &c : results.Rows)
            if (c.Feature == f.Feature && c.Passage == f.MinPassage && f.Passages >= 1 &&
                PointSegmentDistance<Extended>(c.FeaturePoint, start, stop) <= reach)
                near.push_back(&c);
    if (near.empty()) {
        page.Paragraph(
            QStringLiteral("No chart feature lies within %1 m of the axis.").arg(Fixed(reach, 1)));
        return;
    }
    page.Paragraph(QStringLiteral("Chart features within %1 m of the axis: the least clearance "
                                  "of all passages, where and when it was first met.")
                       .arg(Fixed(reach, 1)));
    ClearanceHeader(page);
    for (const Clearance *c : near)
        ClearanceRow(page, *c);
}

} // namespace

// Goes through drawing, finishing and committing in turn, and returns at the first failure with
// the reason in error. On success error is left as the caller passed it.
bool WriteStudyReport(const std::string &path, const ReportSettings &settings, std::string &error) {
    // Tested before the device is opened, so a call without a completed run does not touch the
    // path at all.
    if (State.BaseDir.empty()) {
        error = "no run has completed: there is nothing to report";
        return false;
    }
    // The statistics raise no floating-point flag that a later run would take for its own.
    // The report and its manifest are each written whole beside their places and take
    // their names together, only when both are complete on disk.
    WholeFileDevice file(path, WholeFile::Durability::Synced);
    if (!file.isOpen()) {
        error = "cannot write the report " + file.Error();
        return false;
    }
    // The callback captures by reference and is meant to run within this call. The order of the
    // calls in it is the order of the sections in the report; the plot and each axis begin their
    // own page.
    const bool drawn = DrawReportPages(
        file, QStringLiteral("Navorel study report"), [&](PageWriter &page, QPainter &painter) {
            page.Title(QStringLiteral("Navorel study report"));
            page.Paragraph(QStringLiteral("Study folder %1, reported %2 UTC.")
                               .arg(Text(State.BaseDir))
                               .arg(QDateTime::currentDateTimeUtc().toString(
                                   QStringLiteral("yyyy-MM-dd HH:mm"))));
            // The clearance sections read the results of the last clearance calculation, so they
            // are written only if the completed run made one. The same test guards the widths of
            // each axis.
            if (CompletedRun().Clearances)
                WriteClearanceSummary(page);
            WriteOptionsAndCounts(page);
            WriteWarnings(page);
            WriteToleranceNote(page);
            WriteInputs(page, StudyInputs());
            WritePlotPage(page, painter, settings);
            for (std::size_t axis = 1; axis <= AxisCount(); ++axis) {
                WriteAxis(page, painter, static_cast<std::uint8_t>(axis));
                if (CompletedRun().Clearances)
                    WriteAxisWidths(page, painter, static_cast<std::uint8_t>(axis));
            }
        });
    if (!drawn) {
        // Gives up the partly written pages so that they do not take the report's name.
        file.Abandon();
        error = "cannot draw the report " + path;
        return false;
    }
    // The report is finished before the manifest is begun, so a report that cannot be written out
    // ends here without a manifest being started.
    if (!file.Finish()) {
        error = "cannot write the report " + file.Error();
        return false;
    }
    WholeFile manifest(ManifestPathFor(path), WholeFile::Durability::Synced);
    WriteRunManifest(manifest, NamePart(path));
    if (!manifest.Finish()) {
        // The report is complete by now but not yet under its name, so it can still be given up.
        // It would otherwise be published without its manifest.
        file.Abandon();
        error = "cannot write the manifest " + manifest.Error();
        return false;
    }
    // The report takes its name first. If that fails the manifest is given up as well, so that no
    // manifest appears for a report that is not there.
    if (!file.Commit()) {
        manifest.Abandon();
        error = "cannot write the report " + file.Error();
        return false;
    }
    if (!manifest.Commit()) {
        error = "cannot write the manifest " + manifest.Error();
        return false;
    }
    return true;
}

} // namespace navorel
