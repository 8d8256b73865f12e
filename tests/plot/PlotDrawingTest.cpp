/*
 * Draws plots from hand-filled global state and checks single pixels and colour counts of the
 * picture. The fixture first resets the state to a view of one pixel a metre, so that coordinates
 * convert to pixels by hand. A test then adds chart features, axes, passage contours or boundary
 * rows, and RenderPlot gives the picture. Outside the grid test, the pixels probed for shapes lie
 * off the 100 m grid lines, so a grid line cannot be taken for a shape.
 */
#include "PlotPixels.h"

#include "io/BoundaryFile.h"
#include "plot/PlotDrawing.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <initializer_list>
#include <string>

namespace navorel {
namespace {

using namespace navorel::testing;

class PlotDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override { PlainPlotState(); }

    // Appends a chart feature with its points after those of the features before it.
    void AddFeature(int type, std::initializer_list<TPoint> points) {
        // Counted up before use, because the table is filled from index 1. The point count stored
        // with each feature marks where the next feature's run begins.
        const std::uint8_t f = ++State.FeatureCount;
        State.FeatureTable[f].TypeCode = static_cast<std::uint8_t>(type);
        State.FeatureTable[f].PointCount = static_cast<std::uint16_t>(points.size());
        for (const TPoint &p : points)
            State.FeaturePoints[++pointCount_] = p;
    }

    // Passage p at time step r: the placed hull contour through the given points.
    void SetContour(std::size_t p, std::size_t r, std::initializer_list<TPoint> points) {
        // Points are stored from index 1. HullCount is shared by all passages and time steps, so
        // the contours of one test need equal numbers of points: each call replaces the count for
        // the earlier ones too.
        std::size_t k = 0;
        for (const TPoint &point : points)
            State.PositionHistory[++k][r][p] = point;
        State.HullCount = static_cast<std::uint16_t>(k);
    }

    void ReadBoundaryRows(const std::string &rows) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(results_.isValid());
        State.BaseDir = results_.path().toStdString();
        // An ofstream creates no directories, so the folder must exist first. The stream below is
        // a temporary that closes at the end of its statement, which puts the rows on disk before
        // ReadBoundaryFile runs.
        std::filesystem::create_directories(State.BaseDir + "/Results");
        std::ofstream(ResultsDir() + "pasy.txt", std::ios::binary)
            << "x1 y1 x2 y2 x3 y3 x4 y4 x5 y5 x6 y6\r\n"
            << rows;
        ReadBoundaryFile();
    }

    // Points stored so far over all features of one test. The framework builds a new fixture for
    // each test, so this starts at 0 together with the feature count that SetUp resets.
    std::size_t pointCount_ = 0;
    QTemporaryDir results_;
};

TEST_F(PlotDrawingTest, GridOfGreyLinesEvery100MetresOnBlue) {
    const QImage image = RenderPlot();
    EXPECT_EQ(At(image, 100, 50), Grey) << "line through x = 100";
    EXPECT_EQ(At(image, 0, 50), Grey) << "line through XMin";
    EXPECT_EQ(At(image, 450, Row(500)), Grey) << "line through y = 500";
    EXPECT_EQ(At(image, 150, 50), Blue) << "between the lines";
    // RenderPlot fills the image with black first, so blue in the last column and row shows that
    // the drawing reached them.
    EXPECT_EQ(At(image, 903, 601), Blue) << "the whole client area is painted";
}

TEST_F(PlotDrawingTest, TypeThreeFeatureDrawsOneSixBySixRedSquarePerPoint) {
    AddFeature(3, {{250, 250}, {350, 250}, {250, 350}, {350, 350}});
    const QImage image = RenderPlot();
    EXPECT_EQ(CountColour(image, Red), 4 * 36);
    // The square of (250, 250), centred on pixel (250, 352): columns 247..252, rows 349..354.
    EXPECT_EQ(CountColour(image, Red, QRect(247, 349, 6, 6)), 36);
    EXPECT_EQ(At(image, 253, 352), Blue);
    EXPECT_EQ(At(image, 250, 355), Blue);
    EXPECT_EQ(At(image, 246, 352), Blue);
}

