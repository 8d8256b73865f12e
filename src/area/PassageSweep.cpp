#include "area/PassageSweep.h"

#include "area/GridHeadings.h"
#include "area/HullContour.h"
#include "area/PassageFiles.h"
#include "area/Passages.h"
#include "area/Stations.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "io/TrialFiles.h"
#include "io/WholeFile.h"
#include "state/ExtraOptions.h"
#include "state/FloatingPoint.h"
#include "state/RunError.h"
#include "state/RunRecords.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace navorel {

namespace {

// Records of one piece of work: small enough to share a passage among the threads and to
// keep the contour text of the pieces in flight small, large enough to make the combining
// of extents rare: a station's exact extents are computed about once a piece.
constexpr std::size_t ChunkRecords = 40;

// Pieces of a passage contour file's text that may wait to be written (some 8 MB for the
// largest contour).
constexpr std::size_t MaxWaitingPieces = 16;

// Where in its passage a pass meets a fault, as one number in the order of the pass.
// Record j (from 1) is read, its hull placed, its hull's contour lines and its track line
// written, and then its dense contour placed, each point going to the station update
// right away. Writing a number raises no fault (the writer works on its bits), so a fault
// in reading the record or placing its hull leaves records 1..j - 1 written, one in the
// dense contour or the station update records 1..j. The store of the passage's extents
// follows its last record, station by station: the station that fails and the later ones
// get no line for the passage.
enum RecordStep : std::size_t { ReadStep, HullStep, DenseStep, RecordSteps };
constexpr std::size_t NoFault = std::numeric_limits<std::size_t>::max();

constexpr std::size_t FaultAt(std::size_t record, RecordStep step) {
    return record * RecordSteps + step;
}

// The records of a passage that the pass has written when it meets the fault at key.
std::size_t RecordsWrittenBefore(std::size_t key) {
    const std::size_t record = key / RecordSteps;
    return key % RecordSteps == DenseStep ? record : record - 1;
}

// The first fault met (FaultAt) and the flags its step raised: they give the run's message,
// as the first failing operation does. Steps met at the same place add their flags.
struct FaultMark {
    std::size_t at = NoFault;
    int flags = 0;

    void Take(std::size_t key, int raised) {
        if (key < at) {
            at = key;
            flags = raised;
        } else if (key == at) {
            flags |= raised;
        }
    }
    void Take(const FaultMark &other) {
        if (other.at != NoFault)
            Take(other.at, other.flags);
    }
};

// One axis of the sweep and its station extents' place in the per-passage arrays.
struct SweepAxis {
    std::uint8_t axis;
    StationAxis geometry;
    std::size_t offset; // of station 1 in the arrays
};

struct PassageWork {
    std::vector<TTrackRecord> records;
    std::size_t recordCount = 0; // set when the passage is handed to the threads
    TTrackRecord lastRecord{};
    std::size_t chunks = 0;
    std::string contourFile;

    std::mutex mutex;
    // Extents of the finished pieces, all axes of the sweep one after the other.
    std::vector<double> maxOffset, minOffset;
    std::size_t merged = 0;
    int placementFlags = 0; // reading and placing: met by every axis's pass
    int axisFlags[MaxAxes] = {};
    // Where the flags were raised (FaultAt), for a passage with any: in reading, set before
    // the passage is handed to the threads; in placing, and per axis in the station update;
    // the station (from 1) whose store failed, 0 for none.
    FaultMark readFault;
    FaultMark placementFault;
    std::array<FaultMark, MaxAxes> axisFault{};
    std::array<std::size_t, MaxAxes> storeFault = {};
    std::array<int, MaxAxes> storeFaultFlags = {}; // raised by the store of that station

    // The contour file's text, piece by piece, written in record order.
    std::vector<std::string> text;
    std::vector<char> ready;
    std::size_t nextText = 0;
    std::size_t waiting = 0; // pieces ready and not yet written
    bool writing = false;
    std::condition_variable drained;
    int fd = -1;
    bool failed = false;

