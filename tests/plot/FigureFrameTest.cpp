// The options that frame and size a figure, and the frames they give.

#include "plot/FigureFrame.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <string>

namespace navorel {
namespace {

TEST(FigureFrameTest, ReadsExtentsAndRefusesWhatIsNone) {
    FigureExtent extent;
    std::string error;
    ASSERT_TRUE(ParseFigureExtent("axes", extent, error));
    EXPECT_EQ(extent.Kind, FigureExtentKind::Axes);
    ASSERT_TRUE(ParseFigureExtent("study", extent, error));
    EXPECT_EQ(extent.Kind, FigureExtentKind::Study);
    // Corners in any order.
    ASSERT_TRUE(ParseFigureExtent("409000,6099000.5,408000,6098000", extent, error)) << error;
    EXPECT_EQ(extent.Kind, FigureExtentKind::Box);
    EXPECT_EQ(extent.Box.West, 408000);
    EXPECT_EQ(extent.Box.East, 409000);
    EXPECT_EQ(extent.Box.South, 6098000);
    EXPECT_EQ(extent.Box.North, 6099000.5);
    // Besides wrong counts and non-numbers, the list holds an exponent ("1e3"), a wrong capital
    // ("Study") and boxes without area: in 1,2,1,4 both corners have easting 1, in 1,2,3,2 both
    // have northing 2.
    for (const char *bad : {"", "Study", "1,2,3", "1,2,3,4,5", "1,2,x,4", "1e3,2,3,4", "1,2,1,4",
                            "1,2,3,2", "1,,3,4", "nan,2,3,4"}) {
        // Cleared so that the text found below must come from this call, not from the one before.
        error.clear();
        EXPECT_FALSE(ParseFigureExtent(bad, extent, error)) << bad;
        EXPECT_NE(error.find("--extent"), std::string::npos) << bad;
    }
}

TEST(FigureFrameTest, ReadsSizesWithinTheirBounds) {
    double w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(ParseFigureSize("3000x2000", w, h, error));
    EXPECT_EQ(w, 3000);
    EXPECT_EQ(h, 2000);
    ASSERT_TRUE(ParseFigureSize("180.5X120", w, h, error));
    EXPECT_EQ(w, 180.5);
    // Widths of 0, -5 and 20001 are readable but out of bounds; the last entry follows a good size
    // with a third number.
    for (const char *bad :
         {"3000", "x2000", "3000x", "0x10", "-5x10", "20001x10", "3000*2000", "3000x2000x1"})
        EXPECT_FALSE(ParseFigureSize(bad, w, h, error)) << bad;
}

TEST(FigureFrameTest, FittedViewShowsTheBoxWholeAtOneScale) {
    GridBox box;
    box.Add(1000, 5000);
    box.Add(3000, 6000); // 2000 m by 1000 m
    // Wider than the box: the height decides; taller: the width.
    const PlotView wide = FitView(box, 800, 200);
    // The width allows 800 / 2000 = 0.4 and the height 200 / 1000 = 0.2; the smaller shows the
    // whole box. At 0.2 the 800 columns span 4000 m, so column 400 is the box's middle, easting
    // 2000.
    ASSERT_TRUE(wide.Usable);
    EXPECT_DOUBLE_EQ(wide.Scale, 0.2);
    EXPECT_DOUBLE_EQ(ToGridY(wide, 200), 5000);
    EXPECT_DOUBLE_EQ(ToGridX(wide, 400), 2000) << "centred";
    const PlotView tall = FitView(box, 400, 800);
    EXPECT_DOUBLE_EQ(tall.Scale, 0.2);
    EXPECT_DOUBLE_EQ(ToGridX(tall, 0), 1000);
    EXPECT_DOUBLE_EQ(ToGridY(tall, 400), 5500);
    EXPECT_FALSE(FitView(GridBox(), 400, 800).Usable);
}

TEST(FigureFrameTest, FitZoomIsTheLargestThatHoldsTheBox) {
    const TViewWindow window{0, 904, 0, 452, 301}; // one metre a pixel at zoom 1
    struct Case {
        double width, height;
        int zoom;
    } cases[] = {{90, 60, 10}, {200, 100, 4}, {300, 250, 2}, {904, 602, 1}, {5000, 10, 1}};
    // For 200 x 100 the width allows 904 / 200 = 4.52 and the height 602 / 100 = 6.02; the lesser
    // rounds down to 4. A box 5000 m wide fits at no zoom and still gets 1.
    for (const Case &c : cases) {
        GridBox box;
        box.Add(100, 100);
        box.Add(100 + c.width, 100 + c.height);
        EXPECT_EQ(FitZoom(box, window, 904, 602), c.zoom) << c.width << " x " << c.height;
    }
}

} // namespace
} // namespace navorel