// Type 1 points are held relative to (408568.434, 6098705.486); these four stand for the
// corners (250, 250), (450, 250), (450, 450), (250, 450) of a square.
TEST_F(PlotDrawingTest, TypeOneFeatureJoinsShiftedPointsWithoutClosing) {
    // The first point gives -408318.434 + 408568.434 = 250 and -6098455.486 + 6098705.486 = 250.
    AddFeature(1, {{-408318.434, -6098455.486},
                   {-408118.434, -6098455.486},
                   {-408118.434, -6098255.486},
                   {-408318.434, -6098255.486}});
    const QImage image = RenderPlot();
    EXPECT_EQ(At(image, 350, Row(250)), White) << "first segment";
    EXPECT_EQ(At(image, 450, Row(350)), White) << "second segment";
    EXPECT_EQ(At(image, 350, Row(450)), White) << "third segment";
    EXPECT_EQ(At(image, 250, Row(350)), Blue) << "no segment from the last point back";
}

TEST_F(PlotDrawingTest, OtherFeatureTypesInTheirOwnStyles) {
    // The three features keep clear of each other: the aqua line lies on row 342, the triangle
    // around row 352 and the type 5 line on row 362.
    AddFeature(2, {{210, 260}, {290, 260}});
    AddFeature(4, {{250, 250}});
    AddFeature(5, {{210, 240}, {290, 240}});
    const QImage image = RenderPlot();

    // A dotted aqua line: some of its pixels are drawn and some are left.
    const int aqua = CountColour(image, Aqua, QRect(211, Row(260), 79, 1));
    // Loose bounds on the 79 pixels, so that the test does not depend on the exact dot pattern.
    EXPECT_GT(aqua, 10);
    EXPECT_LT(aqua, 70);

    // A lime triangle with its apex up around pixel (250, 352).
    EXPECT_EQ(At(image, 250, 352), Lime) << "centre";
    EXPECT_EQ(At(image, 250, 349), Lime) << "apex";
    EXPECT_EQ(At(image, 247, 355), Lime) << "left base corner";
    EXPECT_EQ(At(image, 253, 355), Lime) << "right base corner";
    EXPECT_EQ(At(image, 247, 349), Blue) << "beside the apex";

    EXPECT_EQ(At(image, 230, Row(240)), QColor(216, 140, 76)) << "type 5 line";
}

TEST_F(PlotDrawingTest, EveryFeatureDrawsItsOwnRunOfPoints) {
    // The unknown type still uses up points 1 and 2, so the last feature must start at point 3,
    // (250, 350). Without that advance its square would appear at (250, 250).
    AddFeature(9, {{250, 250}, {350, 250}}); // an unknown type draws nothing
    AddFeature(3, {});                       // no points: the run does not advance
    AddFeature(3, {{250, 350}});
    const QImage image = RenderPlot();
    EXPECT_EQ(CountColour(image, Red), 36);
    EXPECT_EQ(At(image, 250, Row(350)), Red);
}

TEST_F(PlotDrawingTest, AxesInSilver) {
    State.AxisCount = 1;
    State.AxisLines[1] = {{210, 270}, {290, 270}};
    const QImage image = RenderPlot();
    EXPECT_EQ(At(image, 250, Row(270)), QColor(192, 192, 192));
}

TEST_F(PlotDrawingTest, PassagesInTheirColoursTheFifthAndLaterAlike) {
    const QColor expected[] = {Yellow,
                               QColor(255, 170, 0),
                               QColor(170, 255, 85),
                               QColor(255, 42, 212),
                               QColor(255, 112, 0),
                               QColor(255, 112, 0)};
    State.TrialCount = 6;
    for (std::size_t p = 1; p <= 6; ++p) {
        const double y = 205 + 12.0 * p;
        SetContour(p, 1, {{210, y}, {290, y}});
        State.RecordCount[p] = 1;
    }
    const QImage image = RenderPlot();
    for (std::size_t p = 1; p <= 6; ++p)
        EXPECT_EQ(At(image, 250, Row(205 + 12.0 * p)), expected[p - 1]) << "passage " << p;
}

TEST_F(PlotDrawingTest, ContourPolylineIsLeftOpen) {
    State.TrialCount = 1;
    State.RecordCount[1] = 1;
    SetContour(1, 1, {{210, 220}, {210, 280}, {290, 280}});
    const QImage image = RenderPlot();
    EXPECT_EQ(At(image, 210, Row(250)), Yellow);
    EXPECT_EQ(At(image, 250, Row(280)), Yellow);
    // A closing line from (290, 280) back to (210, 220) would pass through its midpoint (250,
    // 250).
    EXPECT_EQ(At(image, 250, Row(250)), Blue) << "the closing diagonal is not drawn";
}

