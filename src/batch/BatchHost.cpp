/*
 * Runs a calculation from batch options instead of a window: it answers requests for files and
 * settings, turns status calls into printed lines or a progress bar, and writes the picture, GIS
 * file and report. ShowAxis and ShowPassage keep the position in the run, ShowStatus stores the
 * latest text, and RepaintStatus draws the bar from both. A record count is held until
 * FlushPassage, which the next passage, axis, warning or other message triggers. Finish must come
 * last, so that the final count is printed and no bar is left behind.
 */
#include "batch/BatchHost.h"

#include "app/Options.h"
#include "batch/BatchOutput.h"
#include "gis/GisFormat.h"
#include "publish/ResultsManifest.h"
#include "state/RunRecords.h"
#include "state/Variables_graph.h"

#include <chrono>
#include <climits>
#include <unistd.h>

namespace navorel {

namespace {

constexpr const char *LinesPrefix = "Lines calculated: ";
constexpr int BarWidth = 30;

// With start position 0, rfind tests the beginning of the text alone and does not scan the rest.
bool StartsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// A message of an output written at its staged place, naming the place it takes in the
// result folder.
std::string NamedInResults(std::string text) {
    const std::string published = PublishedResultsDir();
    const std::string staged = published + ResultsStagingName + "/";
    // Each replacement shortens the text, so the search can resume at the same position and still
    // ends.
    for (std::size_t at = text.find(staged); at != std::string::npos; at = text.find(staged, at))
        text.replace(at, staged.size(), published);
    return text;
}

} // namespace

// An empty path stays empty and so still means that no file was given. When the working directory
// cannot be read, the relative path comes back unchanged.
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
    // lineOpen_ means that the bar stands on the current line without a line end. The sequence
    // returns to column one and erases it, so the new text does not run into it.
    if (lineOpen_) {
        std::fputs("\r\033[K", progress_);
        lineOpen_ = false;
    }
    std::fprintf(progress_, "%s\n", line.c_str());
}

// Without a terminal each passage's last record count is printed once, after the passage.
void BatchHost::FlushPassage() {
    if (!progressBar_ && !lastLines_.empty())
        Print("  " + passage_ + ", " + lastLines_);
    // Cleared with a progress bar too, so a count cannot be printed again under a later passage's
    // name.
    lastLines_.clear();
}

