// The figure style: where its parts stand and that its legend, scale bar and framing tell
// the truth about the map.

#include "PlotPixels.h"

#include "plot/FigureDrawing.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

namespace navorel {
namespace {

using namespace navorel::testing;

// A study of one passage of a 10 m x 4 m box heading east along northing 300 (20 time
// steps, 30 m apart), one axis across it, its two outer boundary lines along northings 290
// and 310 and a red buoy; no boundary file, so the figure takes the plotter's two lines.
class FigureDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlainPlotState();
        ASSERT_TRUE(folder_.isValid());
        State.BaseDir = folder_.path().toStdString(); // no Results/pasy.txt there
        State.TrialCount = 1;
        State.RecordCount[1] = Steps;
        State.HullCount = 5;
        for (std::size_t r = 1; r <= Steps; ++r) {
            const double e = 100 + 30.0 * r;
            const TPoint box[5] = {
                {e - 5, 298}, {e + 5, 298}, {e + 5, 302}, {e - 5, 302}, {e - 5, 298}};
            for (std::size_t k = 1; k <= 5; ++k)
                State.PositionHistory[k][r][1] = box[k - 1];
        }
        State.AxisCount = 1;
        State.AxisLines[1] = {{400, 250}, {400, 350}};
        State.BoundaryRowCount = 2;
        State.BoundaryLine1[1] = {120, 290};
        State.BoundaryLine1[2] = {720, 290};
        State.BoundaryLine2[1] = {120, 310};
        State.BoundaryLine2[2] = {720, 310};
        AddFeature(3, {{400, 330}});
    }

    void AddFeature(int type, std::initializer_list<TPoint> points) {
        const std::uint8_t f = ++State.FeatureCount;
        State.FeatureTable[f].TypeCode = static_cast<std::uint8_t>(type);
        State.FeatureTable[f].PointCount = static_cast<std::uint16_t>(points.size());
        for (const TPoint &p : points)
            State.FeaturePoints[++points_] = p;
    }

    FigureLayout Draw(const FigureSettings &settings, int width = 904, int height = 602,
                      double dpi = 96) {
        image_ = QImage(width, height, QImage::Format_RGB32);
        image_.fill(Qt::black);
        QPainter painter(&image_);
        return DrawFigure(painter, image_.rect(), dpi, settings);
    }

    static std::vector<std::string> Texts(const FigureLayout &layout) {
        std::vector<std::string> texts;
        for (const LegendEntry &entry : layout.Legend)
            texts.push_back(entry.Text.toStdString());
        return texts;
    }

    static constexpr std::size_t Steps = 20;
    QTemporaryDir folder_;
    QImage image_;
    std::size_t points_ = 0;
};

TEST_F(FigureDrawingTest, LegendListsExactlyWhatTheMapShows) {
    FigureSettings settings;
    EXPECT_EQ(Texts(Draw(settings)), (std::vector<std::string>{"Chart features, type 3", "Axes",
                                                               "Passage 1", "Outermost boundary"}));

    // A coastline far outside the study's frame is not on the map, so not in the legend;
    // one that crosses the frame with both ends outside it is. The legend goes by type.
    AddFeature(1, {{-400000, -400000}, {-399000, -400000}});
    AddFeature(5, {{-5000, 300}, {5000, 300}});
    EXPECT_EQ(Texts(Draw(settings)),
              (std::vector<std::string>{"Chart features, type 3", "Chart features, type 5", "Axes",
                                        "Passage 1", "Outermost boundary"}));

    // A frame away from everything shows nothing; one beside the study only the coastline
    // that runs through it.
    settings.Extent.Kind = FigureExtentKind::Box;
    settings.Extent.Box = {};
    settings.Extent.Box.Add(0, 1000);
    settings.Extent.Box.Add(800, 1400);
    EXPECT_EQ(Texts(Draw(settings)), std::vector<std::string>{});
    settings.Extent.Box = {};
    settings.Extent.Box.Add(-1000, 200);
    settings.Extent.Box.Add(0, 400);
    EXPECT_EQ(Texts(Draw(settings)), std::vector<std::string>{"Chart features, type 5"});
}

