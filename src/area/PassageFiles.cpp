#include "area/PassageFiles.h"

#include "area/Stations.h"
#include "io/ResultFiles.h"
#include "io/TrialFiles.h"
#include "io/WholeFile.h"
#include "state/RunRecords.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace navorel {

std::string_view FirstLines(std::string_view text, std::size_t lines) {
    std::size_t end = 0;
    for (; lines > 0 && end < text.size(); --lines) {
        const std::size_t lf = text.find('\n', end);
        end = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return text.substr(0, end);
}

int AxisPassages(const PassageSweep &sweep, std::uint8_t axis) {
    return sweep.faultAxis == axis ? sweep.faultPassage : State.TrialCount;
}

void AppendAxisTrackLines(std::uint8_t axis, const PassageSweep &sweep) {
    // Every axis's pass appends the same lines, the faulty axis's up to its fault.
    const int count =
        std::min<int>(AxisPassages(sweep, axis), static_cast<int>(sweep.trackLines.size()));
    const auto linesOf = [&](int p) {
        const std::string_view lines = sweep.trackLines[static_cast<std::size_t>(p - 1)];
        return sweep.faultAxis == axis && p == sweep.faultPassage
                   ? FirstLines(lines, static_cast<std::size_t>(sweep.faultRecords))
                   : lines;
    };
    // Track lines in passage order; passages that share a track file follow one another in
    // it. Consecutive passages of one file make one append.
    struct TrackAppend {
        std::string path;
        std::string_view lines; // or, for passages that share the file, text
        std::string text;
    };
    std::vector<TrackAppend> appends;
    for (int p = 1; p <= count;) {
        TrackAppend append{TrackFileName(State.TrialList[static_cast<std::size_t>(p)]), {}, {}};
        int next = p + 1;
        while (next <= count &&
               TrackFileName(State.TrialList[static_cast<std::size_t>(next)]) == append.path)
            ++next;
        if (next == p + 1) {
            append.lines = linesOf(p);
        } else {
            for (int q = p; q < next; ++q)
                append.text += linesOf(q);
        }
        appends.push_back(std::move(append));
        p = next;
    }
    // Appends to different files are independent: they are made on several threads, unless
    // a file comes back after another's passages, when they are made one after the other.
    // Failures are recorded in passage order.
    std::vector<std::string_view> paths;
    for (const TrackAppend &append : appends)
        paths.emplace_back(append.path);
    std::sort(paths.begin(), paths.end());
    const bool distinct = std::adjacent_find(paths.begin(), paths.end()) == paths.end();
    std::vector<char> ok(appends.size(), 1);
    std::atomic<std::size_t> nextAppend{0};
    const auto write = [&](int) {
        for (std::size_t i = nextAppend.fetch_add(1); i < appends.size();
             i = nextAppend.fetch_add(1)) {
            const TrackAppend &append = appends[i];
            ok[i] = AppendResultFileUnrecorded(append.path,
                                               append.text.empty() ? append.lines : append.text)
                        ? 1
                        : 0;
        }
    };
    RunOnThreads(distinct ? std::min(static_cast<int>(appends.size()), PassageThreads()) : 1,
                 write);
    for (std::size_t i = 0; i < appends.size(); ++i)
        if (!ok[i])
            WriteFailures.Record(appends[i].path);
}

StationFilePassages AxisStationFilePassages(const PassageSweep &sweep, std::uint8_t axis) {
    if (sweep.faultAxis == axis)
        return {axis, sweep.faultPassage, sweep.faultStations};
    return {axis, State.TrialCount, MaxStations};
}

namespace {

// The station files of the axes, each written at once with one line per passage; the last
// station's file of an axis stays empty. They are independent, so several threads write
// them, taking the files one after the other in axis and station order. The files that
// fail are returned per axis in station order.
std::vector<std::vector<int>> WriteStationFiles(const std::vector<StationFilePassages> &axes) {
    struct AxisFiles {
        std::uint8_t axis;
        int passages;            // lines of stations 1..lastPassageStations
        int lastPassageStations; // the stations after them have one line less
        int files;
        std::size_t first; // index of the axis's first file among all
    };
    std::vector<AxisFiles> plan;
    std::size_t total = 0;
    for (const StationFilePassages &range : axes) {
        const int count =
            std::min<int>(range.passages, std::min<int>(State.TrialCount, MaxPassages));
        const int files = State.OutputStationCount[range.axis] + 1;
        plan.push_back({range.axis, count, range.lastPassageStations, files, total});
        total += static_cast<std::size_t>(files);
    }
    std::vector<char> failed(total, 0);
    std::atomic<std::size_t> nextFile{0};
    const auto writeFiles = [&](int) {
        std::string text;
        std::size_t a = 0;
        for (std::size_t f = nextFile.fetch_add(1); f < total; f = nextFile.fetch_add(1)) {
            while (f >= plan[a].first + static_cast<std::size_t>(plan[a].files))
                ++a;
            const AxisFiles &axis = plan[a];
            const int j = static_cast<int>(f - axis.first) + 1;
            text.clear();
            const int passages = j <= axis.lastPassageStations ? axis.passages : axis.passages - 1;
            if (j < axis.files)
                for (int p = 1; p <= passages; ++p)
                    AppendStationExtentLine(text, axis.axis,
                                            State.PassageExtents[static_cast<std::size_t>(
                                                j)][static_cast<std::size_t>(p)][axis.axis]);
            const std::string path = StationExtentFileName(axis.axis, j);
            const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
            if (fd >= 0)
                WrittenResults.Record(path);
            bool ok = fd >= 0 && WriteWhole(fd, text);
            if (fd >= 0 && !CloseFile(fd))
                ok = false;
            failed[f] = ok ? 0 : 1;
        }
    };
    const int threads = std::min(PassageThreads(), std::max(1, static_cast<int>(total / 256)));
    RunOnThreads(threads, writeFiles);
    std::vector<std::vector<int>> failures(plan.size());
    for (std::size_t a = 0; a < plan.size(); ++a)
        for (int j = 1; j <= plan[a].files; ++j)
            if (failed[plan[a].first + static_cast<std::size_t>(j) - 1])
                failures[a].push_back(j);
    return failures;
}

} // namespace

void WriteAxisPassageFiles(std::uint8_t axis, const PassageSweep &sweep) {
    AppendAxisTrackLines(axis, sweep);
    if (!State.RunOptions.SaveExtraFiles)
        return;
    const std::vector<std::vector<int>> failures =
        WriteStationFiles({AxisStationFilePassages(sweep, axis)});
    for (int j : failures.front())
        WriteFailures.Record(StationExtentFileName(axis, j));
}

void StationFileWriter::Start(std::vector<StationFilePassages> axes) {
    Finish();
    axes_ = std::move(axes);
    failures_.assign(axes_.size(), {});
    if (!State.RunOptions.SaveExtraFiles)
        return;
    thread_ = std::thread([this] { failures_ = WriteStationFiles(axes_); });
}

void StationFileWriter::Finish() {
    if (thread_.joinable())
        thread_.join();
    for (std::size_t a = 0; a < failures_.size(); ++a)
        for (int j : failures_[a])
            WriteFailures.Record(StationExtentFileName(axes_[a].axis, j));
    failures_.clear();
    axes_.clear();
}

} // namespace navorel