    std::atomic<std::size_t> recordsDone{0};
};

class Sweep {
  public:
    Sweep(std::uint8_t firstAxis, std::uint8_t lastAxis, bool writeText) {
        for (std::uint8_t k = firstAxis; k >= 1 && k <= lastAxis && k <= MaxAxes; ++k) {
            const StationAxis geometry = StationAxisOf(k);
            axes_.push_back({k, geometry, totalRows_});
            totalRows_ += geometry.rows;
        }
        storeHistory_ = firstAxis == 1;
        storeContours_ = storeHistory_ && ExtraOptions.ContourHistory;
        extraFiles_ = writeText && State.RunOptions.SaveExtraFiles;
        northOrientation_ = State.RunOptions.NorthOrientation;
        hullCount_ = std::min<std::size_t>(State.HullCount, MaxHullPoints);
        denseCount_ = std::min<std::size_t>(State.DenseCount, MaxDensePoints);
        passageCount_ = std::min<std::size_t>(State.TrialCount, MaxPassages);
        // A hull point whose polar pair a dense point repeats (every hull point but the
        // last is copied into the dense contour) is placed where that dense point is.
        hullTwin_.assign(hullCount_, 0);
        for (std::size_t i = 1; i <= hullCount_; ++i) {
            const TContourPoint &h = State.HullContour[i];
            for (std::size_t m = 1; m <= denseCount_; ++m) {
                const TContourPoint &d = State.DenseContour[m];
                if (std::memcmp(&h.radius, &d.radius, sizeof h.radius) == 0 &&
                    std::memcmp(&h.angle, &d.angle, sizeof h.angle) == 0) {
                    hullTwin_[i - 1] = m;
                    break;
                }
            }
        }
        passages_ = std::make_unique<PassageWork[]>(passageCount_);
    }

    std::size_t PassageCount() const { return passageCount_; }
    PassageWork &Passage(std::size_t p) { return passages_[p - 1]; }
    const std::vector<SweepAxis> &Axes() const { return axes_; }

