// The plot skips hull contours that lie wholly outside the view; the picture must be the
// one that drawing every contour gives. Contours inside the view, across each of its
// edges, just beyond them and far away are drawn at zoom 1 and 10 and compared pixel for
// pixel with every polyline drawn over the same plot without contours.

#include "plot/PlotDrawing.h"
#include "plot/PlotView.h"
#include "state/Variables_graph.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace navorel {
namespace {

// A square contour of side 2 h around (x, y), closed, in pixel units of the view turned
// back into metres.
void SetStep(std::size_t passage, std::size_t step, double x, double y, double h) {
    const double corners[5][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
    for (std::size_t k = 1; k <= 5; ++k)
        State.PositionHistory[k][step][passage] = {x + corners[k - 1][0], y + corners[k - 1][1]};
}

QImage Draw(int zoom, bool contours) {
    QImage image(PlotterClientWidth, PlotterClientHeight, QImage::Format_RGB32);
    const std::uint8_t trials = State.TrialCount;
    if (!contours)
        State.TrialCount = 0;
    QPainter painter(&image);
    PlotSettings settings;
    settings.Zoom = zoom;
    const PlotView view = DrawPlot(painter, settings);
    State.TrialCount = trials;
    if (!contours) {
        // Every polyline, as the plot draws them, without skipping any.
        const QColor colours[] = {{255, 255, 0}, {255, 170, 0}};
        std::array<QPoint, 5> polyline;
        for (std::size_t i = 1; i <= State.TrialCount; ++i) {
            painter.setPen(QPen(colours[i - 1], 1, Qt::SolidLine));
            for (std::size_t r = 1; r <= State.RecordCount[i]; ++r) {
                for (std::size_t k = 1; k <= State.HullCount; ++k)
                    polyline[k - 1] = QPoint(ToPixelX(view, State.PositionHistory[k][r][i].x),
                                             ToPixelY(view, State.PositionHistory[k][r][i].y));
                painter.drawPolyline(polyline.data(), State.HullCount);
            }
        }
    }
    painter.end();
    return image;
}

TEST(PlotCulling, SkippedContoursChangeNoPixel) {
    int argc = 1;
    char name[] = "perf_tests";
    char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    State.ViewWindow = {1000, 1904, 2000, 1452, 2301};
    State.AxisCount = 0;
    State.FeatureCount = 0;
    State.BoundaryRowCount = 0;
    State.HullCount = 5;
    State.TrialCount = 2;
    for (int zoom : {1, 10}) {
        SCOPED_TRACE(zoom);
        const PlotView view =
            MakePlotView(State.ViewWindow, zoom, PlotterClientWidth, PlotterClientHeight);
        // Pixel (px, py) of the view in metres.
        const auto x = [&](double px) { return view.Left + px / view.Scale; };
        const auto y = [&](double py) { return view.Bottom + (view.Height - py) / view.Scale; };
        const double h = 3 / view.Scale; // 3 pixels
        std::vector<std::array<double, 2>> centres = {
            {450, 300}, {0, 300},   {904, 300}, {450, 0},   {450, 602},   {-4, 300},  {-5, -5},
            {908, 300}, {909, 606}, {450, -5},  {450, 606}, {-6000, 300}, {450, 9000}};
        std::size_t steps = 0;
        for (const auto &c : centres) {
            ++steps;
            SetStep(1, steps, x(c[0]), y(c[1]), h);
            SetStep(2, steps, x(c[0] + 1), y(c[1] + 1), h);
        }
        State.RecordCount[1] = State.RecordCount[2] = static_cast<std::uint16_t>(steps);
        const QImage culled = Draw(zoom, true);
        const QImage every = Draw(zoom, false);
        EXPECT_TRUE(culled == every);
    }
    State.TrialCount = 0;
    State.HullCount = 0;
}

} // namespace
} // namespace navorel
