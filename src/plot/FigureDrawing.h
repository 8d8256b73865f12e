#pragma once
// The plot as a figure for a report: the study framed whole (or as asked) in a map on a
// white page, with a title and the run's date, a legend of exactly what the map shows,
// grid labels in metres along its bottom and left edges, a scale bar of a round length, a
// north arrow (grid north up, with the meridian convergence at the map's centre where the
// zone is known), the datum and UTM zone or "local grid". The hull contours are laid on
// translucent, so that the boundaries, drawn last at full strength, stay visible: the
// outermost boundaries in red, the mean boundaries dashed, the mean widened by two
// standard deviations dotted.
//
// Sizes follow the resolution: at 96 dots per inch a line of the map is one pixel wide
// and the labels are as large as the plotter's; at 300 every size is 300/96 times larger.

#include "gis/SweptArea.h"
#include "gis/UtmZone.h"
#include "plot/FigureFrame.h"
#include "stats/ToleranceLines.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

namespace navorel {

struct FigureSettings {
    int Interval = 1; // every n-th time step of each passage, 1..100
    FigureExtent Extent;
    UtmZone Zone; // the grid's zone; unknown: a local grid
    QString Title;
    QString Date; // the run's date, shown beside the title (empty: none)
    // Swept areas to lay over the contours (none: not shown).
    const SweptAreas *Swept = nullptr;
    // Tolerance bounds to draw beside the boundaries (none: not shown).
    const ToleranceLines *Tolerance = nullptr;
};

enum class LegendSymbol { Contour, Line, DashedLine, DottedLine, WideLine, Square, Triangle, Veil };

struct LegendEntry {
    QString Text;
    QColor Colour;
    LegendSymbol Symbol;
};

// Where the figure placed its parts, in the painter's device pixels.
struct FigureLayout {
    QRect Map;                 // the map's frame
    PlotView View;             // of the map: pixel (0, 0) is the map's top-left corner
    double GridSpacing = 0;    // metres between grid lines
    double ScaleBarMetres = 0; // the scale bar's stated length
    int ScaleBarLeft = 0, ScaleBarRight = 0, ScaleBarTop = 0, ScaleBarBottom = 0;
    bool ConvergenceKnown = false;
    double ConvergenceDeg = 0;
    QString DatumText;
    std::vector<LegendEntry> Legend;
};

// Draws the figure of the run state into target (device pixels of the painter), whose
// device has dpi dots per inch.
FigureLayout DrawFigure(QPainter &painter, const QRect &target, double dpi,
                        const FigureSettings &settings);

// The round length of a scale bar for a map at scale pixels per metre: the longest of 1, 2
// and 5 times a power of ten that takes at most maxPixels.
double ScaleBarLength(double scale, double maxPixels);

// The title of the study: the first line of its area configuration, trimmed (empty when
// it has none), and the date its boundary file was written, as YYYY-MM-DD (UTC).
QString StudyTitle();
QString RunDate();

// The figure of the completed run: its title and date, its zone (the given one, else the
// one its geographic positions name; a local grid when neither is known) and, when
// ExtraOptions asks for them, its tolerance bounds, computed into tolerance.
FigureSettings CompletedRunFigure(const UtmZone &given, ToleranceLines &tolerance);

// "WGS 84 / UTM zone 33N", or "Local grid" for an unknown zone.
QString DatumText(const UtmZone &zone);

} // namespace navorel
