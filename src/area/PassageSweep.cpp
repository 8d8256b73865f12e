#include "area/PassageSweep.h"

#include "area/HullContour.h"
#include "area/Passages.h"
#include "area/Stations.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "io/TrialFiles.h"
#include "state/FloatingPoint.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"
#include "stats/GridConvergence.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>

namespace navorel {

namespace {

// The exception flags that end a run.
constexpr int FaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

// Records of one piece of work: small enough to share a passage among the threads and to
// keep the contour text of the pieces in flight small, large enough to make the combining
// of extents rare.
constexpr std::size_t ChunkRecords = 10;

// Pieces of a passage contour file's text that may wait to be written (some 4 MB for the
// largest contour).
constexpr std::size_t MaxWaitingPieces = 32;

std::atomic<int> ThreadSetting{0};

bool WriteAll(int fd, const char *data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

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
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            for (std::size_t c = 0; c < w.chunks; ++c)
                queue_.push_back({p, c});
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
    void Widen(std::size_t a, PassageWork &w, Scratch &s, std::size_t n) {
        const SweepAxis &axis = axes_[a];
        std::size_t first = 0, last = 0;
        WidenStationExtents(axis.geometry, s.dense.data(), n * denseCount_,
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
            if (storeHistory_) {
                for (std::size_t i = 0; i < hullCount_; ++i)
                    State.PositionHistory[i + 1][j + 1][p] = HullPoint(s, j - begin, i);
            }
            if (extraFiles_)
                AppendContourLines(s, j - begin);
        }
        for (std::size_t a = 0; a < axes_.size(); ++a)
            Widen(a, w, s, end - begin);
        w.recordsDone.fetch_add(end - begin, std::memory_order_relaxed);
        int placementFlags = 0;
        int axisFlags[MaxAxes] = {};
        if (const int raised = std::fetestexcept(FaultFlags); raised != 0)
            Attribute(w, begin, end, s, raised, placementFlags, axisFlags);

        bool last = false;
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            for (std::size_t a = 0; a < axes_.size(); ++a)
                w.axisFlags[a] |= axisFlags[a];
            w.placementFlags |= placementFlags;
            last = ++w.merged == w.chunks;
        }
        if (extraFiles_)
            WriteText(w, task.chunk, s.text);
        if (last)
            Finish(p);
    }