// With the interval at 10, a passage of 25 time steps shows steps 1, 11 and 21.
TEST_F(PlotDrawingTest, IntervalDrawsEveryNthTimeStep) {
    State.TrialCount = 1;
    State.RecordCount[1] = 25;
    // Each step has its own column, 203 + 3r, so a yellow pixel there identifies the step: 1, 11
    // and 21 stand at columns 206, 236 and 266.
    for (std::size_t r = 1; r <= 25; ++r)
        SetContour(1, r, {{203.0 + 3 * r, 210}, {203.0 + 3 * r, 290}});
    PlotSettings settings;
    settings.Interval = 10;
    const QImage image = RenderPlot(settings);
    std::vector<int> drawn;
    for (int r = 1; r <= 25; ++r)
        if (At(image, 203 + 3 * r, Row(250)) == Yellow)
            drawn.push_back(r);
    EXPECT_EQ(drawn, (std::vector<int>{1, 11, 21}));
}

TEST_F(PlotDrawingTest, BoundaryLinesInRedTwoPixelsWide) {
    // Two axes: the lists run on from the last station of the first axis (row 2) to the
    // first station of the second (row 3).
    ReadBoundaryRows("210 250 210 350 0 0 0 0 0 0 0 0\r\n"
                     "250 250 250 350 0 0 0 0 0 0 0 0\r\n"
                     "250 230 250 370 0 0 0 0 0 0 0 0\r\n");
    // The first list runs (210, 250), (250, 250), (250, 230) and the second (210, 350), (250,
    // 350), (250, 370). The probes cut each horizontal part at column 230 and each jump at
    // northing 240 or 360.
    ASSERT_EQ(State.BoundaryRowCount, 3);
    const QImage image = RenderPlot();
    // A strip one pixel thick across the line, so the count is the line's width, whichever side of
    // the centre the second pixel falls.
    EXPECT_EQ(CountColour(image, Red, QRect(230, Row(250) - 5, 1, 11)), 2) << "first list";
    EXPECT_EQ(CountColour(image, Red, QRect(230, Row(350) - 5, 1, 11)), 2) << "second list";
    EXPECT_EQ(CountColour(image, Red, QRect(245, Row(240), 11, 1)), 2) << "jump to axis 2";
    EXPECT_EQ(CountColour(image, Red, QRect(245, Row(360), 11, 1)), 2) << "jump to axis 2";
}

TEST_F(PlotDrawingTest, BoundaryFileWithOnlyItsHeaderDrawsNoRed) {
    // Set after SetUp cleared it, so the reader itself has to replace the stale count when the
    // file has no rows.
    State.BoundaryRowCount = 3; // left from an earlier run
    ReadBoundaryRows("");
    EXPECT_EQ(CountColour(RenderPlot(), Red), 0);
}

TEST_F(PlotDrawingTest, PlotWindowWithoutWidthShowsOnlyANote) {
    State.ViewWindow = {408000, 408000, 6098000, 408000, 6098000};
    // The point sits on the window's own corner; it stays undrawn because a window with equal XMin
    // and XMax gives no usable scale.
    AddFeature(3, {{408000, 6098000}});
    const QImage image = RenderPlot();
    EXPECT_EQ(CountColour(image, Grey), 0);
    EXPECT_EQ(CountColour(image, Red), 0);
    EXPECT_GT(CountColour(image, White), 0) << "the note";
    EXPECT_EQ(At(image, 0, 0), Blue);
}

TEST_F(PlotDrawingTest, PicturesForFilesCarryTheLabels) {
    // Within the grid note's text, clear of the grid lines through x = 700 and x = 800.
    const QRect note(740, 588, 60, 10);
    PlotSettings settings;
    // Labels are off by default, so all 60 x 10 = 600 pixels are background; with labels on, the
    // text must take some of them.
    EXPECT_EQ(CountColour(RenderPlot(settings), Blue, note), note.width() * note.height());
    settings.DrawLabels = true;
    EXPECT_LT(CountColour(RenderPlot(settings), Blue, note), note.width() * note.height());
}

} // namespace
} // namespace navorel
