#include "app/RunSequence.h"

#include "app/InputChecks.h"
#include "app/ResultsLock.h"
#include "area/Collision.h"
#include "area/PassageFiles.h"
#include "area/PassageSweep.h"
#include "area/Passages.h"
#include "area/Stations.h"
#include "area/Statistics.h"
#include "geo/Courses.h"
#include "io/AreaConfiguration.h"
#include "io/BoundaryFile.h"
#include "io/InputFile.h"
#include "io/ResultFiles.h"
#include "io/ShipContour.h"
#include "io/TrialFiles.h"
#include "publish/ResultsManifest.h"
#include "publish/ResultsPublication.h"
#include "state/FloatingPoint.h"
#include "state/RunError.h"
#include "state/RunRecords.h"
#include "state/Variables_graph.h"
#include "stats/RunExtras.h"
#include "stats/StationSummary.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <climits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {

namespace {

void ReturnToBaseDir() {
    // A failure leaves nothing to do: the folder vanished while the run went on.
    if (!State.BaseDir.empty())
        (void)!::chdir(State.BaseDir.c_str());
}

// Whatever way the run ends, the process's current directory is BaseDir again, so that
// the next START captures the same folder even after a file dialog moved elsewhere.
class RestoreBaseDir {
  public:
    RestoreBaseDir() = default;
    RestoreBaseDir(const RestoreBaseDir &) = delete;
    RestoreBaseDir &operator=(const RestoreBaseDir &) = delete;
    ~RestoreBaseDir() { ReturnToBaseDir(); }
};

// Whatever way the run ends, its result folder is free for the next run.
class ReleaseResultsLock {
  public:
    ReleaseResultsLock() = default;
    ReleaseResultsLock(const ReleaseResultsLock &) = delete;
    ReleaseResultsLock &operator=(const ReleaseResultsLock &) = delete;
    ~ReleaseResultsLock() { UnlockResultsFolderAfterRun(); }
};

// Whatever way the run ends, the result files are named in the result folder again.
class EndStaging {
  public:
    EndStaging() = default;
    EndStaging(const EndStaging &) = delete;
    EndStaging &operator=(const EndStaging &) = delete;
    ~EndStaging() { ResultsStaged = false; }
};

// A computation step between two floating-point checks.
template <typename Step> void Checked(Step step) {
    ClearFloatingPointFaults();
    step();
    CheckFloatingPointFaults();
}

// Bearing, stations and reported station count of every axis, as each axis's set-up
// computes them, with the fault flags of each. Axes after one whose set-up faults are not
// set up: the run ends at that axis. Returns the number of axes set up without a fault.
std::uint8_t SetUpAxes(int *faults) {
    TAxisTable &axes = State.AxisTable;
    for (std::uint8_t k = 1; k <= State.AxisCount; ++k) {
        std::feclearexcept(FE_ALL_EXCEPT);
        axes.Bearing[k] = AxisBearing(axes.StartX[k], axes.StartY[k], axes.StopX[k], axes.StopY[k]);
        SetUpStations(k);
        SetOutputStationCount(k);
        faults[k] = std::fetestexcept(RunFaultFlags);
        std::feclearexcept(FE_ALL_EXCEPT);
        if (faults[k] != 0)
            return static_cast<std::uint8_t>(k - 1);
    }
    return State.AxisCount;
}

void ComputeAndWrite(RunHost &host);

void ReportWriteFailures() {
    if (WriteFailures.Count == 0)
        return;
    std::string message = "Results could not be written: " + WriteFailures.FirstFile;
    if (WriteFailures.Count > 1)
        message += " (" + std::to_string(WriteFailures.Count) + " files failed)";
    throw ResultsWriteError(message);
}

// Files of the run before that stayed in the result folder beside this run's: the folder
// holds no one run, which a completed run must not leave unsaid.
void ReportFilesNotSetAside() {
    const int left = EarlierFilesNotMoved();
    if (left == 0)
        return;
    throw ResultsWriteError("Results holds files of two runs: " + std::to_string(left) +
                            (left == 1 ? " file" : " files") +
                            " of the run before could not be moved into " + PublishedResultsDir() +
                            EarlierResultsFolder + "/ (" + FirstEarlierFileNotMoved() + ")");
}

// Publishes the run (a run whose front-end outputs in the result folder failed is not)
// and shows the warnings that the publication added.
void PublishRun(RunHost &host, bool outputsWritten) {
    const std::size_t warningsBefore = RunWarnings().size();
    if (outputsWritten || !ResultsStaged)
        PublishStagedResults();
    else
        WithholdStagedResults();
    for (std::size_t w = warningsBefore; w < RunWarnings().size(); ++w)
        host.ShowWarning(RunWarnings()[w]);
}

} // namespace