    void Start(int threads) {
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this] { Work(); });
    }

    // Hands a passage that has been read to the threads.
    void Enqueue(std::size_t p) {
        PassageWork &w = Passage(p);
        const std::size_t n = w.records.size();
        w.recordCount = n;
        w.chunks = (n + ChunkRecords - 1) / ChunkRecords;
        if (extraFiles_) {
            w.text.resize(w.chunks);
            w.ready.assign(w.chunks, 0);
        }
        if (w.chunks == 0) {
            Finish(p);
            return;
        }
        if (storeContours_ && n > historyRecords_)
            AdviseHistory(std::min(n, MaxRecords));
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            // The pieces of the passages in hand are taken in turn, one passage after the
            // other, so that the threads share out the passages rather than all crowding
            // onto the extents of one.
            std::deque<Task> merged;
            std::size_t c = 0;
            while (!queue_.empty() || c < w.chunks) {
                if (!queue_.empty()) {
                    merged.push_back(queue_.front());
                    queue_.pop_front();
                }
                if (c < w.chunks)
                    merged.push_back({p, c++});
            }
            queue_.swap(merged);
        }
        queueReady_.notify_all();
    }

    // No passage follows: the threads end once the queue is empty.
    void Close() {
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            closed_ = true;
        }
        queueReady_.notify_all();
    }

    // Waits until passage p is done or the timeout has passed; true when it is done.
    bool WaitFor(std::size_t p, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(doneMutex_);
        return passageDone_.wait_for(lock, timeout, [&] { return done_[p - 1] != 0; });
    }

    void Join() {
        for (std::thread &t : workers_)
            t.join();
        workers_.clear();
        if (failure_)
            std::rethrow_exception(failure_);
    }

    void PrepareDone() { done_.assign(passageCount_, 0); }

  private:
    struct Task {
        std::size_t passage, chunk;
    };

    // The history rows of time steps 1 .. records of every hull point are about to be
    // written in full. A point's rows lie together, and those of consecutive points follow
    // one another once the rows of every time step are in use.
    void AdviseHistory(std::size_t records) {
        historyRecords_ = records;
        const unsigned char *spanBegin = nullptr, *spanEnd = nullptr;
        for (std::size_t i = 1; i <= hullCount_; ++i) {
            const auto *first =
                reinterpret_cast<const unsigned char *>(State.PositionHistory[i][1].begin());
            const auto *last = reinterpret_cast<const unsigned char *>(
                State.PositionHistory[i][records].begin() + MaxPassages);
            if (first != spanEnd) {
                if (spanBegin != nullptr)
                    AdviseFilledRange(spanBegin, spanEnd);
                spanBegin = first;
            }
            spanEnd = last;
        }
        if (spanBegin != nullptr)
            AdviseFilledRange(spanBegin, spanEnd);
    }

    // A thread's own extents of the piece in hand, and the stations it touched.
    struct Scratch {
        std::vector<TPoint> dense; // the dense contours of the piece's records
        TPoint hull[MaxHullPoints];
        std::string text;
    };

    void Work() {
        try {
            auto scratch = std::make_unique<Scratch>();
            scratch->dense.resize(ChunkRecords * std::max<std::size_t>(denseCount_, 1));
            for (;;) {
                Task task;
                {
                    std::unique_lock<std::mutex> lock(queueMutex_);
                    queueReady_.wait(lock, [&] { return closed_ || !queue_.empty(); });
                    if (queue_.empty())
                        return;
                    task = queue_.front();
                    queue_.pop_front();
                }
                Run(task, *scratch);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (!failure_)
                failure_ = std::current_exception();
            closed_ = true;
            queue_.clear();
        }
    }

    // The placed dense contour of a record into the piece's slot r, and the hull points
    // that have no dense twin.
    void Place(const TTrackRecord &record, Scratch &s, std::size_t r) {
        PlaceContourInto(State.DenseContour, static_cast<std::uint16_t>(denseCount_), record,
                         northOrientation_, &s.dense[r * denseCount_]);
        for (std::size_t i = 0; i < hullCount_; ++i)
            if (hullTwin_[i] == 0)
                s.hull[i] = PlacePoint(State.HullContour[i + 1], record, northOrientation_);
    }

    const TPoint &HullPoint(const Scratch &s, std::size_t r, std::size_t i) const {
        return hullTwin_[i] != 0 ? s.dense[r * denseCount_ + hullTwin_[i] - 1] : s.hull[i];
    }

    // The station update of one axis for the dense contours in slots 0 .. n - 1.
    // Into the passage's extents, which the threads working on its other pieces share.
    // The largest coordinates of the points are the same for every axis.
    void Widen(std::size_t a, PassageWork &w, Scratch &s, std::size_t n,
               const CoordinateBound &bound) {
        const SweepAxis &axis = axes_[a];
        std::size_t first = 0, last = 0;
        WidenStationExtents(axis.geometry, s.dense.data(), n * denseCount_, bound,
                            w.maxOffset.data() + axis.offset, w.minOffset.data() + axis.offset,
                            first, last);
    }

    // The passage contour file's two lines of a record: the eastings, then the northings of
    // the hull points.
    void AppendContourLines(Scratch &s, std::size_t r) {
        // Numbers gather in a buffer that goes to the text when it might not hold another.
        char line[8 * MaxFixedChars];
        std::size_t n = 0;
        for (int coordinate = 0; coordinate < 2; ++coordinate) {
            for (std::size_t i = 0; i < hullCount_; ++i) {
                if (n + MaxFixedChars + 3 > sizeof line) {
                    s.text.append(line, n);
                    n = 0;
                }
                if (i > 0)
                    line[n++] = ' ';
                const TPoint &point = HullPoint(s, r, i);
                n += WriteThreeDecimals(line + n, coordinate == 0 ? point.x : point.y);
            }
            line[n++] = '\r';
            line[n++] = '\n';
        }
        s.text.append(line, n);
    }

    void Run(Task task, Scratch &s) {
        PassageWork &w = Passage(task.passage);
        const std::size_t begin = task.chunk * ChunkRecords;
        const std::size_t end = std::min(begin + ChunkRecords, w.records.size());
        const std::size_t p = task.passage;

        {
            // The passage's extents, made when its first piece starts.
            std::lock_guard<std::mutex> lock(w.mutex);
            if (w.maxOffset.empty()) {
                w.maxOffset.assign(totalRows_, NoMaxOffset);
                w.minOffset.assign(totalRows_, NoMinOffset);
            }
        }
        std::feclearexcept(FE_ALL_EXCEPT);
        s.text.clear();
        for (std::size_t j = begin; j < end; ++j) {
            Place(w.records[j], s, j - begin);
            if (storeContours_)
                for (std::size_t i = 0; i < hullCount_; ++i)
                    State.PositionHistory[i + 1][j + 1][p] = HullPoint(s, j - begin, i);
            if (storeHistory_) {
                const TTrackRecord &record = w.records[j];
                State.TrackHistory[j + 1][p] = {
                    record.Time, static_cast<double>(record.Easting),
                    static_cast<double>(record.Northing),
                    static_cast<double>(record.Heading + northOrientation_)};
            }
            if (extraFiles_)
                AppendContourLines(s, j - begin);
        }
        const CoordinateBound bound =
            LargestCoordinates(s.dense.data(), (end - begin) * denseCount_);
        for (std::size_t a = 0; a < axes_.size(); ++a)
            Widen(a, w, s, end - begin, bound);
        w.recordsDone.fetch_add(end - begin, std::memory_order_relaxed);
        int placementFlags = 0;
        int axisFlags[MaxAxes] = {};
        FaultMark placementFault;
        std::array<FaultMark, MaxAxes> axisFault{};
        if (const int raised = std::fetestexcept(RunFaultFlags); raised != 0)
            Attribute(w, begin, end, s, raised, placementFlags, axisFlags, placementFault,
                      axisFault);

        bool last = false;
        {
            // The pieces of a passage may be done in any order: the first fault is kept.
            std::lock_guard<std::mutex> lock(w.mutex);
            for (std::size_t a = 0; a < axes_.size(); ++a) {
                w.axisFlags[a] |= axisFlags[a];
                w.axisFault[a].Take(axisFault[a]);
            }
            w.placementFlags |= placementFlags;
            w.placementFault.Take(placementFault);
            last = ++w.merged == w.chunks;
        }
        if (extraFiles_)
            WriteText(w, task.chunk, s.text);
        if (last)
            Finish(p);
    }

    // A piece that raised a fault flag is placed again record by record, with the flags
    // taken after the hull's placement, after the dense contour's and after each axis's
    // update, so that the fault is known by the axis whose pass would have met it and at
    // the record and step where it would have met it (FaultAt). Placing and widening again
    // changes nothing.
    void Attribute(PassageWork &w, std::size_t begin, std::size_t end, Scratch &s, int raised,
                   int &placementFlags, int *axisFlags, FaultMark &placementFault,
                   std::array<FaultMark, MaxAxes> &axisFault) {
        int found = 0;
        for (std::size_t j = begin; j < end; ++j) {
            const std::size_t record = j + 1;
            // The hull point by point: the first point that fails gives the message.
            int hullFlags = 0;
            for (std::size_t i = 0; i < hullCount_; ++i) {
                std::feclearexcept(FE_ALL_EXCEPT);
                s.hull[i] = PlacePoint(State.HullContour[i + 1], w.records[j], northOrientation_);
                const int pointFlags = std::fetestexcept(RunFaultFlags);
                placementFlags |= pointFlags;
                if (hullFlags == 0)
                    hullFlags = pointFlags;
            }
            std::feclearexcept(FE_ALL_EXCEPT);
            Place(w.records[j], s, 0);
            const int denseFlags = std::fetestexcept(RunFaultFlags);
            placementFlags |= denseFlags;
            if (hullFlags != 0)
                placementFault.Take(FaultAt(record, HullStep), hullFlags);
            else if (denseFlags != 0)
                placementFault.Take(FaultAt(record, DenseStep), denseFlags);
            const CoordinateBound bound = LargestCoordinates(s.dense.data(), denseCount_);
            for (std::size_t a = 0; a < axes_.size(); ++a) {
                std::feclearexcept(FE_ALL_EXCEPT);
                Widen(a, w, s, 1, bound);
                const int widened = std::fetestexcept(RunFaultFlags);
                axisFlags[a] |= widened;
                found |= widened;
                if (widened != 0)
                    axisFault[a].Take(FaultAt(record, DenseStep), widened);
            }
        }
        found |= placementFlags;
        // What no step raised again is counted to the piece's first record, before
        // anything of it is written.
        if ((raised & ~found) != 0) {
            placementFlags |= raised & ~found;
            placementFault.Take(FaultAt(begin + 1, ReadStep), raised & ~found);
        }
        std::feclearexcept(FE_ALL_EXCEPT);
    }

    // Hands the piece's text to the passage's file, which takes the pieces in record order:
    // whoever finds the next piece ready writes it. The text buffers go round between the
    // threads, so that their number stays that of the pieces in flight.
    void WriteText(PassageWork &w, std::size_t chunk, std::string &text) {
        std::unique_lock<std::mutex> lock(w.mutex);
        w.text[chunk].swap(text);
        w.ready[chunk] = 1;
        ++w.waiting;
        lock.unlock();
        {
            std::lock_guard<std::mutex> poolLock(poolMutex_);
            if (!pool_.empty()) {
                text.swap(pool_.back());
                pool_.pop_back();
            }
        }
        lock.lock();
        // While one thread writes, the others hand over their pieces and go on, unless
        // too many wait: then they wait too, so that the text in memory stays bounded when
        // the file is slow to take it.
        while (w.writing) {
            if (w.waiting <= MaxWaitingPieces)
                return;
            w.drained.wait(lock);
        }
        w.writing = true;
        while (w.nextText < w.chunks && w.ready[w.nextText]) {
            std::string piece;
            piece.swap(w.text[w.nextText]);
            ++w.nextText;
            --w.waiting;
            const bool lastPiece = w.nextText == w.chunks;
            lock.unlock();
            if (w.fd < 0 && !w.failed) {
                w.fd = ::open(w.contourFile.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                w.failed = w.fd < 0;
            }
            if (w.fd >= 0 && !WriteWhole(w.fd, piece))
                w.failed = true;
            if (lastPiece && w.fd >= 0) {
                if (!CloseFile(w.fd))
                    w.failed = true;
                w.fd = -1;
            }
            piece.clear();
            {
                std::lock_guard<std::mutex> poolLock(poolMutex_);
                pool_.push_back(std::move(piece));
            }
            lock.lock();
            w.drained.notify_all();
        }
        w.writing = false;
        w.drained.notify_all();
    }

    // The passage's extents go to PassageExtents, axis by axis, with the flags of that
    // store counted to the axis.
    void Finish(std::size_t p) {
        PassageWork &w = Passage(p);
        for (std::size_t a = 0; a < axes_.size(); ++a) {
            const std::uint8_t axis = axes_[a].axis;
            const std::size_t stations =
                std::min<std::size_t>(State.OutputStationCount[axis], axes_[a].geometry.rows);
            const auto store = [&](std::size_t k) {
                const std::size_t i = axes_[a].offset + k - 1;
                State.PassageExtents[k][p][axis] =
                    w.maxOffset.empty() ? StoredExtents(NoMaxOffset, NoMinOffset)
                                        : StoredExtents(w.maxOffset[i], w.minOffset[i]);
            };
            std::feclearexcept(FE_ALL_EXCEPT);
            for (std::size_t k = 1; k <= stations; ++k)
                store(k);
            const int flags = std::fetestexcept(RunFaultFlags);
            w.axisFlags[a] |= flags;
            // The first station whose store fails, stored again one by one.
            for (std::size_t k = 1; flags != 0 && k <= stations && w.storeFault[a] == 0; ++k) {
                std::feclearexcept(FE_ALL_EXCEPT);
                store(k);
                if (const int stored = std::fetestexcept(RunFaultFlags); stored != 0) {
                    w.storeFault[a] = k;
                    w.storeFaultFlags[a] = stored;
                }
            }
        }
        std::feclearexcept(FE_ALL_EXCEPT);
        // The records are done with; the last one is kept for the last placement.
        if (!w.records.empty())
            w.lastRecord = w.records.back();
        std::vector<TTrackRecord>().swap(w.records);
        std::vector<double>().swap(w.maxOffset);
        std::vector<double>().swap(w.minOffset);
        {
            std::lock_guard<std::mutex> lock(doneMutex_);
            done_[p - 1] = 1;
        }
        passageDone_.notify_all();
    }

    std::vector<SweepAxis> axes_;
    std::size_t totalRows_ = 0;
    bool storeHistory_ = false;
    bool storeContours_ = false;     // the placed hulls too, unless no output needs them
    std::size_t historyRecords_ = 0; // time steps of the history asked for in huge pages
    bool extraFiles_ = false;
    std::int16_t northOrientation_ = 0;
    std::size_t hullCount_ = 0, denseCount_ = 0, passageCount_ = 0;
    std::vector<std::size_t> hullTwin_; // dense point (from 1) of each hull point, or 0
    std::unique_ptr<PassageWork[]> passages_;

    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<Task> queue_;
    bool closed_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_;

    std::mutex poolMutex_;
    std::vector<std::string> pool_; // text buffers written out, for the next pieces

    std::mutex doneMutex_;
    std::condition_variable passageDone_;
    std::vector<char> done_;
};

void ShowLines(RunHost &host, std::size_t n) {
    std::string status = "Lines calculated: ";
    AppendInteger(status, static_cast<long long>(n));
    host.ShowStatus(status);
    host.RepaintStatus();
}

void ShowPassageName(RunHost &host, std::size_t p) {
    host.ShowPassage("Passage computed: " + NamePart(State.TrialList[p]));
    host.RepaintPassage();
}

// Reads the records of trial p, as a pass reads them, into records and their track lines
// into lines. With fault given, the flags are taken record by record and the first record
// whose reading raises one is returned there (FaultAt; the record after the last when only
// the end of the passage raises one).
std::uint16_t ReadPassage(std::size_t p, std::vector<TTrackRecord> *records, std::string *lines,
                          FaultMark *fault) {
    OpenTrial(State.TrialList[p]);
    std::uint16_t n = 0;
    // A record cut short by the end of the file ends the passage and does not count.
    while (n < MaxRecords && !EndOfTrial() && ReadTrackRecord()) {
        ApplyGridConvergence(); // a true heading turned to grid, when asked
        ++n;
        if (fault != nullptr && fault->at == NoFault)
            if (const int flags = std::fetestexcept(RunFaultFlags); flags != 0)
                fault->Take(FaultAt(n, ReadStep), flags);
        if (records != nullptr)
            records->push_back(State.CurrentTrack);
        if (lines != nullptr)
            AppendTrackLineText(*lines, State.CurrentTrack);
    }
    CloseTrial();
    if (fault != nullptr && fault->at == NoFault)
        if (const int flags = std::fetestexcept(RunFaultFlags); flags != 0)
            fault->Take(FaultAt(std::size_t{n} + 1, ReadStep), flags);
    return n;
}

// The first record of trial p whose reading raises a fault flag, read again; raised holds
// the flags of the whole reading.
FaultMark FirstReadFault(std::size_t p, int raised) {
    const TCurrentTrack current = State.CurrentTrack;
    FaultMark fault;
    std::feclearexcept(FE_ALL_EXCEPT);
    ReadPassage(p, nullptr, nullptr, &fault);
    std::feclearexcept(FE_ALL_EXCEPT);
    State.CurrentTrack = current;
    // Not raised again: counted to the first record, before anything of the passage.
    if (fault.at == NoFault)
        fault.Take(FaultAt(1, ReadStep), raised);
    return fault;
}

// Makes an empty file where no file of the name exists: in one call where the file system
// makes regular files that way, else by opening and closing it. True when the file was
// made.
bool CreateEmptyFile(const std::string &path) {
    if (::mknod(path.c_str(), S_IFREG | 0666, 0) != 0) {
        if (errno == EEXIST)
            return false;
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    WrittenResults.Record(path);
    return true;
}

} // namespace

void SweepPassages(RunHost &host, std::uint8_t firstAxis, std::uint8_t lastAxis,
                   PassageSweep &sweep, const std::function<void()> &whileWorking) {
    sweep = PassageSweep{};
    sweep.firstAxis = firstAxis;
    sweep.lastAxis = lastAxis;

    // The contours, as every axis's pass prepares them alike.
    std::feclearexcept(FE_ALL_EXCEPT);
    const std::size_t hullCount = std::min<std::size_t>(State.HullCount, MaxHullPoints);
    for (std::size_t i = 1; i <= hullCount; ++i) {
        TContourPoint &point = State.HullContour[i];
        ContourToPolar(point.x, point.y, point.radius, point.angle);
    }
    DensifyContour();
    WriteDenseContourFile();
    const int contourFlags = std::fetestexcept(RunFaultFlags);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (contourFlags != 0) {
        sweep.faultAxis = firstAxis;
        sweep.faultPassage = 0;
        sweep.faultFlags = contourFlags;
        return;
    }

    Sweep work(firstAxis, lastAxis, true);
    const std::size_t passages = work.PassageCount();
    sweep.trackLines.resize(passages);
    if (passages == 0)
        return;
    for (std::size_t p = 1; p <= passages; ++p) {
        work.Passage(p).contourFile = PassageContourFileName(static_cast<int>(p));
        CreateResultFile(work.Passage(p).contourFile);
    }
    work.PrepareDone();
    work.Start(PassageThreads());

    // The trials are read here, one after the other, as one pass reads them, and each is
    // handed to the threads once it has been read.
    std::size_t records = 0;
    try {
        for (std::size_t p = 1; p <= passages; ++p) {
            PassageWork &w = work.Passage(p);
            std::feclearexcept(FE_ALL_EXCEPT);
            const std::uint16_t n = ReadPassage(p, &w.records, &sweep.trackLines[p - 1], nullptr);
            State.RecordCount[p] = n;
            records += n;
            if (const int flags = std::fetestexcept(RunFaultFlags); flags != 0) {
                w.placementFlags |= flags;
                w.readFault = FirstReadFault(p, flags);
            }
            std::feclearexcept(FE_ALL_EXCEPT);
            work.Enqueue(p);
        }
    } catch (...) {
        work.Close();
        work.Join();
        throw;
    }
    work.Close();

    // The station files of the axes are made while the passages are worked on, as each
    // axis's set-up makes them, empty; they get their lines once all passages are done.
    // Making thousands of files in one folder takes its time, and the threads leave the
    // processors idle for it now and then.
    // A file that exists is left as it is until its axis writes it: should the run end
    // before that axis, it keeps what it held.
    if (State.RunOptions.SaveExtraFiles)
        for (const SweepAxis &a : work.Axes())
            for (int j = 1; j <= State.OutputStationCount[a.axis] + 1; ++j) {
                if (CreateEmptyFile(StationExtentFileName(a.axis, j)))
                    sweep.newStationFiles.emplace_back(a.axis, j);
            }

    // The calling thread's own work while it waits for the passages.
    if (whileWorking) {
        std::fexcept_t flags;
        std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
        try {
            whileWorking();
        } catch (...) {
            work.Join();
            throw;
        }
        std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    }

    // Progress: each passage's name while it is worked on, and its records done.
    for (std::size_t p = 1; p <= passages; ++p) {
        ShowPassageName(host, p);
        std::size_t shown = 0;
        const std::size_t n = work.Passage(p).recordCount;
        while (!work.WaitFor(p, std::chrono::milliseconds(100))) {
            const std::size_t done = work.Passage(p).recordsDone.load();
            if (done > shown && done < n) {
                ShowLines(host, done);
                shown = done;
            }
        }
        if (n > 0)
            ShowLines(host, n);
        // The first axis's pass ends at a passage with a fault: nothing after it shows.
        const PassageWork &w = work.Passage(p);
        if (((w.placementFlags | w.axisFlags[0]) & RunFaultFlags) != 0)
            break;
    }
    work.Join();

    for (std::size_t p = 1; p <= passages; ++p)
        if (work.Passage(p).failed)
            WriteFailures.Record(work.Passage(p).contourFile);

    // The axis lines of the plotter are taken from the first placed point on.
    const std::size_t denseCount = std::min<std::size_t>(State.DenseCount, MaxDensePoints);
    if (records > 0 && denseCount > 0)
        for (const SweepAxis &a : work.Axes())
            State.AxisLines[a.axis] = {{a.geometry.x1, a.geometry.y1},
                                       {a.geometry.x2, a.geometry.y2}};

    // The first fault in the order of one pass per axis: axis by axis, passage by passage,
    // record by record and step by step within the passage, then station by station in
    // the store of its extents.
    for (std::size_t a = 0; a < work.Axes().size() && sweep.faultAxis == 0; ++a) {
        for (std::size_t p = 1; p <= passages; ++p) {
            const PassageWork &w = work.Passage(p);
            const int flags = (w.placementFlags | w.axisFlags[a]) & RunFaultFlags;
            if (flags != 0) {
                sweep.faultAxis = work.Axes()[a].axis;
                sweep.faultPassage = static_cast<int>(p);
                // The message is that of the step where the fault is met.
                FaultMark first = w.readFault;
                first.Take(w.placementFault);
                first.Take(w.axisFault[a]);
                int stepFlags = first.flags;
                if (first.at != NoFault) {
                    sweep.faultRecords = static_cast<int>(RecordsWrittenBefore(first.at));
                } else {
                    sweep.faultRecords = static_cast<int>(w.recordCount);
                    sweep.faultStations =
                        w.storeFault[a] > 0 ? static_cast<int>(w.storeFault[a]) - 1 : 0;
                    stepFlags = w.storeFaultFlags[a];
                }
                sweep.faultFlags = (stepFlags & RunFaultFlags) != 0 ? stepFlags : flags;
                break;
            }
        }
    }

    // PlacedContour holds the last placement, the dense contour of the last record.
    for (std::size_t p = passages; p >= 1; --p) {
        const PassageWork &w = work.Passage(p);
        if (w.recordCount > 0) {
            PlaceContour(State.DenseContour, State.DenseCount, w.lastRecord,
                         State.RunOptions.NorthOrientation);
            break;
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

void ComputePassages(const std::vector<std::vector<TTrackRecord>> &records, std::uint8_t firstAxis,
                     std::uint8_t lastAxis) {
    Sweep work(firstAxis, lastAxis, false);
    const std::size_t passages = std::min(work.PassageCount(), records.size());
    work.PrepareDone();
    work.Start(PassageThreads());
    for (std::size_t p = 1; p <= passages; ++p) {
        work.Passage(p).records = records[p - 1];
        work.Enqueue(p);
    }
    work.Close();
    work.Join();
    std::feclearexcept(FE_ALL_EXCEPT);
}

void ShowAxisPassages(RunHost &host, int passages) {
    const int count = std::min<int>(passages, std::min<int>(State.TrialCount, MaxPassages));
    for (int p = 1; p <= count; ++p) {
        ShowPassageName(host, static_cast<std::size_t>(p));
        if (State.RecordCount[static_cast<std::size_t>(p)] > 0)
            ShowLines(host, State.RecordCount[static_cast<std::size_t>(p)]);
    }
}

void ThrowSweepFault(const PassageSweep &sweep) {
    const int passages = std::min<int>(State.TrialCount, MaxPassages);
    // The faulty passage's file keeps the two lines of each record written before the
    // fault.
    if (State.RunOptions.SaveExtraFiles && sweep.faultPassage >= 1) {
        const std::string path = PassageContourFileName(sweep.faultPassage);
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        in.close();
        const std::string_view kept =
            FirstLines(text, 2 * static_cast<std::size_t>(sweep.faultRecords));
        if (kept.size() < text.size())
            CreateResultFile(path, kept);
    }
    for (int p = sweep.faultPassage + 1; p <= passages; ++p)
        CreateResultFile(PassageContourFileName(p));
    for (const auto &[axis, station] : sweep.newStationFiles)
        if (axis > sweep.faultAxis)
            ::unlink(StationExtentFileName(axis, station).c_str());
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(sweep.faultFlags & RunFaultFlags);
    CheckFloatingPointFaults();
    throw RunError("Invalid floating point operation");
}

} // namespace navorel
