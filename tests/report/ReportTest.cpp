// The report of a completed run: its pages turned into images, its text, and the manifest
// beside it.

#include "StatisticsStudy.h"

#include "io/WholeFile.h"
#include "report/ReportOutput.h"
#include "report/StudyReport.h"
#include "state/ExtraOptions.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace navorel {
namespace {

using testing::StudyFolder;

// Standard output of a shell command.
std::string Output(const std::string &command) {
    std::string text;
    std::FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

// Runs of blanks as one blank.
std::string Squeezed(const std::string &text) {
    return std::regex_replace(text, std::regex("[ \t]+"), " ");
}

int CountBluePixels(const QImage &image) {
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255))
                ++blue;
    return blue;
}

class Report : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = ExtraOptions; }
    void TearDown() override { ExtraOptions = saved_; }
    ExtraOptionSettings saved_;
};

TEST_F(Report, RendersItsPagesWithAKnownStationAndWritesTheManifest) {
    StudyFolder study;
    testing::RunStatisticsStudy(study, true);
    // Station 3 of axis 1 with extents worked by hand: five passages with max offsets 10 ..
    // 18 and min offsets -4 .. -12, the sixth did not reach it. Mean 14 and -8, sd sqrt(10),
    // quantiles 17.2 and 17.6, -11.2 and -11.6.
    const TExtentPair extents[6] = {{10, -4}, {12, -6}, {14, -8}, {16, -10}, {18, -12}, {0, 0}};
    for (std::size_t j = 1; j <= 6; ++j)
        State.PassageExtents[3][j][1] = extents[j - 1];

    const std::string pdf = study / "report.pdf";
    std::string error;
    ASSERT_TRUE(WriteReportFile(pdf, error)) << error;

    // A page of inputs, options and counts, the plot, and one page for each axis of 20
    // stations.
    const std::string info = Output("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           5\n"), std::string::npos) << info;
    ASSERT_EQ(
        std::system(("pdftoppm -r 30 -png '" + pdf + "' '" + study.Path() + "/page'").c_str()), 0);
    int images = 0;
    for (const auto &entry : std::filesystem::directory_iterator(study.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("page-", 0) == 0 && entry.path().extension() == ".png")
            ++images;
    }
    EXPECT_EQ(images, 5);
    // The plot page shows the plot's blue background; the report's first page does not.
    EXPECT_GT(CountBluePixels(QImage(QString::fromStdString(study / "page-2.png"))), 5000);
    EXPECT_EQ(CountBluePixels(QImage(QString::fromStdString(study / "page-1.png"))), 0);

    const std::string axisPage = Squeezed(Output("pdftotext -layout -f 3 -l 3 '" + pdf + "' -"));
    EXPECT_NE(axisPage.find("Axis 1"), std::string::npos);
    EXPECT_NE(axisPage.find("3 30.0 5 14.00 3.16 18.00 17.20 17.60"), std::string::npos)
        << axisPage;
    EXPECT_NE(axisPage.find("-8.00 3.16 -12.00 -11.20 -11.60"), std::string::npos);
    const std::string front = Output("pdftotext -f 1 -l 1 '" + pdf + "' -");
    EXPECT_NE(front.find("ship.txt"), std::string::npos);

    // The manifest beside the report: the configuration's digest as sha256sum computes it,
    // the options and counts of the run.
    QFile file(QString::fromStdString(study / "report.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    const std::string digest =
        Output("sha256sum '" + (study / "viewer_Rirar10.cfg") + "'").substr(0, 64);
    const QJsonObject config = manifest["inputs"].toArray().at(0).toObject();
    EXPECT_EQ(config["role"].toString().toStdString(), "area configuration");
    EXPECT_EQ(config["sha256"].toString().toStdString(), digest);
    EXPECT_EQ(manifest["inputs"].toArray().size(), 1 + 1 + 1 + 6); // config, edge, ship, trials
    EXPECT_EQ(manifest["report"].toString().toStdString(), "report.pdf");
    EXPECT_EQ(manifest["options"].toObject()["coverage"].toDouble(), 0.95);
    EXPECT_TRUE(manifest["options"].toObject()["probability_of_collision"].toBool());
    EXPECT_EQ(manifest["counts"].toObject()["stations"].toArray(), QJsonArray({20, 20, 20}));
    EXPECT_EQ(manifest["tolerance_factors"].toArray().size(), 5); // n = 2 .. 6
    bool boundaries = false;
    for (const auto result : manifest["results"].toArray())
        boundaries = boundaries || result.toObject()["path"].toString().endsWith("/pasy.txt");
    EXPECT_TRUE(boundaries);
}

// The report and its manifest take their places together or not at all: a full disk in
// the report, or a manifest that cannot be written, leaves both earlier files as they were
// and no temporary beside them.
TEST_F(Report, AFullDiskLeavesTheEarlierReportAndManifestWhole) {
    StudyFolder study;
    testing::RunStatisticsStudy(study, true);
    const auto entries = [&study] {
        int n = 0;
        for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(study.Path()))
            ++n;
        return n;
    };
    study.Write("report.pdf", "earlier report");
    study.Write("report.json", "earlier manifest");
    const int before = entries();
    std::string error;
    InjectedFileFaults.FailWriteIn = 3;
    EXPECT_FALSE(WriteReportFile(study / "report.pdf", error));
    InjectedFileFaults.Clear();
    EXPECT_EQ(error,
              "cannot write the report " + (study / "report.pdf") + ": No space left on device");
    EXPECT_EQ(study.Read("report.pdf"), "earlier report");
    EXPECT_EQ(study.Read("report.json"), "earlier manifest");
    EXPECT_EQ(entries(), before);

    // The manifest's place is taken by a folder: the report stays unwritten too.
    std::filesystem::create_directory(study / "other.json");
    study.Write("other.pdf", "earlier report");
    EXPECT_FALSE(WriteReportFile(study / "other.pdf", error));
    EXPECT_EQ(error,
              "cannot write the manifest " + (study / "other.json") + ": is a folder, not a file");
    EXPECT_EQ(study.Read("other.pdf"), "earlier report");
    EXPECT_EQ(entries(), before + 2);
}

