#pragma once
// The two costly layers of the plotter's view, the hull contours and the outer boundary
// lines, drawn into images on a thread of their own, so that panning and zooming a large
// study never waits for them: the window draws the rest of the plot (grid, chart, axes,
// swept areas, tolerance bounds) each time and lays in the newest images of the two,
// moved and scaled to where their lines lie in the view shown, until the images of this
// view are done. The boundaries come first (some 70 ms for ten axes of 4000 stations),
// then the contours passage by passage; a request for another view stops the one in
// progress.
//
// The images are drawn without antialiasing in opaque colours on a transparent ground, so
// that laid into the plot they give exactly the pixels of the lines drawn directly.
//
// Both are read from the run state on the drawing thread: Invalidate stops and waits for
// it before a run renews the state.

#include "plot/PlotView.h"

#include <QImage>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class QPainter;

namespace navorel {

class PlotLayerCache : public QObject {
    Q_OBJECT

  public:
    explicit PlotLayerCache(QObject *parent = nullptr);
    ~PlotLayerCache() override;
    PlotLayerCache(const PlotLayerCache &) = delete;
    PlotLayerCache &operator=(const PlotLayerCache &) = delete;

    // Asks for the contours of the view at the interval; returns at once. A request not
    // yet begun gives way to a newer one, and one in progress for another view stops.
    void Request(const PlotView &view, int interval);

    // Stops the drawing thread's work, waits until it no longer reads the run state, and
    // forgets every image.
    void Invalidate();

    // Draws the newest image of the contours there is, placed for the view; true when it
    // is the whole of this view's contours at this interval.
    bool DrawInto(QPainter &painter, const PlotView &view, int interval) const;
    // The same for the boundary lines.
    bool DrawBoundariesInto(QPainter &painter, const PlotView &view) const;

    // Waits until the drawing thread has nothing more to do (for tests and benchmarks).
    void WaitIdle();

  signals:
    // A newer image is there: emitted on the thread the cache belongs to.
    void Updated();

  private:
    struct Layer {
        QImage Image;
        PlotView View;
        int Interval = 0;
        bool Complete = false;
    };
    static bool DrawLayer(QPainter &painter, const Layer &layer, const PlotView &view,
                          int interval);

    void Work();
    bool Serves(const Layer &layer, const PlotView &view, int interval) const;

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    bool pending_ = false;
    PlotView pendingView_;
    int pendingInterval_ = 0;
    bool busy_ = false;
    PlotView busyView_;
    int busyInterval_ = 0;
    bool quit_ = false;
    std::atomic<bool> stop_{false};
    Layer shown_;      // the contours
    Layer boundaries_; // the boundary lines (Interval unused)
    std::thread worker_;
};

} // namespace navorel