void BatchHost::ShowStatus(const std::string &text) {
    // Stored before the early returns below, because RepaintStatus draws from it.
    status_ = text;
    // The window asks for its files here; the batch runner has them from its arguments.
    if (StartsWith(text, "Choose file with ship's parameters")) {
        Print("Ship file: " + (options_.Ship.empty() ? std::string("none (--ship FILE)")
                                                     : AbsolutePath(options_.Ship)));
        return;
    }
    if (StartsWith(text, "Choose files with simulation trials")) {
        // A prompt that mentions starboard prints nothing, so it does not repeat the count.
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
    // Limits redrawing to about ten times a second. After a printed line has erased the bar,
    // lineOpen_ is false and the bar comes back at once.
    if (lineOpen_ && now - lastBar_ < std::chrono::milliseconds(100))
        return;
    lastBar_ = now;
    // A count of zero is taken as one, which keeps the division below defined.
    const int axes = State.AxisCount == 0 ? 1 : State.AxisCount;
    const int trials = State.TrialCount == 0 ? 1 : State.TrialCount;
    // The current passage counts as not yet done. With 2 axes of 4 trials, passage 3 of axis 2
    // gives (1 * 4 + 2) / 8 = 0.75, and 22.5 is cut to 22 of the 30 marks.
    const double done =
        ((axis_ - 1) * trials + (passageNumber_ - 1)) / static_cast<double>(axes * trials);
    const int filled = static_cast<int>(done * BarWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(BarWidth, '.');
    std::fprintf(progress_, "\r\033[K[%s] axis %d/%d, %s, %s", bar.c_str(), axis_, axes,
                 passage_.c_str(), status_.c_str());
    // The bar has no line end, so a buffered stream could hold it back without this.
    std::fflush(progress_);
    lineOpen_ = true;
}

void BatchHost::RefreshMainWindow() {}

void BatchHost::ShowPassage(const std::string &text) {
    // Must run before passage_ changes, since the pending count belongs to the old name. An empty
    // text clears the name without counting a passage.
    FlushPassage();
    passage_ = text;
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
    // The choices do not share one order: index 0 switches extra files and collision on, but
    // compass heading and latitude/longitude input off.
    RadioGroup2Click(options_.HeadingFromCompass ? 1 : 0);
    RadioGroup3Click(options_.LatLonInput ? 1 : 0);
    RadioGroup4Click(options_.Collision ? 0 : 1);
    // Replaces the whole set, so ContourHistory has to be derived after it.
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
    // Passages are counted per axis, as the bar's fraction expects.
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
    // Goes to stderr, so a warning appears even when progress_ is null.
    std::fprintf(stderr, "navorel-batch: warning: %s\n", text.c_str());
}

// Returns false only when an output with a staged place fails. A failure elsewhere is just
// reported in outputMessages_, and one failed output does not stop the others.
bool BatchHost::WriteRunOutputs() {
    outputMessages_.clear();
    if (output_ == nullptr)
        return true;
    bool whole = true;
    // Each output is written at its staged place; the note names the place it takes.
    const auto written = [&](const std::string &file, bool ok, const std::string &error,
                             const std::string &note) {
        const std::string path = AbsolutePath(file);
        if (ok) {
            WrittenResults.Record(StagedResultPath(path));
            outputMessages_.push_back({false, note});
            return;
        }
        outputMessages_.push_back({true, error});
        // A path that staging leaves unchanged lies outside the staged results, so its failure
        // does not spoil them.
        if (StagedResultPath(path) != path)
            whole = false;
    };
    if (!options_.PlotFile.empty()) {
        const std::string at = StagedResultPath(AbsolutePath(options_.PlotFile));
        std::string error;
        const bool drawn =
            options_.Figure.Figure
                ? output_->RenderFigure(at, options_.Figure, options_.Interval, error)
                : output_->RenderPlot(at, options_.Zoom, options_.Interval, error);
        written(options_.PlotFile, drawn, NamedInResults(error), "Picture: " + options_.PlotFile);
    }
    if (!options_.GisFile.empty()) {
        UtmZone zone;
        std::string error;
        const bool exported = output_->ExportRunGis(
            StagedResultPath(AbsolutePath(options_.GisFile)), options_.Zone, zone, error);
        written(options_.GisFile, exported, "--gis: " + NamedInResults(error),
                "GIS (UTM " + UtmZoneText(zone) + "): " + options_.GisFile);
    }
    if (!options_.ReportFile.empty()) {
        std::string error;
        const bool reported =
            output_->WriteReportFile(StagedResultPath(AbsolutePath(options_.ReportFile)), error);
        written(options_.ReportFile, reported, "--report: " + NamedInResults(error),
                "Report: " + options_.ReportFile);
        // The report's manifest has a path of its own and is checked separately: recorded along
        // with a written report, otherwise counted as missing if it has a staged place.
        if (reported)
            WrittenResults.Record(
                StagedResultPath(AbsolutePath(ManifestPathFor(options_.ReportFile))));
        else if (StagedResultPath(AbsolutePath(ManifestPathFor(options_.ReportFile))) !=
                 AbsolutePath(ManifestPathFor(options_.ReportFile)))
            whole = false;
    }
    return whole;
}

void BatchHost::Finish() {
    FlushPassage();
    if (lineOpen_ && progress_ != nullptr) {
        std::fputs("\r\033[K", progress_);
        lineOpen_ = false;
    }
}

} // namespace navorel
