/*
 * Stands in for the windows of a run: it answers requests for files and settings from a copy of
 * the command-line options and turns status calls into printed lines or a progress bar. ShowAxis
 * and ShowPassage advance the counters from which RepaintStatus works out the share done.
 * ShowStatus has to store a record count before RepaintStatus can draw it. Print, ShowWarning and
 * Finish clear an open bar first, so that no text lands behind it.
 */
#include "batch/BatchHost.h"

#include "app/Options.h"
#include "state/Variables_graph.h"

#include <chrono>
#include <climits>
#include <unistd.h>

namespace navorel {

namespace {

// Status texts with this prefix are record counts: ShowStatus holds them back instead of printing
// them, and RepaintStatus draws the bar only for them.
constexpr const char *LinesPrefix = "Lines calculated: ";
constexpr int BarWidth = 30;

bool StartsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

// The working directory is read at each call, so a relative name must be resolved after main has
// changed to the study folder. An empty path stays empty, and a failing getcwd leaves the path
// relative.
std::string AbsolutePath(const std::string &path) {
    if (path.empty() || path.front() == '/')
        return path;
    char dir[PATH_MAX];
    if (::getcwd(dir, sizeof dir) == nullptr)
        return path;
    return std::string(dir) + "/" + path;
}

BatchHost::BatchHost(const BatchOptions &options, std::FILE *progress, bool progressBar)
    : options_(options), progress_(progress), progressBar_(progressBar) {}

void BatchHost::Print(const std::string &line) {
    if (progress_ == nullptr)
        return;
    if (lineOpen_) {
        // Carriage return and erase-to-end-of-line take the bar off the terminal before the text
        // is written in its place.
        std::fputs("\r\033[K", progress_);
        lineOpen_ = false;
    }
    std::fprintf(progress_, "%s\n", line.c_str());
}

// Without a terminal each passage's last record count is printed once, after the passage.
void BatchHost::FlushPassage() {
    if (!progressBar_ && !lastLines_.empty())
        Print("  " + passage_ + ", " + lastLines_);
    // Cleared with a bar too, so that a count is not carried into the next passage.
    lastLines_.clear();
}

void BatchHost::ShowStatus(const std::string &text) {
    status_ = text;
    // The window asks for its files here; the batch runner has them from its arguments.
    if (StartsWith(text, "Choose file with ship's parameters")) {
        Print("Ship file: " + (options_.Ship.empty() ? std::string("none (--ship FILE)")
                                                     : AbsolutePath(options_.Ship)));
        return;
    }
    if (StartsWith(text, "Choose files with simulation trials")) {
        if (text.find("starboard") == std::string::npos)
            Print("Trial files: " + std::to_string(options_.Trials.size()));
        return;
    }
    if (StartsWith(text, LinesPrefix)) {
        lastLines_ = text;
        return;
    }
    FlushPassage();
    Print(text);
}

void BatchHost::RepaintStatus() {
    // The record counter changes for every record: on a terminal it moves a progress bar
    // in place, elsewhere only each passage's last count is printed.
    if (progress_ == nullptr || !progressBar_ || !StartsWith(status_, LinesPrefix))
        return;
    const auto now = std::chrono::steady_clock::now();
    // At most one redraw in 100 ms, except that a bar taken down by a printed line is drawn again
    // at once.
    if (lineOpen_ && now - lastBar_ < std::chrono::milliseconds(100))
        return;
    lastBar_ = now;
    const int axes = State.AxisCount == 0 ? 1 : State.AxisCount;
    const int trials = State.TrialCount == 0 ? 1 : State.TrialCount;
    // Passages finished before the current one, over all axes: with 2 axes of 4 trials, the third
    // passage of axis 2 gives (4 + 2) / 8 = 0.75, and 0.75 * 30 = 22.5 is cut to 22 marks and 8
    // dots.
    const double done =
        ((axis_ - 1) * trials + (passageNumber_ - 1)) / static_cast<double>(axes * trials);
    const int filled = static_cast<int>(done * BarWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(BarWidth, '.');
    std::fprintf(progress_, "\r\033[K[%s] axis %d/%d, %s, %s", bar.c_str(), axis_, axes,
                 passage_.c_str(), status_.c_str());
    std::fflush(progress_);
    lineOpen_ = true;
}

void BatchHost::RefreshMainWindow() {}

void BatchHost::ShowPassage(const std::string &text) {
    FlushPassage();
    passage_ = text;
    // An empty text only clears the name; it does not count as a passage.
    if (!text.empty())
        ++passageNumber_;
}

void BatchHost::RepaintPassage() {}

void BatchHost::ApplyOptions() {
    // A check writes nothing, not even the Results folder that the first group creates.
    if (options_.Check)
        State.RunOptions.SaveExtraFiles = options_.ExtraFiles;
    else
        RadioGroup1Click(options_.ExtraFiles ? 0 : 1);
    RadioGroup2Click(options_.HeadingFromCompass ? 1 : 0);
    RadioGroup3Click(options_.LatLonInput ? 1 : 0);
    RadioGroup4Click(options_.Collision ? 0 : 1);
    // Copied whole before ContourHistory is set, since the copy would overwrite it.
    ExtraOptions = options_.Extra;
    // Only the picture, the report, the GIS file and the clearances draw from the placed
    // hulls of every record.
    ExtraOptions.ContourHistory = !options_.PlotFile.empty() || !options_.ReportFile.empty() ||
                                  !options_.GisFile.empty() || options_.Extra.Clearances;
}

std::string BatchHost::NorthOrientationText() { return options_.NorthOrientation; }

FileChoice BatchHost::ChooseShipFile(const std::string &) {
    if (options_.Ship.empty())
        return {};
    return {true, {AbsolutePath(options_.Ship)}};
}

FileChoice BatchHost::ChooseTrialFiles(const std::string &) {
    if (options_.Trials.empty())
        return {};
    FileChoice choice{true, {}};
    for (const std::string &trial : options_.Trials)
        choice.Files.push_back(AbsolutePath(trial));
    return choice;
}

void BatchHost::ShowHullCount(int n) { Print("Ship contour: " + std::to_string(n) + " points"); }

void BatchHost::AddTrialName(const std::string &name) { Print("Trial: " + name); }

void BatchHost::ShowAxis(double, double, double, double, double) {
    FlushPassage();
    ++axis_;
    passageNumber_ = 0;
    passage_.clear();
    Print("Axis " + std::to_string(axis_) + " of " + std::to_string(State.AxisCount));
}

void BatchHost::ShowPlotter() {}

void BatchHost::ShowWarning(const std::string &text) {
    FlushPassage();
    if (lineOpen_ && progress_ != nullptr) {
        std::fputs("\r\033[K", progress_);
        lineOpen_ = false;
    }
    // Written to stderr and not through Print, whose stream is null in a quiet run.
    std::fprintf(stderr, "navorel-batch: warning: %s\n", text.c_str());
}

void BatchHost::Finish() {
    FlushPassage();
    if (lineOpen_ && progress_ != nullptr) {
        std::fputs("\r\033[K", progress_);
        lineOpen_ = false;
    }
}

} // namespace navorel