std::int16_t NorthOrientationFromText(const std::string &text) {
    const std::size_t signLength = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const bool digits = text.size() > signLength &&
                        text.find_first_not_of("0123456789", signLength) == std::string::npos;
    // from_chars takes a minus sign but not a plus sign.
    const char *first = text.data() + (signLength == 1 && text[0] == '+' ? 1 : 0);
    std::int32_t value = 0;
    if (!digits || std::from_chars(first, text.data() + text.size(), value).ec != std::errc())
        throw RunError("'" + text + "' is not a valid integer value");
    // The orientation keeps the low 16 bits of the number, read as a signed value.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

namespace {

// The steps of a START up to the input checks: the options, the configuration, the ship
// file and the trial files chosen and checked. Nothing is written but the Results folder
// that applying the options creates; a run that writes locks it. Returns the trials chosen.
FileChoice ChooseAndCheckInputs(RunHost &host, bool writes) {
    StartResultsManifest();
    host.ShowStatus("Reading data and creating necessary files...");
    host.RepaintStatus();
    State.BaseDir = CurrentDirectory();
    host.ApplyOptions();
    // From here to its end the run is the only one writing its result folder; a run that
    // was interrupted there is finished or cleared first.
    if (writes) {
        LockResultsFolder(PublishedResultsDir());
        RecoverInterruptedRun();
    }
    Checked([] { ReadAreaConfiguration(PlotterClientWidth, PlotterClientHeight); });
    State.RunOptions.NorthOrientation = NorthOrientationFromText(host.NorthOrientationText());
    host.ShowPassage("");

    host.ShowStatus("Choose file with ship's parameters...");
    const FileChoice ship = host.ChooseShipFile(State.BaseDir);
    if (ship.Confirmed && !ship.Files.empty())
        State.ShipFile = ship.Files.front();
    ReadShipContour();
    host.ShowHullCount(State.HullCount);
    host.RefreshMainWindow();

    host.ShowStatus("Choose files with simulation trials...");
    if (!State.RunOptions.HeadingFromCompass)
        host.ShowStatus("Choose files with simulation trials starboard (S)...");
    const FileChoice trials = host.ChooseTrialFiles(State.BaseDir + "/Trials/");
    // Cancelling the trial dialog keeps the trials of an earlier run as the count but
    // leaves no names to go with them: such a run cannot go on.
    if (!trials.Confirmed && State.TrialCount != 0)
        throw RunError("No trial files were chosen.");
    CheckRunInputs(trials);
    CheckRunExtras();
    for (const std::string &warning : RunWarnings())
        host.ShowWarning(warning);
    return trials;
}

} // namespace

std::string CheckStudy(RunHost &host) {
    RestoreBaseDir restore;
    const FileChoice trials = ChooseAndCheckInputs(host, false);
    if (trials.Confirmed)
        State.TrialCount = static_cast<std::uint8_t>(trials.Files.size());
    for (std::size_t k = 1; k <= State.TrialCount && k <= trials.Files.size(); ++k)
        State.TrialList[k] = trials.Files[k - 1];
    return StudySummaryText();
}

void RecoverResultsFolder() {
    RestoreBaseDir restore;
    ReleaseResultsLock release;
    StartResultsManifest();
    State.BaseDir = CurrentDirectory();
    struct stat info {};
    if (::stat(PublishedResultsDir().c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return; // no result folder, nothing to recover
    LockResultsFolder(PublishedResultsDir());
    RecoverInterruptedRun();
}

void StartClick(RunHost &host) {
    RestoreBaseDir restore;
    ReleaseResultsLock release;
    ResetRunRecords();

    const FileChoice trials = ChooseAndCheckInputs(host, true);
    if (trials.Confirmed)
        State.TrialCount = static_cast<std::uint8_t>(trials.Files.size());
    host.RefreshMainWindow();
    for (std::size_t k = 1; k <= State.TrialCount; ++k) {
        State.TrialList[k] = trials.Files[k - 1];
        host.AddTrialName(NamePart(State.TrialList[k]));
    }

    // Results is to hold this run's files only: those of the previous run that this run
    // does not write again move aside when the run publishes its own. Until then the run
    // writes into its staging folder and Results keeps the previous run whole.
    const std::size_t warningsBefore = RunWarnings().size();
    std::vector<std::string> trialPaths;
    for (std::size_t k = 1; k <= State.TrialCount; ++k)
        trialPaths.push_back(State.TrialList[k]);
    const std::vector<std::string> planned = RunResultFiles(trialPaths);
    FindEarlierResults(planned, StrictChecks);
    EndStaging endStaging;
    if (!StartStagingResults()) {
        // No staging folder (a result folder that cannot be written to): the files go
        // straight into Results, the earlier ones moved aside first.
        SetAsideEarlierResults();
        ReplaceLinksAtResultPaths(planned);
    }
    for (std::size_t w = warningsBefore; w < RunWarnings().size(); ++w)
        host.ShowWarning(RunWarnings()[w]);
    try {
        ComputeAndWrite(host);
    } catch (const std::exception &e) {
        // A run that ends part way still publishes what it wrote, with its manifest and
        // the error in it.
        RecordRunError(dynamic_cast<const std::bad_alloc *>(&e) != nullptr ? OutOfMemoryMessage
                                                                           : e.what());
        PublishRun(host, true);
        throw;
    } catch (...) {
        PublishRun(host, true);
        throw;
    }
    // The outputs of the front end are made from the completed run, its track files where
    // they are staged, before the run publishes, so that they are published with it.
    // A run whose files failed is not published, and gets none.
    KeepCompletedRun(TrackFileNames());
    const bool outputsWritten = WriteFailures.Count != 0 || host.WriteRunOutputs();
    PublishRun(host, outputsWritten);
    // The track files of the completed run, where they are now; a run that was not
    // published left none for the exports after it.
    if (RunWithheld())
        ForgetCompletedRun();
    else
        KeepCompletedRun(TrackFileNames());
    ReturnToBaseDir();
    host.ShowPlotter();
    ReportWriteFailures();
    ReportFilesNotSetAside();
}

namespace {

void ComputeAndWrite(RunHost &host) {
    WriteTrialList();
    StartBoundaryFile();
    StartRunExtras();
    // A station that an axis's edge sampling does not reach keeps the edge distance that an
    // earlier axis of the run left there. Every run starts from none, as the program's first
    // does, so that no result depends on a study run before it in the same process.
    std::fill_n(State.EdgeDistance.begin(), MaxStations, 0.0);

    // The passages are swept once for all axes while the first axis is processed: the
    // placed contours do not depend on the axis. Each axis then writes what its own pass
    // writes, in axis order, and a floating-point fault ends the run at the axis and
    // passage where one pass per axis would have met it.
    PassageSweep sweep;
    StationFileWriter stationFiles;
    int setUpFaults[MaxAxes + 1] = {};
    std::uint8_t sweptAxes = 0;
    for (std::uint8_t k = 1; k <= State.AxisCount; ++k) {
        TAxisTable &axes = State.AxisTable;
        host.ShowAxis(axes.StartX[k], axes.StopX[k], axes.StartY[k], axes.StopY[k],
                      axes.Discretization[k]);
        host.RefreshMainWindow();
        if (k == 1)
            sweptAxes = SetUpAxes(setUpFaults);
        Checked([&] {
            std::feraiseexcept(setUpFaults[k]);
            if (State.RunOptions.CollisionProbability)
                SampleFairwayEdge(k);
            // A set-up that fails leaves the files of the axis's set-up behind it.
            if (std::fetestexcept(RunFaultFlags) != 0) {
                stationFiles.Finish();
                PrepareAxisFiles(k);
            }
        });
        host.RefreshMainWindow();
        Checked([&] {
            if (k == 1) {
                // The manifest's tolerance factors are found while the threads work.
                SweepPassages(host, 1, sweptAxes, sweep,
                              [] { KnowToleranceFactors(static_cast<int>(State.TrialCount), 1); });
                // The station files of every axis up to a fault, with the passages of
                // each axis's pass, while the axes go on.
                std::vector<StationFilePassages> stationAxes;
                for (std::uint8_t a = 1; a <= sweptAxes; ++a) {
                    if (sweep.faultAxis != 0 && a > sweep.faultAxis)
                        break;
                    stationAxes.push_back(AxisStationFilePassages(sweep, a));
                }
                stationFiles.Start(std::move(stationAxes));
            }
            // The passages of this axis's pass: all, or up to the one with its fault.
            const bool faulted = sweep.faultAxis == k;
            if (k > 1)
                ShowAxisPassages(host, AxisPassages(sweep, k));
            AppendAxisTrackLines(k, sweep);
            if (faulted) {
                stationFiles.Finish();
                ThrowSweepFault(sweep);
            }
        });
        host.ShowStatus("Calculating areas covered by individual passages...");
        host.RefreshMainWindow();
        Checked([&] { utworz_zbiory(k); });
        FinishAxisExtras(k);
        host.ShowStatus("Finished with manoeuvring area calculation...");
    }

    stationFiles.Finish();
    FinishRunExtras();
    if (const std::string extras = RunExtrasStatus(); !extras.empty())
        host.ShowStatus(extras);
    ReadBoundaryFile();
}

} // namespace

} // namespace navorel
