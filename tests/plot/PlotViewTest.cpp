#include "plot/PlotView.h"

#include <gtest/gtest.h>

#include <string>

namespace navorel {
namespace {

// The plotter's client area.
constexpr int W = 904;
constexpr int H = 602;

// A plot window 1000 m wide at its configured centre: CentreY = YMin + 1000 * H / (2 W).
TViewWindow Configured(double xMin, double xMax, double yMin) {
    const Extended span = static_cast<Extended>(xMax) - xMin;
    return {xMin, xMax, yMin, static_cast<double>((static_cast<Extended>(xMin) + xMax) / 2),
            static_cast<double>(static_cast<Extended>(H) / W * span / 2 + yMin)};
}

struct PixelCase {
    const char *name;
    int zoom;
    double coordinate;
    int expected;
};

// Scale 904 / 1000 m = 0.904 px/m at zoom 1, times the zoom; the view centre lies on
// column 452 and row 301 at every zoom (hand-computed).
TEST(PlotViewTest, PlacesEastingsAndNorthingsOnTheConfiguredWindow) {
    const TViewWindow window = Configured(408000, 409000, 6098000);
    const PixelCase columns[] = {
        {"west edge at zoom 1", 1, 408000, 0},
        {"east edge at zoom 1", 1, 409000, 904},
        {"centre at zoom 7", 7, 408500, 452},
        {"one metre east of the centre at zoom 10 (461.04)", 10, 408501, 461},
        {"west edge at zoom 2 lies half a window out", 2, 408000, -452},
        {"zoom above 10 counts as 10", 11, 408501, 461},
    };
    for (const PixelCase &c : columns)
        EXPECT_EQ(ToPixelX(MakePlotView(window, c.zoom, W, H), c.coordinate), c.expected) << c.name;
    const PixelCase rows[] = {
        {"south edge at zoom 1", 1, 6098000, 602},
        {"100 m north at zoom 1 (511.6)", 1, 6098100, 512},
        {"centre row at zoom 5", 5, window.CentreY, 301},
    };
    for (const PixelCase &c : rows)
        EXPECT_EQ(ToPixelY(MakePlotView(window, c.zoom, W, H), c.coordinate), c.expected) << c.name;
}

// A 1001-pixel square client on a 1001 m window: one pixel per metre, L = 0, B = 0.
TEST(PlotViewTest, RoundsPixelsToTheNearestWithHalvesToEven) {
    const TViewWindow window{0, 1001, 0, 500.5, 500.5};
    const PlotView view = MakePlotView(window, 1, 1001, 1001);
    const PixelCase columns[] = {
        {"2.5 goes down to 2", 1, 2.5, 2},
        {"3.5 goes up to 4", 1, 3.5, 4},
        {"-0.5 goes to 0", 1, -0.5, 0},
        {"2.4 is 2", 1, 2.4, 2},
    };
    for (const PixelCase &c : columns)
        EXPECT_EQ(ToPixelX(view, c.coordinate), c.expected) << c.name;
    // The row is the whole expression H - (y - B) s rounded: 1000.5 goes to 1000.
    EXPECT_EQ(ToPixelY(view, 0.5), 1000);
    EXPECT_EQ(ToPixelY(view, 1.5), 1000);
}

// Guards the precision of the view: a single-precision bottom edge or northing would move
// 6098700.3 to 6098700.5, two pixels away at 10 px/m.
TEST(PlotViewTest, KeepsNorthingsOfMillionsOfMetresToTheCentimetre) {
    const TViewWindow window{0, 100, 6098700, 50, 6098750};
    const PlotView view = MakePlotView(window, 1, 1000, 1000);
    EXPECT_EQ(view.Bottom, 6098700.0);
    EXPECT_EQ(ToPixelY(view, 6098700.3), 997);
}

TEST(PlotViewTest, PlotWindowWithoutWidthHasNoUsableScale) {
    const PlotView flat = MakePlotView({408000, 408000, 6098000, 408000, 6098000}, 1, W, H);
    EXPECT_FALSE(flat.Usable);
    EXPECT_TRUE(MakePlotView(Configured(0, 1000, 0), 1, W, H).Usable);
}

TEST(PlotViewTest, FarAwayPointsStayWithinReachOfTheClientArea) {
    // A 1 m window at zoom 10: 9040 px/m, so a point 10 km east is 90 million pixels out.
    const PlotView view = MakePlotView(Configured(0, 1, 0), 10, W, H);
    EXPECT_EQ(ToPixelX(view, 10000), MaxPixelMagnitude);
    EXPECT_EQ(ToPixelX(view, -10000), -MaxPixelMagnitude);
    EXPECT_EQ(ToPixelY(view, 10000), -MaxPixelMagnitude);
}

struct PanCase {
    const char *name;
    bool upDown;
    int zoom;
    int position; // where the click moved the pair
    int clicks;
    double eastM, northM;
};

TEST(PlotViewTest, PanningMovesTheCentre200MetresOverTheZoom) {
    const PanCase cases[] = {
        {"three clicks east at zoom 4", false, 4, 101, 3, 150, 0},
        {"one click west at zoom 1", false, 1, 99, 1, -200, 0},
        {"one click north at zoom 10", true, 10, 101, 1, 0, 20},
        {"two clicks south at zoom 2", true, 2, 99, 2, 0, -200},
        {"a pair at rest moves nothing", true, 1, 100, 1, 0, 0},
    };
    for (const PanCase &c : cases) {
        TViewWindow window = Configured(408000, 409000, 6098000);
        const TViewWindow before = window;
        for (int i = 0; i < c.clicks; ++i) {
            const int rest = c.upDown ? UpDownClick(window, c.position, c.zoom)
                                      : LeftRightClick(window, c.position, c.zoom);
            EXPECT_EQ(rest, PanRestPosition) << c.name;
        }
        EXPECT_EQ(window.CentreX - before.CentreX, c.eastM) << c.name;
        EXPECT_EQ(window.CentreY - before.CentreY, c.northM) << c.name;
        EXPECT_EQ(window.XMin, before.XMin) << c.name;
    }
}

TEST(PlotViewTest, DraggingMovesTheCentreAgainstThePointer) {
    // 904 m window: one pixel per metre at zoom 1, half a metre at zoom 2.
    TViewWindow window = Configured(0, 904, 0);
    DragView(window, MakePlotView(window, 2, W, H), 50, -20);
    EXPECT_EQ(window.CentreX, 452 - 25);
    EXPECT_EQ(window.CentreY, Configured(0, 904, 0).CentreY - 10);
}

struct LabelCase {
    const char *name;
    double left, bottom;
    const char *x, *y;
};

TEST(PlotViewTest, EdgeLabelsShowTheLowerLeftCornerRightJustified) {
    const LabelCase cases[] = {
        {"UTM corner", 408000, 6098000, " x=408000.0", " y=6098000.0"},
        {"short numbers are padded", 1234.5, 12.5, " x=  1234.5", " y=     12.5"},
        {"long numbers are not cut", -12345678.25, 123456789.25, " x=-12345678.3",
         " y=123456789.3"},
    };
    for (const LabelCase &c : cases) {
        PlotView view;
        view.Left = c.left;
        view.Bottom = c.bottom;
        EXPECT_EQ(EdgeLabelX(view), c.x) << c.name;
        EXPECT_EQ(EdgeLabelY(view), c.y) << c.name;
    }
    // Zoom 1 without panning starts at XMin and YMin.
    const PlotView view = MakePlotView(Configured(408000, 409000, 6098000), 1, W, H);
    EXPECT_EQ(EdgeLabelX(view), " x=408000.0");
    EXPECT_EQ(EdgeLabelY(view), " y=6098000.0");
}

} // namespace
} // namespace navorel
