#pragma once
// The main window: the north orientation, the four options, START, the status and
// passage lines, the list of chosen trials and the values of the axis in progress. It is
// the RunHost of the runs started by START.
//
// A run executes on a worker thread of its own, so the windows stay responsive. While it
// runs START is disabled, a progress bar below the list follows the passages, and the
// plotter keeps away from the run state. The run's window operations reach the controls
// on the window thread: the dialogs, the option groups, the north orientation and the
// plotter wait for the window thread, every other operation is queued, and the status
// and passage texts coalesce into their latest value.

#include "state/ExtraOptions.h"
#include "state/RunHost.h"

#include <QString>
#include <QWidget>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace navorel {

class RadioGroup;
class TForm2;

class TForm1 : public QWidget, public RunHost {
    Q_OBJECT

  public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The plotter that ShowPlotter shows and that keeps away from the state during a run.
    // The plotter window shown at the end of a run; what it saves is confirmed in the
    // status line.
    void SetPlotter(TForm2 *plotter);

    // The click on START: begins a run unless one is in progress.
    void StartClick();
    bool RunInProgress() const { return running_; }

    // Window operations of the run; callable from the window thread and from the run's.
    void ShowStatus(const std::string &text) override;
    void RepaintStatus() override;
    void RefreshMainWindow() override;
    void ShowPassage(const std::string &text) override;
    void RepaintPassage() override;
    void ApplyOptions() override;
    std::string NorthOrientationText() override;
    FileChoice ChooseShipFile(const std::string &initialDir) override;
    FileChoice ChooseTrialFiles(const std::string &initialDir) override;
    void ShowHullCount(int n) override;
    void AddTrialName(const std::string &name) override;
    void ShowAxis(double startX, double stopX, double startY, double stopY,
                  double discretization) override;
    void ShowPlotter() override;
    // A line in the passage memo while the run goes on, and a note at its end.
    void ShowWarning(const std::string &text) override;

  signals:
    // A run has ended (after its error box, if any, was closed).
    void RunFinished();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    bool OnWindowThread() const;
    // Runs an operation on the window thread; with wait, the calling thread waits for it.
    template <typename Operation> void Post(Operation operation, bool wait);
    // Puts the latest status and passage texts and the progress into the controls.
    void FlushTexts();
    void RequestFlush();
    void EndRun(bool failed, bool cancelled, const std::string &message);
    void NoteRunEnd();
    FileChoice ChooseFiles(const char *name, const QString &title, const std::string &dir,
                           bool several);
    void OptionClick();
    // Grid headings apply to geographic trials only: the check box is greyed under UTM.
    void CoordinatesClick();
    // The checklist of the chart features' roles of the study in the current folder.
    void FeatureRolesButtonClick();

    QPushButton *Start;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
    QListWidget *ListBox1;
    QPlainTextEdit *Memo1;
    RadioGroup *RadioGroup1, *RadioGroup2, *RadioGroup3, *RadioGroup4;
    // Beyond the four groups: "Station statistics:" and "Convert true headings to grid".
    RadioGroup *StationStatisticsGroup;
    QCheckBox *GridHeadingsCheckBox;
    QCheckBox *ClearancesCheckBox;
    // "Roles...": the chart features' roles in the clearances, enabled with them.
    QPushButton *FeatureRolesButton;
    QProgressBar *RunProgressBar;

    // The roles chosen in the checklist (none: every feature keeps its default); START
    // takes them with the clearances.
    std::vector<FeatureRoleSetting> featureRoles_;

    TForm2 *plotter_ = nullptr;
    std::thread worker_;
    bool running_ = false;
    bool closeWhenDone_ = false;

    // Texts and progress written by the run's thread, taken by the window thread.
    struct Pending {
        std::string status, passage;
        std::vector<std::string> warnings; // of the run in progress, shown under the passage
        bool statusChanged = false, passageChanged = false;
        int progressValue = 0, progressMaximum = 0; // maximum 0: no measure yet
        bool flushPosted = false;
    };
    std::mutex pendingMutex_;
    Pending pending_;
    // Progress counters, touched by the run's thread only.
    int axisNumber_ = 0;
    int passageNumber_ = 0;
    int axisCount_ = 0;
    int trialCount_ = 0;
};

} // namespace navorel
