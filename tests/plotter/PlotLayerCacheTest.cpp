// The contours drawn off the window thread: the same pixels as drawn directly, laid in
// moved to the view while the image of a new view is made, and in the window the picture
// of a large study as the plot routine draws it once the image is done.

#include "PlotPixels.h"

#include "plot/PlotLayerCache.h"
#include "plotter/TForm2.h"
#include "plotter/UpDownPair.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include <cmath>

#include <functional>

namespace navorel {
namespace {

using namespace navorel::testing;

// Two passages of 3000 time steps of a 50-point contour (300 000 points, more than the
// window draws itself), each a ring of 4 m radius stepping 0.25 m east along northings
// 250 and 350 of the plain 904 m plot window; boundary lines across both.
void LargeStudy() {
    PlainPlotState();
    State.BoundaryRowCount = 3;
    for (std::size_t k = 1; k <= 3; ++k) {
        State.BoundaryLine1[k] = {100.0 * static_cast<double>(k), 200};
        State.BoundaryLine2[k] = {100.0 * static_cast<double>(k), 400 - 30.0 * k};
    }
    State.TrialCount = 2;
    State.HullCount = 50;
    for (std::size_t i = 1; i <= 2; ++i) {
        State.RecordCount[i] = 3000;
        for (std::size_t r = 1; r <= 3000; ++r)
            for (std::size_t k = 1; k <= 50; ++k) {
                const double a = 2 * 3.14159265358979 * static_cast<double>(k - 1) / 49;
                State.PositionHistory[k][r][i] = {50 + 0.25 * static_cast<double>(r) +
                                                      4 * std::cos(a),
                                                  (i == 1 ? 250 : 350) + 4 * std::sin(a)};
            }
    }
}

QImage DirectContours(const PlotView &view, int interval) {
    QImage image(view.Width, view.Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawPassageContours(painter, view, interval);
    return image;
}

QImage Cached(const PlotLayerCache &cache, const PlotView &view, int interval, bool &complete) {
    QImage image(view.Width, view.Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    complete = cache.DrawInto(painter, view, interval);
    return image;
}

TEST(PlotLayerCacheTest, ImageHasTheContoursPixelForPixelAndFollowsTheView) {
    LargeStudy();
    PlotLayerCache cache;
    const PlotView view = MakePlotView(State.ViewWindow, 2, 904, 602);
    cache.Request(view, 3);
    cache.WaitIdle();
    bool complete = false;
    EXPECT_EQ(Cached(cache, view, 3, complete), DirectContours(view, 3));
    EXPECT_TRUE(complete);
    QImage lines(904, 602, QImage::Format_ARGB32_Premultiplied), direct = lines;
    lines.fill(Qt::transparent);
    direct.fill(Qt::transparent);
    {
        QPainter painter(&lines);
        EXPECT_TRUE(cache.DrawBoundariesInto(painter, view));
        QPainter directly(&direct);
        DrawBoundaryLines(directly, view);
    }
    EXPECT_EQ(lines, direct);
    EXPECT_GT(CountColour(lines, Red), 100);

    // Another view before its image is made: the old image, moved by the pan of 40 pixels
    // east (20 m at 2 pixels a metre), stands where its contours lie.
    TViewWindow moved = State.ViewWindow;
    moved.CentreX += 20;
    const PlotView panned = MakePlotView(moved, 2, 904, 602);
    const QImage shifted = Cached(cache, panned, 3, complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(shifted.copy(0, 0, 864, 602), DirectContours(view, 3).copy(40, 0, 864, 602));

    cache.Request(panned, 3);
    cache.WaitIdle();
    EXPECT_EQ(Cached(cache, panned, 3, complete), DirectContours(panned, 3));
    EXPECT_TRUE(complete);

    // Invalidated, there is nothing to lay in.
    cache.Invalidate();
    QImage empty(904, 602, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    EXPECT_EQ(Cached(cache, panned, 3, complete), empty);
    EXPECT_FALSE(complete);
}

// Panned away and back before the work for the new view is done: the images at the end
// are those of the view shown last, whatever the drawing thread had begun.
TEST(PlotLayerCacheTest, LastViewAskedForIsTheOneDrawn) {
    LargeStudy();
    PlotLayerCache cache;
    const PlotView first = MakePlotView(State.ViewWindow, 1, 904, 602);
    TViewWindow moved = State.ViewWindow;
    moved.CentreY += 100;
    const PlotView second = MakePlotView(moved, 1, 904, 602);
    cache.Request(first, 1);
    cache.WaitIdle();
    for (int round = 0; round < 5; ++round) {
        cache.Request(second, 1);
        cache.Request(first, 1);
        cache.WaitIdle();
        bool complete = false;
        EXPECT_EQ(Cached(cache, first, 1, complete), DirectContours(first, 1)) << round;
        EXPECT_TRUE(complete) << round;
        cache.Request(second, 1);
        cache.Request(first, 1);
        cache.Request(second, 1);
        cache.WaitIdle();
        EXPECT_EQ(Cached(cache, second, 1, complete), DirectContours(second, 1)) << round;
        EXPECT_TRUE(complete) << round;
        cache.Request(first, 1);
        cache.WaitIdle();
    }
}

TEST(PlotLayerCacheTest, WindowShowsThePlotOfALargeStudyOnceItsImageIsDone) {
    LargeStudy();
    TForm2 form;
    form.ShowPlotter();
    const auto plotNow = [&] {
        PlotSettings settings;
        settings.Zoom = form.ZoomLevel();
        return RenderPlot(settings);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Picture() == plotNow(); }, 10000));
    QTest::mouseClick(form.findChild<UpDownPair *>(QStringLiteral("LeftRight"))->RaiseButton(),
                      Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Picture() == plotNow(); }, 10000))
        << "after a pan";
}

} // namespace
} // namespace navorel
