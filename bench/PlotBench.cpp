// The plotter's drawing of the worst-case study (20 passages of 4000 time steps, a hull
// of 257 points, 10 axes of boundary rows) into an image of the plotter's size, at every
// time step: the whole plot at zoom 1 and at zoom 10, and a bare QPainter loop that draws
// the same contour polylines and nothing else, for comparison.

#include "PerfStudy.h"

#include "app/RunSequence.h"
#include "plotter/PlotDrawing.h"
#include "plotter/PlotView.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace navorel;

// The run's window operations answered as the batch runner does, silently.
class QuietHost : public RunHost {
  public:
    std::string ship;
    std::vector<std::string> trials;
    void ShowStatus(const std::string &) override {}
    void RepaintStatus() override {}
    void RefreshMainWindow() override {}
    void ShowPassage(const std::string &) override {}
    void RepaintPassage() override {}
    void ApplyOptions() override {
        State.RunOptions.SaveExtraFiles = false;
        State.RunOptions.HeadingFromCompass = true;
        State.RunOptions.LatLonInput = false;
        State.RunOptions.CollisionProbability = false;
        std::filesystem::create_directories(State.BaseDir + "/Results");
    }
    std::string NorthOrientationText() override { return "0"; }
    FileChoice ChooseShipFile(const std::string &) override { return {true, {ship}}; }
    FileChoice ChooseTrialFiles(const std::string &) override { return {true, trials}; }
    void ShowHullCount(int) override {}
    void AddTrialName(const std::string &) override {}
    void ShowAxis(double, double, double, double, double) override {}
    void ShowPlotter() override {}
};

// Runs the worst-case study in a temporary folder, leaving the run state to draw.
void RunWorstCase() {
    perfstudy::WrittenStudy written;
    std::string previous;
    const std::string folder = perfstudy::EnterTemporaryStudy(
        perfstudy::WorstCaseShape(), "navorel-bench-plot", written, previous);
    QuietHost host;
    host.ship = folder + "/" + written.shipFile;
    for (const std::string &trial : written.trialFiles)
        host.trials.push_back(folder + "/" + trial);
    try {
        StartClick(host);
    } catch (const RunError &) {
        std::abort();
    }
    if (::chdir(previous.c_str()) != 0)
        std::abort();
    std::filesystem::remove_all(folder);
}

void DrawWholePlot(benchmark::State &state, int zoom) {
    QImage image(PlotterClientWidth, PlotterClientHeight, QImage::Format_RGB32);
    PlotSettings settings;
    settings.Zoom = zoom;
    settings.Interval = 1;
    for (auto _ : state) {
        QPainter painter(&image);
        DrawPlot(painter, settings);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Every contour polyline of every passage in its colour, transformed as the plot does,
// over a blue background: the least a drawing of the contours can do.
void DrawPolylinesOnly(benchmark::State &state) {
    QImage image(PlotterClientWidth, PlotterClientHeight, QImage::Format_RGB32);
    const PlotView view =
        MakePlotView(State.ViewWindow, 1, PlotterClientWidth, PlotterClientHeight);
    const QColor colours[] = {
        {255, 255, 0}, {255, 170, 0}, {170, 255, 85}, {255, 42, 212}, {255, 112, 0}};
    std::array<QPoint, MaxDensePoints> polyline;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(0, 0, PlotterClientWidth, PlotterClientHeight, QColor(0, 0, 255));
        for (std::size_t i = 1; i <= State.TrialCount; ++i) {
            painter.setPen(QPen(colours[std::min<std::size_t>(i, 5) - 1], 1, Qt::SolidLine));
            for (std::size_t r = 1; r <= State.RecordCount[i]; ++r) {
                for (std::size_t k = 1; k <= State.HullCount; ++k) {
                    const TPoint &p = State.PositionHistory[k][r][i];
                    polyline[k - 1] = QPoint(ToPixelX(view, p.x), ToPixelY(view, p.y));
                }
                painter.drawPolyline(polyline.data(), State.HullCount);
            }
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunWorstCase();
    benchmark::RegisterBenchmark("DrawPlot/zoom:1", [](benchmark::State &s) {
        DrawWholePlot(s, 1);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DrawPlot/zoom:10", [](benchmark::State &s) {
        DrawWholePlot(s, 10);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DrawPolylinesOnly/zoom:1", DrawPolylinesOnly)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