TEST_F(Report, NamesOnlyPdfFiles) {
    std::string error;
    EXPECT_TRUE(CanWriteReport("study.PDF", error));
    EXPECT_FALSE(CanWriteReport("study.png", error));
    EXPECT_FALSE(CanWriteReport(".pdf", error));
    EXPECT_EQ(ManifestPathFor("out/study.pdf"), "out/study.json");
    EXPECT_EQ(ManifestPathFor("out/study"), "out/study.json");
}

TEST_F(Report, BatchRunnerWritesTheStatisticsAndTheReport) {
    StudyFolder windows, batch;
    const auto expected = testing::RunStatisticsStudy(windows, true);
    testing::WriteStatisticsStudy(batch);
    batch.Enter();
    const std::string trials = " Trials/run1.txt Trials/run2.txt Trials/run3.txt Trials/run4.txt"
                               " Trials/run5.txt Trials/run6.txt";
    const int status = std::system((std::string(NAVOREL_BATCH) +
                                    " --quiet --ship ship.txt --coordinates utm --collision yes"
                                    " --station-stats --coverage 0.9 --confidence 0.99"
                                    " --report report.pdf" +
                                    trials + " 2>/dev/null")
                                       .c_str());
    // Options the runner cannot use end it before the run with status 2.
    const int badCoverage = std::system(
        (std::string(NAVOREL_BATCH) + " --coverage 95 --ship ship.txt" + trials + " 2>/dev/null")
            .c_str());
    const int badReport = std::system(
        (std::string(NAVOREL_BATCH) + " --report out.png --ship ship.txt" + trials + " 2>/dev/null")
            .c_str());
    batch.Leave();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(WEXITSTATUS(badCoverage), 2);
    EXPECT_EQ(WEXITSTATUS(badReport), 2);

    auto actual = batch.Results();
    ASSERT_EQ(actual.count("station_statistics.csv"), 1u);
    const std::string csv = actual["station_statistics.csv"];
    actual.erase("station_statistics.csv");
    EXPECT_EQ(actual, expected);
    // The coverage and the confidence as given; grid headings change nothing for UTM trials.
    const std::size_t second = csv.find("\r\n") + 2;
    const std::string firstRow = csv.substr(second, csv.find("\r\n", second) - second);
    EXPECT_NE(firstRow.find(",0.9000,0.9900,"), std::string::npos) << firstRow;
    EXPECT_TRUE(batch.Exists("report.pdf"));
    EXPECT_TRUE(batch.Exists("report.json"));
}

// The warnings of the input checks stand in the report and in its manifest, as in the run's.
TEST_F(Report, ListsTheWarningsOfTheRun) {
    StudyFolder study;
    testing::WriteStatisticsStudy(study);
    study.Write("Trials/run2.txt", study.Read("Trials/run2.txt") + "99 90\r\n");
    const std::string warning = "1 data line holds fewer than the 4 numbers of a record";
    const int status = std::system(
        ("cd '" + study.Path() + "' && " + NAVOREL_BATCH +
         " --quiet --ship ship.txt --coordinates utm --report report.pdf Trials/run1.txt"
         " Trials/run2.txt 2>/dev/null")
            .c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::string front =
        Squeezed(Output("pdftotext -f 1 -l 1 '" + (study / "report.pdf") + "' -"));
    EXPECT_NE(front.find("Warnings"), std::string::npos) << front;
    EXPECT_NE(front.find(warning), std::string::npos) << front;
    EXPECT_NE(study.Read("report.json").find(warning), std::string::npos);
    EXPECT_NE(study.Read("Results/run.json").find(warning), std::string::npos);
}

} // namespace
} // namespace navorel
