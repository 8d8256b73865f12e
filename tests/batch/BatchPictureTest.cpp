// The batch runner's picture: --zoom and --interval reach the plotter's drawing.

#include "BatchProcess.h"
#include "StudyFolder.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

namespace navorel {
namespace {

using testing::StudyFolder;

constexpr int Steps = 25;

// The easting of the ship's reference point at time step r: 30 m apart, so that the hulls
// (10 m long) of neighbouring steps leave 20 m of water between them.
double StepEasting(int r) { return 62 + 30 * r; }

// A plot window 904 m wide from (0, 0): at zoom 1 one pixel is one metre and the view is
// centred on easting 452. One axis 260 m north of the track that only the first hull
// reaches past its end, so that neither its line nor most of its boundaries come near the
// hulls; a box ship 10 m long, 4 m wide, heading east along northing 300 for 25 time steps.
void WritePictureStudy(StudyFolder &study) {
    study.Write("viewer_Rirar10.cfg",
                "Picture study\r\n\r\n\r\n\r\n0 904 0 window\r\n\r\n\r\n\r\n"
                "1 axis\r\n\r\n62 90 560 560 10\r\n\r\n\r\n\r\n\r\n\r\n0\r\n");
    study.Write("ship.txt", "box ship\r\nx y\r\n-5 -2\r\n5 -2\r\n5 2\r\n-5 2\r\n-5 -2\r\n");
    std::string trial = "Time Heading Easting Northing\r\n";
    for (int r = 1; r <= Steps; ++r)
        trial += std::to_string(r) + " 90 " + std::to_string(StepEasting(r)) + " 300\r\n";
    study.Write("Trials/run1.txt", trial);
}

// The time steps whose hull is seen in the picture: the only passage's yellow in the
// columns of the step's hull (with a metre to spare on either side) about the track.
// Zoom z keeps the centre: easting x lies in column 452 + z (x - 452).
std::vector<int> DrawnSteps(const QImage &image, int zoom) {
    std::vector<int> drawn;
    const QColor yellow(255, 255, 0);
    for (int r = 1; r <= Steps; ++r) {
        const int first = static_cast<int>(452 + zoom * (StepEasting(r) - 6 - 452));
        const int last = static_cast<int>(452 + zoom * (StepEasting(r) + 6 - 452));
        int pixels = 0;
        for (int x = std::max(first, 0); x <= std::min(last, image.width() - 1); ++x)
            for (int y = 250; y <= 350; ++y)
                pixels += image.pixelColor(x, y) == yellow;
        if (pixels > 0)
            drawn.push_back(r);
    }
    return drawn;
}

TEST(BatchPicture, ZoomAndIntervalReachTheDrawing) {
    struct Case {
        int zoom, interval;
        std::vector<int> drawn;
    };
    std::vector<int> every(Steps);
    for (int r = 1; r <= Steps; ++r)
        every[r - 1] = r;
    const Case cases[] = {
        {1, 1, every},
        {1, 10, {1, 11, 21}},
        // 226 m about the centre: the steps from easting 362 to 542.
        {4, 1, {10, 11, 12, 13, 14, 15, 16}},
        {4, 10, {11}},
    };
    StudyFolder study;
    WritePictureStudy(study);
    study.Enter();
    for (const Case &c : cases) {
        const std::string picture =
            "plot-" + std::to_string(c.zoom) + "-" + std::to_string(c.interval) + ".png";
        const testing::BatchOutcome outcome =
            testing::RunBatch("--quiet --ship ship.txt --coordinates utm --plot " + picture +
                              " --zoom " + std::to_string(c.zoom) + " --interval " +
                              std::to_string(c.interval) + " Trials/run1.txt");
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        const QImage image(QString::fromStdString(study / picture));
        ASSERT_EQ(image.size(), QSize(904, 602)) << picture;
        EXPECT_EQ(DrawnSteps(image, c.zoom), c.drawn) << picture;
    }
}

// The figure style: its size as asked, in pixels or in millimetres, and its options refused
// without it or when unusable, before anything is computed.
TEST(BatchPicture, FigureTakesItsSizeAndRefusesUnusableFraming) {
    StudyFolder study;
    WritePictureStudy(study);
    study.Enter();
    const std::string run = "--quiet --ship ship.txt --coordinates utm Trials/run1.txt ";
    testing::BatchOutcome outcome =
        testing::RunBatch(run + "--plot fig.png --figure --size 3000x2000 --extent axes");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(QImage(QString::fromStdString(study / "fig.png")).size(), QSize(3000, 2000));
    outcome = testing::RunBatch(run + "--plot fig.png --figure");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(QImage(QString::fromStdString(study / "fig.png")).size(), QSize(904, 602));
    // 160 mm x 100 mm: 453.5 x 283.5 points, which the page box gives in whole points.
    outcome = testing::RunBatch(run + "--plot fig.pdf --figure --size 160x100 --dpi 150");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const testing::BatchOutcome info =
        testing::RunBatch("'" + (study / "fig.pdf") + "'", "pdfinfo");
    EXPECT_NE(info.output.find("454 x 283 pts"), std::string::npos) << info.output;

    struct Refused {
        const char *arguments, *message;
    } refused[] = {
        {"--plot p.png --size 100x100", "--size applies to --plot with --figure"},
        {"--plot p.png --extent axes", "--extent applies to --plot with --figure"},
        {"--figure", "--figure needs --plot FILE"},
        {"--plot p.png --figure --extent 1,2,3", "--extent takes study, axes or E1,N1,E2,N2"},
        {"--plot p.png --figure --size 0x10", "--size takes WIDTHxHEIGHT"},
        {"--plot p.png --figure --dpi 10", "--dpi takes a whole number from 24 to 2400"},
    };
    for (const Refused &r : refused) {
        outcome = testing::RunBatch(run + r.arguments);
        EXPECT_EQ(outcome.status, 2) << r.arguments;
        EXPECT_NE(outcome.output.find(r.message), std::string::npos) << outcome.output;
        EXPECT_FALSE(study.Exists("p.png")) << r.arguments;
    }
}

} // namespace
} // namespace navorel