TEST_F(FigureDrawingTest, StudyFrameHoldsEveryContourPointWithTheAspectKept) {
    for (const QSize size : {QSize(904, 602), QSize(3000, 2000), QSize(600, 1200)}) {
        const FigureLayout layout = Draw(FigureSettings(), size.width(), size.height());
        const PlotView &view = layout.View;
        ASSERT_TRUE(view.Usable);
        EXPECT_EQ(view.Width, layout.Map.width());
        EXPECT_EQ(view.Height, layout.Map.height());
        for (std::size_t r = 1; r <= Steps; ++r)
            for (std::size_t k = 1; k <= 5; ++k) {
                const TPoint &p = State.PositionHistory[k][r][1];
                EXPECT_GE(ToPixelX(view, p.x), 0);
                EXPECT_LE(ToPixelX(view, p.x), view.Width);
                EXPECT_GE(ToPixelY(view, p.y), 0);
                EXPECT_LE(ToPixelY(view, p.y), view.Height);
            }
        // The study spans 120 .. 720 m east (the boundaries): with its 5 % margins (30 m)
        // it fills the map's width, the tighter side here; metres are square.
        EXPECT_NEAR(ToGridX(view, 0), 120 - 30, 1e-6) << size.width();
        EXPECT_NEAR(ToGridX(view, view.Width), 720 + 30, 1e-6) << size.width();
        EXPECT_NEAR((ToGridY(view, 0) - ToGridY(view, view.Height)) / view.Height,
                    (ToGridX(view, view.Width) - ToGridX(view, 0)) / view.Width, 1e-9);
    }
}

TEST_F(FigureDrawingTest, ScaleBarLengthIsItsStatedLengthOnTheMap) {
    for (const double dpi : {96.0, 300.0}) {
        const FigureLayout layout = Draw(FigureSettings(), 3000, 2000, dpi);
        const double metres = layout.ScaleBarMetres;
        // A round length: 1, 2 or 5 times a power of ten.
        const double mantissa = metres / std::pow(10.0, std::floor(std::log10(metres)));
        EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5) << metres;
        const int lengthPx = layout.ScaleBarRight - layout.ScaleBarLeft;
        EXPECT_NEAR(lengthPx / layout.View.Scale, metres, 1 / layout.View.Scale) << dpi;
        // Drawn where stated: black from its left end, white in its second quarter, and its
        // outline ends on its last column.
        const int row = (layout.ScaleBarTop + layout.ScaleBarBottom) / 2;
        EXPECT_EQ(At(image_, layout.ScaleBarLeft + 2, row), QColor(0, 0, 0));
        EXPECT_EQ(At(image_, layout.ScaleBarLeft + lengthPx * 3 / 8, row), White);
        EXPECT_EQ(At(image_, layout.ScaleBarRight - 1, row), QColor(0, 0, 0));
        EXPECT_NE(At(image_, layout.ScaleBarRight + 1, row), QColor(0, 0, 0)) << "the bar ends";
    }
}

TEST_F(FigureDrawingTest, BoundariesLieOverTranslucentContours) {
    // A contour lying right under the first boundary line.
    State.HullCount = 2;
    State.RecordCount[1] = 1;
    State.PositionHistory[1][1][1] = {120, 290};
    State.PositionHistory[2][1][1] = {720, 290};
    const FigureLayout layout = Draw(FigureSettings());
    const PlotView &view = layout.View;
    const int row = layout.Map.top() + ToPixelY(view, 290);
    const int column = layout.Map.left() + ToPixelX(view, 400);
    EXPECT_EQ(At(image_, column + 40, row), Red) << "the boundary at full strength";
    // The contour of the second passage's place shows through, blended with the water.
    State.PositionHistory[1][1][1] = {120, 300};
    State.PositionHistory[2][1][1] = {720, 300};
    const FigureLayout again = Draw(FigureSettings());
    const QColor contour = At(image_, column + 40, again.Map.top() + ToPixelY(again.View, 300));
    EXPECT_NE(contour, Yellow);
    EXPECT_NE(contour, Blue);
    EXPECT_GT(contour.red(), 100);
    EXPECT_GT(contour.blue(), 50) << "translucent over the blue";
}

TEST_F(FigureDrawingTest, NamesTheGridAndTheConvergenceOfAKnownZone) {
    FigureSettings settings;
    EXPECT_EQ(Draw(settings).DatumText.toStdString(), "Local grid");
    EXPECT_FALSE(Draw(settings).ConvergenceKnown);

    // The map centred 100 km east of the central meridian of zone 33 (15 E) at about 54 N:
    // the convergence there is about +1.26 degrees (sin 54 times 1.55 degrees of longitude).
    for (std::size_t r = 1; r <= Steps; ++r)
        for (std::size_t k = 1; k <= 5; ++k) {
            State.PositionHistory[k][r][1].x += 600000 - 400;
            State.PositionHistory[k][r][1].y += 6000000 - 300;
        }
    State.AxisCount = 0;
    State.BoundaryRowCount = 0;
    settings.Zone = {33, false};
    const FigureLayout layout = Draw(settings);
    EXPECT_EQ(layout.DatumText.toStdString(), "WGS 84 / UTM zone 33N");
    ASSERT_TRUE(layout.ConvergenceKnown);
    EXPECT_NEAR(layout.ConvergenceDeg, 1.26, 0.02);
}

} // namespace
} // namespace navorel
