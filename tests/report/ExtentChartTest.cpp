// The extent chart of the report, drawn into an image at the report's scale: every series
// where its values put it, broken at the stations that have no value of it, the legend
// below the chart, and nothing outside the rectangle given.

#include "report/ExtentChart.h"
#include "plot/PlotFile.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace navorel {
namespace {

// As the report draws it: 300 dots per inch, a chart 273 mm by 80 mm (the width of a
// landscape A4 page within its margins), lines 0.18 mm and the labels in 7.5 pt.
constexpr double Dpi = 300;
double Mm(double mm) { return mm * Dpi / 25.4; }
constexpr int Margin = 40; // white round the chart's rectangle

const QRgb Red = qRgb(220, 0, 0);          // outermost extents
const QRgb Black = qRgb(0, 0, 0);          // means
const QRgb Blue = qRgb(0, 70, 220);        // means -+ 2 sd, dashed
const QRgb Green = qRgb(0, 150, 0);        // tolerance bounds
const QRgb Aqua = qRgb(0, 170, 200);       // fairway edge, dash-dotted
const QRgb AxisGrey = qRgb(120, 120, 120); // the axis line, offset 0

// One station: passages counted and its upper and lower values of each series; a series
// without a value at the station is nullopt.
struct Station {
    int passages;
    double outerMax, outerMin, meanMax, meanMin;
    std::optional<double> twoSdMax, twoSdMin, toleranceMax, toleranceMin;
};

// Six stations 10 m apart, every one with the fairway edge 50 m from the axis. Station 1
// has no passage, stations 4 and 6 one each (no spread, no tolerance bound), so the sd
// and tolerance lines run from station 2 to 3 and leave a dot at station 5. The lines
// never cross, and the dashed ones are level.
const Station Stations[] = {
    {0, 0, 0, 0, 0, {}, {}, {}, {}},        {5, 36, -26, 10, -8, 22, -17, 30, -22},
    {5, 44, -30, 14, -9, 22, -17, 32, -24}, {1, 40, -28, 12, -10, {}, {}, {}, {}},
    {5, 38, -27, 11, -8, 22, -17, 31, -23}, {1, 46, -29, 13, -7, {}, {}, {}, {}},
};
constexpr double Edge = 50;
constexpr double Spacing = 10;

std::vector<StationSummary> Summaries() {
    std::vector<StationSummary> summaries;
    for (const Station &st : Stations) {
        StationSummary s;
        s.Station = static_cast<int>(summaries.size()) + 1;
        s.Passages = st.passages;
        s.HasEdge = true;
        s.EdgeDistance = Edge;
        if (st.passages >= 1) {
            s.MaxOfMax = st.outerMax;
            s.MinOfMin = st.outerMin;
            s.MeanMax = st.meanMax;
            s.MeanMin = st.meanMin;
        }
        if (st.twoSdMax) {
            s.SdMax = (*st.twoSdMax - st.meanMax) / 2;
            s.SdMin = (st.meanMin - *st.twoSdMin) / 2;
            s.Factor = 3;
            s.ToleranceUpper = *st.toleranceMax;
            s.ToleranceLower = *st.toleranceMin;
        }
        summaries.push_back(s);
    }
    return summaries;
}

class ExtentChart : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApplication();
        area_ = QRectF(Margin, Margin, std::round(Mm(273)), std::round(Mm(80)));
        image_ = QImage(static_cast<int>(area_.width()) + 2 * Margin,
                        static_cast<int>(area_.height()) + 2 * Margin, QImage::Format_RGB32);
        image_.setDotsPerMeterX(static_cast<int>(std::lround(Dpi / 0.0254)));
        image_.setDotsPerMeterY(static_cast<int>(std::lround(Dpi / 0.0254)));
        image_.fill(Qt::white);
        QPainter painter(&image_);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(7.5);
        painter.setFont(font);
        DrawExtentChart(painter, area_, Summaries(), Spacing, Mm(0.18));
    }

    bool Is(int x, int y, QRgb colour) const {
        return image_.valid(x, y) && (image_.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    }
    int CountInColumn(int x, QRgb colour, int top, int bottom) const {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            n += Is(x, y, colour);
        return n;
    }
    int CountInRow(int y, QRgb colour, int left, int right) const {
        int n = 0;
        for (int x = left; x <= right; ++x)
            n += Is(x, y, colour);
        return n;
    }
    bool AnyInBox(QRgb colour, int left, int right, int top, int bottom) const {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (Is(x, y, colour))
                    return true;
        return false;
    }
    // The middle of the rows within [top, bottom] that hold at least half as many pixels of
    // the colour between left and right as the fullest such row.
    double RowOf(QRgb colour, int left, int right, int top, int bottom) const {
        int most = 0;
        for (int y = top; y <= bottom; ++y)
            most = std::max(most, CountInRow(y, colour, left, right));
        double sum = 0;
        int rows = 0;
        for (int y = top; y <= bottom; ++y)
            if (most > 0 && 2 * CountInRow(y, colour, left, right) >= most) {
                sum += y;
                ++rows;
            }
        return rows > 0 ? sum / rows : -1;
    }

    QRectF area_;
    QImage image_;
};

