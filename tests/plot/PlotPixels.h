#pragma once
// Small helpers for the drawing tests: a run state reduced to a plain view, and pixel
// checks on a rendered picture.

#include "plot/PlotDrawing.h"
#include "state/Variables_graph.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace navorel::testing {

// A 904 m plot window from (0, 0) at its configured centre: at zoom 1 one pixel is one
// metre, the pixel column of x is x and the row of y is 602 - y. The grid lines then lie
// on every 100th column and on rows 2, 102, ..., 502.
inline void PlainPlotState() {
    State.ViewWindow = {0, 904, 0, 452, 301};
    State.FeatureCount = 0;
    State.AxisCount = 0;
    State.TrialCount = 0;
    State.HullCount = 0;
    State.BoundaryRowCount = 0;
}

inline int Row(double y) { return 602 - static_cast<int>(y); }

inline QImage RenderPlot(const PlotSettings &settings = PlotSettings()) {
    QImage image(settings.Width, settings.Height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    DrawPlot(painter, settings);
    return image;
}

inline QColor At(const QImage &image, int x, int y) { return image.pixelColor(x, y); }

inline int CountColour(const QImage &image, const QColor &colour, const QRect &area) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++count;
    return count;
}

inline int CountColour(const QImage &image, const QColor &colour) {
    return CountColour(image, colour, image.rect());
}

inline const QColor Blue{0, 0, 255};
inline const QColor Grey{128, 128, 128};
inline const QColor White{255, 255, 255};
inline const QColor Red{255, 0, 0};
inline const QColor Lime{0, 255, 0};
inline const QColor Aqua{0, 255, 255};
inline const QColor Yellow{255, 255, 0};

} // namespace navorel::testing