    // A piece that raised a fault flag is placed again record by record, with the flags
    // taken after the placement and after each axis's update, so that the fault is known
    // by the axis whose pass would have met it. Placing and widening again changes nothing.
    void Attribute(PassageWork &w, std::size_t begin, std::size_t end, Scratch &s, int raised,
                   int &placementFlags, int *axisFlags) {
        int found = 0;
        for (std::size_t j = begin; j < end; ++j) {
            std::feclearexcept(FE_ALL_EXCEPT);
            Place(w.records[j], s, 0);
            placementFlags |= std::fetestexcept(FaultFlags);
            for (std::size_t a = 0; a < axes_.size(); ++a) {
                std::feclearexcept(FE_ALL_EXCEPT);
                Widen(a, w, s, 1);
                axisFlags[a] |= std::fetestexcept(FaultFlags);
                found |= axisFlags[a];
            }
        }
        found |= placementFlags;
        // What neither step raised again came from writing the contour text.
        placementFlags |= raised & ~found;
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
            if (w.fd >= 0 && !WriteAll(w.fd, piece.data(), piece.size()))
                w.failed = true;
            if (lastPiece && w.fd >= 0) {
                if (::close(w.fd) != 0)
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
            std::feclearexcept(FE_ALL_EXCEPT);
            for (std::size_t k = 1; k <= stations; ++k) {
                const std::size_t i = axes_[a].offset + k - 1;
                State.PassageExtents[k][p][axis] =
                    w.maxOffset.empty() ? StoredExtents(NoMaxOffset, NoMinOffset)
                                        : StoredExtents(w.maxOffset[i], w.minOffset[i]);
            }
            w.axisFlags[a] |= std::fetestexcept(FaultFlags);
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

// A record's line of the track file: time, heading, easting and northing.
void AppendTrackLine(std::string &out, const TTrackRecord &t) {
    AppendFixed(out, t.Time, 0);
    out += ' ';
    AppendFixed(out, t.Heading, 3);
    out += ' ';
    AppendFixed(out, t.Easting, 3);
    out += ' ';
    AppendFixed(out, t.Northing, 3);
    out += LineEnd;
}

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

} // namespace

std::size_t WriteThreeDecimals(char *out, double value) {
    // |value| = m 2^e with an integer m below 2^53. For |value| below 2^53 / 1000,
    // |value| * 1000 = m * 1000 * 2^e: an integer part and a remainder of 64-bit integers,
    // from which the value rounds once at its third decimal, a tie away from zero. Other
    // values (and infinities and NaN) go the general way.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    constexpr double limit = 9007199254740.0; // below 2^53 / 1000
    if (biased == 0x7ff || !(std::fabs(value) < limit)) {
        std::string text;
        AppendFixed(text, value, 3);
        std::memcpy(out, text.data(), text.size());
        return text.size();
    }
    int e;
    if (biased == 0) {
        e = -1074;
    } else {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    std::uint64_t thousandths = 0;
    if (m != 0) {
        const std::uint64_t scaled = m * 1000; // below 2^63
        if (e >= 0) {
            thousandths = scaled << e; // |value| is a whole number below 2^53 / 1000
        } else if (-e < 64) {
            const int s = -e;
            thousandths = scaled >> s;
            const std::uint64_t remainder = scaled & ((std::uint64_t{1} << s) - 1);
            if (remainder >= (std::uint64_t{1} << (s - 1)))
                ++thousandths;
        }
    }
    // The whole part, two digits at a time, then the point and the three decimals.
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
    std::size_t length = 0;
    // A negative value keeps its sign when every digit shown is zero; a negative zero is
    // not negative.
    if (negative && m != 0)
        out[length++] = '-';
    std::uint64_t whole = thousandths / 1000;
    const unsigned fraction = static_cast<unsigned>(thousandths % 1000);
    int digits = 1;
    for (std::uint64_t power = 10; digits < 20 && whole >= power; power *= 10)
        ++digits;
    char *end = out + length + digits;
    char *p = end;
    while (whole >= 100) {
        const unsigned pair = static_cast<unsigned>(whole % 100);
        whole /= 100;
        p -= 2;
        p[0] = pairs[2 * pair];
        p[1] = pairs[2 * pair + 1];
    }
    if (whole >= 10) {
        p -= 2;
        p[0] = pairs[2 * whole];
        p[1] = pairs[2 * whole + 1];
    } else {
        *--p = static_cast<char>('0' + whole);
    }
    end[0] = '.';
    end[1] = static_cast<char>('0' + fraction / 100);
    end[2] = pairs[2 * (fraction % 100)];
    end[3] = pairs[2 * (fraction % 100) + 1];
    return length + static_cast<std::size_t>(digits) + 4;
}

void SetPassageThreads(int threads) { ThreadSetting.store(threads > 0 ? threads : 0); }

int PassageThreads() {
    if (const int set = ThreadSetting.load(); set > 0)
        return set;
    if (const char *text = std::getenv("NAVOREL_THREADS"); text != nullptr) {
        char *end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n > 0)
            return static_cast<int>(std::min<long>(n, 1024));
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : static_cast<int>(processors);
}

void SweepPassages(RunHost &host, std::uint8_t firstAxis, std::uint8_t lastAxis,
                   PassageSweep &sweep) {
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
    const int contourFlags = std::fetestexcept(FaultFlags);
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
            OpenTrial(State.TrialList[p]);
            std::string &lines = sweep.trackLines[p - 1];
            std::uint16_t n = 0;
            // A record cut short by the end of the file ends the passage and does not count.
            while (n < MaxRecords && !EndOfTrial() && ReadTrackRecord()) {
                ApplyGridConvergence(); // a true heading turned to grid, when asked
                ++n;
                w.records.push_back(State.CurrentTrack);
                AppendTrackLine(lines, State.CurrentTrack);
            }
            CloseTrial();
            State.RecordCount[p] = n;
            records += n;
            w.placementFlags |= std::fetestexcept(FaultFlags);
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
    if (State.RunOptions.SaveExtraFiles)
        for (const SweepAxis &a : work.Axes())
            for (int j = 1; j <= State.OutputStationCount[a.axis] + 1; ++j)
                CreateResultFile(StationExtentFileName(a.axis, j));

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
        if (((w.placementFlags | w.axisFlags[0]) & FaultFlags) != 0)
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

    // The first fault in the order of one pass per axis.
    for (std::size_t a = 0; a < work.Axes().size() && sweep.faultAxis == 0; ++a) {
        for (std::size_t p = 1; p <= passages; ++p) {
            const PassageWork &w = work.Passage(p);
            const int flags = (w.placementFlags | w.axisFlags[a]) & FaultFlags;
            if (flags != 0) {
                sweep.faultAxis = work.Axes()[a].axis;
                sweep.faultPassage = static_cast<int>(p);
                sweep.faultFlags = flags;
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

void AppendAxisTrackLines(std::uint8_t axis, const PassageSweep &sweep, int passages) {
    (void)axis; // every axis's pass appends the same lines
    const int count = std::min<int>(passages, static_cast<int>(sweep.trackLines.size()));
    // Track lines in passage order; passages that share a track file follow one another in
    // it.
    for (int p = 1; p <= count;) {
        const std::string path = TrackFileName(State.TrialList[static_cast<std::size_t>(p)]);
        std::string text = sweep.trackLines[static_cast<std::size_t>(p - 1)];
        int next = p + 1;
        while (next <= count &&
               TrackFileName(State.TrialList[static_cast<std::size_t>(next)]) == path) {
            text += sweep.trackLines[static_cast<std::size_t>(next - 1)];
            ++next;
        }
        AppendResultFile(path, text);
        p = next;
    }
}

namespace {

// The station files of one axis, each written at once with one line per passage
// 1..passages; the last station's file stays empty. They are independent, so several
// threads write them. The files that fail are returned in station order.
std::vector<int> WriteStationFiles(std::uint8_t axis, int passages) {
    const int count = std::min<int>(passages, std::min<int>(State.TrialCount, MaxPassages));
    const int files = State.OutputStationCount[axis] + 1;
    std::vector<char> failed(static_cast<std::size_t>(files) + 1, 0);
    std::atomic<int> nextFile{1};
    const auto writeFiles = [&] {
        std::string text;
        for (int j = nextFile.fetch_add(1); j <= files; j = nextFile.fetch_add(1)) {
            text.clear();
            if (j < files)
                for (int p = 1; p <= count; ++p)
                    AppendStationExtentLine(text, axis,
                                            State.PassageExtents[static_cast<std::size_t>(
                                                j)][static_cast<std::size_t>(p)][axis]);
            const std::string path = StationExtentFileName(axis, j);
            const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
            bool ok = fd >= 0 && WriteAll(fd, text.data(), text.size());
            if (fd >= 0 && ::close(fd) != 0)
                ok = false;
            failed[static_cast<std::size_t>(j)] = ok ? 0 : 1;
        }
    };
    const int threads = std::min(PassageThreads(), std::max(1, files / 256));
    std::vector<std::thread> writers;
    for (int i = 1; i < threads; ++i)
        writers.emplace_back(writeFiles);
    writeFiles();
    for (std::thread &t : writers)
        t.join();
    std::vector<int> failures;
    for (int j = 1; j <= files; ++j)
        if (failed[static_cast<std::size_t>(j)])
            failures.push_back(j);
    return failures;
}

} // namespace

void WriteAxisPassageFiles(std::uint8_t axis, const PassageSweep &sweep, int passages) {
    AppendAxisTrackLines(axis, sweep, passages);
    if (!State.RunOptions.SaveExtraFiles)
        return;
    for (int j : WriteStationFiles(axis, passages))
        WriteFailures.Record(StationExtentFileName(axis, j));
}

void StationFileWriter::Start(std::vector<std::pair<std::uint8_t, int>> axes) {
    Finish();
    axes_ = std::move(axes);
    failures_.assign(axes_.size(), {});
    if (!State.RunOptions.SaveExtraFiles)
        return;
    thread_ = std::thread([this] {
        for (std::size_t a = 0; a < axes_.size(); ++a)
            failures_[a] = WriteStationFiles(axes_[a].first, axes_[a].second);
    });
}

void StationFileWriter::Finish() {
    if (thread_.joinable())
        thread_.join();
    for (std::size_t a = 0; a < failures_.size(); ++a)
        for (int j : failures_[a])
            WriteFailures.Record(StationExtentFileName(axes_[a].first, j));
    failures_.clear();
    axes_.clear();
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
    for (int p = sweep.faultPassage + 1; p <= passages; ++p)
        CreateResultFile(PassageContourFileName(p));
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(sweep.faultFlags & FaultFlags);
    CheckFloatingPointFaults();
    throw RunError("Invalid floating point operation");
}

} // namespace navorel
