/*
 * Draws the contours and boundary lines on a worker thread and hands them over as images. Request
 * leaves the wanted view under the mutex and wakes Work, which draws with the mutex released and
 * takes it again only to store a result; the drawing calls read those results under the same
 * mutex. The atomic stop_ is what reaches a drawing in progress.
 */
#include "plot/PlotLayerCache.h"

#include "plot/PlotDrawing.h"
#include "state/Variables_graph.h"

#include <QMetaObject>
#include <QPainter>

#include <algorithm>

namespace navorel {

namespace {

bool SameView(const PlotView &a, const PlotView &b) {
    return a.Usable == b.Usable && a.Width == b.Width && a.Height == b.Height &&
           a.Scale == b.Scale && a.Left == b.Left && a.Bottom == b.Bottom;
}

} // namespace

// The thread starts in this initialiser and uses the other members at once, so worker_ has to stay
// the last one declared.
PlotLayerCache::PlotLayerCache(QObject *parent) : QObject(parent), worker_([this] { Work(); }) {}

PlotLayerCache::~PlotLayerCache() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

bool PlotLayerCache::Serves(const Layer &layer, const PlotView &view, int interval) const {
    return !layer.Image.isNull() && layer.Interval == interval && SameView(layer.View, view);
}

void PlotLayerCache::Request(const PlotView &view, int interval) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (Serves(shown_, view, interval) && shown_.Complete && boundaries_.Complete &&
            SameView(boundaries_.View, view)) {
            // Back to a view whose images are done: whatever else was asked for is not.
            pending_ = false;
            if (busy_)
                stop_ = true;
            return;
        }
        if (busy_ && busyInterval_ == interval && SameView(busyView_, view)) {
            pending_ = false;
            if (!stop_)
                return;
            // The work for this view is stopping: it begins again below.
        }
        // There is room for one request only: with A in progress, asking for B and then C leaves
        // just C to be drawn.
        pending_ = true;
        pendingView_ = view;
        pendingInterval_ = interval;
        if (busy_)
            stop_ = true;
    }
    wake_.notify_all();
}

void PlotLayerCache::Invalidate() {
    std::unique_lock<std::mutex> lock(mutex_);
    pending_ = false;
    stop_ = true;
    // The wait releases the mutex, which Work needs to clear busy_. The images are dropped only
    // afterwards, or the stopping work could still store one from the old state.
    idle_.wait(lock, [this] { return !busy_; });
    shown_ = Layer();
    boundaries_ = Layer();
}

void PlotLayerCache::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // pending_ counts too: between a request and the worker's waking, busy_ is still false.
    idle_.wait(lock, [this] { return !busy_ && !pending_; });
}

bool PlotLayerCache::DrawLayer(QPainter &painter, const Layer &layer, const PlotView &view,
                               int interval) {
    if (layer.Image.isNull() || !view.Usable || !layer.View.Usable)
        return false;
    if (layer.Interval == interval && SameView(layer.View, view)) {
        painter.drawImage(0, 0, layer.Image);
        return layer.Complete;
    }
    // An image of another view: where its corners lie in this one.
    const PlotView &from = layer.View;
    // At scale 2 in the image and 4 in the view, ratio is 2: an image starting 50 grid units right
    // of the view's left edge is placed at pixel 200, and its 904 pixels stretch to 1808. Rows
    // count downwards but grid heights upwards, hence the subtraction from view.Height.
    const double left = (static_cast<Extended>(from.Left) - view.Left) * view.Scale;
    const double top =
        view.Height - (static_cast<Extended>(ToGridY(from, 0)) - view.Bottom) * view.Scale;
    const double ratio = view.Scale / from.Scale;
    painter.drawImage(QRectF(left, top, from.Width * ratio, from.Height * ratio), layer.Image);
    return false;
}

bool PlotLayerCache::DrawInto(QPainter &painter, const PlotView &view, int interval) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return DrawLayer(painter, shown_, view, interval);
}

bool PlotLayerCache::DrawBoundariesInto(QPainter &painter, const PlotView &view) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The boundary image is stored with interval 0, so passing 0 makes the match depend on the
    // view alone.
    return DrawLayer(painter, boundaries_, view, 0);
}

void PlotLayerCache::Work() {
    for (;;) {
        PlotView view;
        int interval = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            busy_ = false;
            idle_.notify_all();
            wake_.wait(lock, [this] { return quit_ || pending_; });
            if (quit_)
                return;
            view = pendingView_;
            interval = pendingInterval_;
            pending_ = false;
            busy_ = true;
            busyView_ = view;
            busyInterval_ = interval;
            // Cleared under the same lock that takes the request: an old stop cannot cancel the
            // new work, and a later one is not lost.
            stop_ = false;
        }
        if (!view.Usable || view.Width <= 0 || view.Height <= 0)
            continue;
        const bool boundariesDone = [&] {
            const std::lock_guard<std::mutex> lock(mutex_);
            return boundaries_.Complete && SameView(boundaries_.View, view);
        }();
        if (!boundariesDone) {
            QImage lines(view.Width, view.Height, QImage::Format_ARGB32_Premultiplied);
            lines.fill(Qt::transparent);
            {
                QPainter painter(&lines);
                painter.setRenderHint(QPainter::Antialiasing, false);
                DrawBoundaryLines(painter, view);
            }
            const std::lock_guard<std::mutex> lock(mutex_);
            boundaries_ = {lines, view, 0, true};
        }
        if (stop_)
            continue;
        QImage image(view.Width, view.Height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const std::size_t passages = std::min<std::size_t>(State.TrialCount, MaxPassages);
        for (std::size_t i = 1; i <= passages && !stop_; ++i) {
            DrawPassageContour(painter, view, interval, i, &stop_);
            // A stopped passage may be half drawn, so it is left out of the stored image.
            if (stop_)
                break;
            // Each passage done is shown at once: the window need not wait for all.
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                // A deep copy, because the painter goes on drawing the next passages into image
                // while the window reads this one.
                shown_.Image = image.copy();
                shown_.View = view;
                shown_.Interval = interval;
                shown_.Complete = i == passages;
            }
            QMetaObject::invokeMethod(this, &PlotLayerCache::Updated, Qt::QueuedConnection);
        }
        // With no passages the loop stores nothing; an empty image marked complete lets Request
        // see this view as done.
        if (passages == 0) {
            const std::lock_guard<std::mutex> lock(mutex_);
            shown_ = {image.copy(), view, interval, true};
        }
    }
}

} // namespace navorel
