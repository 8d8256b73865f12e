// The plotter's drawing of the worst-case study (20 passages of 4000 time steps, a hull
// of 257 points, 10 axes of boundary rows) into an image of the plotter's size, at every
// time step: the whole plot at zoom 1 and at zoom 10, and a bare QPainter loop that draws
// the same contour polylines and nothing else, for comparison.
//
// And the window's step as the plotter window takes it with the contours drawn off its
// thread (PlotLayerCache): the picture of a view one pan step (or one zoom level) away from
// the last, drawn on the window thread with the images of the contours and boundaries laid
// in. Cold: no images there yet; warm: the finished images of the view before, moved or
// scaled to the new view. LayerImages is the time until the images of a view are complete,
// on the drawing thread, while the window stays free.

#include "PerfStudy.h"

#include "app/RunSequence.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotLayerCache.h"
#include "plot/PlotView.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

// The window's redraw of a view with the contours and boundaries from the cache: the
// grid, the chart and the axes drawn, the images of the two laid in.
void DrawWindowPicture(QImage &image, PlotLayerCache &cache, const TViewWindow &window, int zoom) {
    PlotSettings settings;
    settings.Zoom = zoom;
    settings.Interval = 1;
    const std::function<void(QPainter &, const PlotView &)> contours =
        [&cache](QPainter &painter, const PlotView &view) {
            cache.Request(view, 1);
            cache.DrawInto(painter, view, 1);
        };
    const std::function<void(QPainter &, const PlotView &)> boundaries =
        [&cache](QPainter &painter, const PlotView &view) {
            cache.DrawBoundariesInto(painter, view);
        };
    settings.Contours = &contours;
    settings.Boundaries = &boundaries;
    TViewWindow &state = State.ViewWindow;
    const TViewWindow saved = state;
    state = window;
    QPainter painter(&image);
    DrawPlot(painter, settings);
    painter.end();
    state = saved;
}

enum class Step { Pan, Zoom };

// One window step from the configured view at zoom (panned one click east, or one level
// in), with (warm) or without (cold) the finished image of the view before it.
void WindowStep(benchmark::State &state, Step step, int zoom, bool warm) {
    QImage image(PlotterClientWidth, PlotterClientHeight, QImage::Format_RGB32);
    const TViewWindow before = State.ViewWindow;
    TViewWindow after = before;
    int afterZoom = zoom;
    if (step == Step::Pan)
        LeftRightClick(after, PanRestPosition + 1, zoom);
    else
        afterZoom = std::min(zoom + 1, MaxZoom);
    PlotLayerCache cache;
    for (auto _ : state) {
        state.PauseTiming();
        cache.Invalidate();
        if (warm) {
            cache.Request(MakePlotView(before, zoom, PlotterClientWidth, PlotterClientHeight), 1);
            cache.WaitIdle();
        }
        state.ResumeTiming();
        DrawWindowPicture(image, cache, after, afterZoom);
        benchmark::DoNotOptimize(image.constBits());
    }
    cache.Invalidate();
}

// The images of a view made whole on the drawing thread.
void LayerImages(benchmark::State &state, int zoom) {
    PlotLayerCache cache;
    const PlotView view =
        MakePlotView(State.ViewWindow, zoom, PlotterClientWidth, PlotterClientHeight);
    for (auto _ : state) {
        cache.Invalidate();
        cache.Request(view, 1);
        cache.WaitIdle();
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
    for (const int zoom : {1, 10})
        for (const bool warm : {false, true})
            for (const Step step : {Step::Pan, Step::Zoom}) {
                const std::string name =
                    std::string("WindowStep/") + (step == Step::Pan ? "pan" : "zoom") +
                    "/zoom:" + std::to_string(zoom) + (warm ? "/warm" : "/cold");
                // A few steps: each warm one waits for the images of the view before.
                benchmark::RegisterBenchmark(
                    name.c_str(), [=](benchmark::State &s) { WindowStep(s, step, zoom, warm); })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(warm ? 5 : 20);
            }
    for (const int zoom : {1, 10})
        benchmark::RegisterBenchmark(("LayerImages/zoom:" + std::to_string(zoom)).c_str(),
                                     [=](benchmark::State &s) { LayerImages(s, zoom); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