TEST_F(ExtentChart, DrawsEverySeriesAtItsValuesAndBreaksItWhereAStationHasNone) {
    // The frame of the plot: the black columns that run over most of the chart's height.
    std::vector<int> frameColumns;
    for (int x = 0; x < image_.width(); ++x)
        if (CountInColumn(x, Black, 0, image_.height() - 1) > area_.height() / 2)
            frameColumns.push_back(x);
    ASSERT_GE(frameColumns.size(), 2u);
    const int frameLeft = frameColumns.front();
    const int frameRight = frameColumns.back();
    // Its left side runs down from the first black pixel of that column (the tick label
    // below it is apart).
    int frameTop = 0;
    while (frameTop < image_.height() && !Is(frameLeft, frameTop, Black))
        ++frameTop;
    int frameBottom = frameTop;
    while (Is(frameLeft, frameBottom + 1, Black))
        ++frameBottom;
    ASSERT_GT(frameRight - frameLeft, area_.width() / 2);
    ASSERT_GT(frameBottom - frameTop, area_.height() / 2);
    const int inLeft = frameLeft + 4, inRight = frameRight - 4;
    const int inTop = frameTop + 4, inBottom = frameBottom - 4;

    // The vertical scale from the axis line (offset 0) and the level edge line; positive
    // offsets up.
    const double y0 = RowOf(AxisGrey, inLeft, inRight, inTop, inBottom);
    const double yEdge = RowOf(Aqua, inLeft, inRight, inTop, inBottom);
    ASSERT_GT(y0, inTop);
    ASSERT_GT(yEdge, inTop);
    ASSERT_LT(yEdge, y0 - 100);
    const double perMetre = (y0 - yEdge) / Edge;
    const auto Y = [&](double offset) {
        return static_cast<int>(std::lround(y0 - offset * perMetre));
    };
    // Distance along the axis across the frame: station i at i spacings, the last station
    // on its right edge.
    const double stations = std::size(Stations);
    const auto X = [&](int i) {
        return static_cast<int>(std::lround(frameLeft + i / stations * (frameRight - frameLeft)));
    };

    const double w = Mm(0.18);
    const int slack = static_cast<int>(std::ceil(2 * w)) + 2; // half the widest pen and a pixel
    const int dashReach = static_cast<int>(std::ceil(6 * w)); // longer than any gap of a dash
    const auto present = [&](int i, double v, QRgb colour, bool dashed) {
        // The last station lies on the frame: look just inside it.
        const int x = std::min(X(i), inRight - slack);
        const int reach = dashed ? dashReach : slack;
        return AnyInBox(colour, std::max(x - reach, inLeft), std::min(x + reach, inRight),
                        Y(v) - slack, Y(v) + slack);
    };
    const auto absentFromColumn = [&](int i, QRgb colour) {
        const int x = std::min(X(i), inRight);
        return CountInColumn(x, colour, inTop, inBottom) == 0;
    };

    for (int i = 1; i <= static_cast<int>(stations); ++i) {
        SCOPED_TRACE("station " + std::to_string(i));
        const Station &st = Stations[i - 1];
        EXPECT_TRUE(present(i, Edge, Aqua, true));
        if (st.passages == 0) {
            for (const QRgb colour : {Red, Black, Blue, Green})
                EXPECT_TRUE(absentFromColumn(i, colour)) << std::hex << colour;
            continue;
        }
        EXPECT_TRUE(present(i, st.outerMax, Red, false));
        EXPECT_TRUE(present(i, st.outerMin, Red, false));
        EXPECT_TRUE(present(i, st.meanMax, Black, false));
        EXPECT_TRUE(present(i, st.meanMin, Black, false));
        if (st.twoSdMax) {
            EXPECT_TRUE(present(i, *st.twoSdMax, Blue, true));
            EXPECT_TRUE(present(i, *st.twoSdMin, Blue, true));
            EXPECT_TRUE(present(i, *st.toleranceMax, Green, false));
            EXPECT_TRUE(present(i, *st.toleranceMin, Green, false));
        } else {
            EXPECT_TRUE(absentFromColumn(i, Blue));
            EXPECT_TRUE(absentFromColumn(i, Green));
        }
        // The colours of the series appear in the station's column only near its values.
        for (const auto &[colour, upper, lower] : {std::tuple{Red, st.outerMax, st.outerMin},
                                                   std::tuple{Black, st.meanMax, st.meanMin}}) {
            const int x = std::min(X(i), inRight - slack);
            for (int y = inTop; y <= inBottom; ++y) {
                if (Is(x, y, colour)) {
                    EXPECT_TRUE(std::abs(y - Y(upper)) <= slack || std::abs(y - Y(lower)) <= slack)
                        << std::hex << colour << std::dec << " at row " << y;
                }
            }
        }
    }
    // Between stations 3 and 5 the sd and tolerance lines are broken, the means are not.
    const int between = (X(3) + X(5)) / 2;
    EXPECT_EQ(CountInColumn(between, Blue, inTop, inBottom), 0);
    EXPECT_EQ(CountInColumn(between, Green, inTop, inBottom), 0);
    EXPECT_GT(CountInColumn(X(4), Black, inTop, inBottom), 0);

    // The legend under the plot shows every series, and nothing lies outside the chart's
    // rectangle.
    for (const QRgb colour : {Red, Black, Blue, Green, Aqua})
        EXPECT_TRUE(AnyInBox(colour, static_cast<int>(area_.left()),
                             static_cast<int>(area_.right()) - 1, frameBottom + 4,
                             static_cast<int>(area_.bottom()) - 1))
            << std::hex << colour;
    int outside = 0;
    for (int y = 0; y < image_.height(); ++y)
        for (int x = 0; x < image_.width(); ++x)
            if (!area_.contains(x + 0.5, y + 0.5) && !Is(x, y, qRgb(255, 255, 255)))
                ++outside;
    EXPECT_EQ(outside, 0);
}

} // namespace
} // namespace navorel
