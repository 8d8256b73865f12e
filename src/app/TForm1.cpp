/*
 * Builds the main window and runs each START on a worker thread, so that the window keeps
 * answering while the run calculates. The run calls back through the window operations here:
 * dialogs and option readings cross to the window's thread and make the run wait, while field
 * values are queued without waiting. Status, passage, warnings and progress collect in pending_
 * under pendingMutex_, and a queued flush copies them into the controls. The worker's last act is
 * to queue EndRun, which joins it, clears running_ and reports the outcome. Closing during a run
 * hides the window, and closeWhenDone_ makes EndRun quit.
 */
#include "app/TForm1.h"

#include "app/FeatureRolesDialog.h"
#include "app/InputChecks.h"
#include "app/Options.h"
#include "app/RunSequence.h"
#include "io/AreaConfiguration.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "plot/FormStyle.h"
#include "plotter/RadioGroup.h"
#include "plotter/TForm2.h"
#include "publish/ResultsManifest.h"
#include "publish/ResultsPublication.h"
#include "state/ExtraOptions.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <exception>
#include <new>

namespace navorel {

namespace {

constexpr int WindowLeft = 830;
constexpr int WindowTop = 121;
// The designed outer size is 510 x 586; with the frame of a desktop window (8 pixels on
// each side, a title bar of 30) that leaves this client area, the same frame that turns
// the plotter's 920 x 640 into its 904 x 602.
constexpr int ClientWidth = 510 - 16;
constexpr int ClientHeight = 586 - 38;

// Place and size are in pixels of the client area. A height above 13, one line of text, marks a
// caption that the constructor wraps at its designed width.
struct LabelDesign {
    const char *name;
    const char *caption;
    int left, top, width, height;
};

constexpr LabelDesign Labels[] = {
    {"Label1", "North Orientation:", 8, 112, 83, 13},
    {"Label2", "deg", 85, 131, 18, 13},
    {"Label3", "Parallel to axis::", 347, 171, 73, 13},
    {"Label4", "Start X:", 347, 190, 35, 13},
    {"Label5", "Start Y:", 419, 190, 35, 13},
    {"Label6", "Stop X:", 347, 228, 35, 13},
    {"Label7", "Stop Y:", 419, 228, 35, 13},
    {"Label8", "Discretization:", 387, 266, 66, 13},
    {"Label9", "No. of points in model ship's contour:", 371, 314, 105, 26},
};

// Paths are bytes to the run and QString to Qt. Going through QFile's name encoding in both
// directions lets a name picked in a dialog reach the run as the bytes that the file system knows.
QString FromPath(const std::string &path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string ToPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

QLineEdit *MakeEdit(QWidget *parent, const char *name, int left, int top, int width,
                    const char *text) {
    auto *edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, 21);
    return edit;
}

// The default item is selected here, before the constructor connects any handler to the group. A
// group made here therefore starts at item 1 without a handler of this window running.
RadioGroup *MakeGroup(QWidget *parent, const char *name, const QString &caption,
                      const QStringList &items, int columns, int left, int top, int width,
                      int height) {
    auto *group = new RadioGroup(caption, items, columns, parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(left, top, width, height);
    // White caption and item texts on the blue of the form; the round indicators keep
    // their own colours.
    QPalette palette = group->palette();
    palette.setColor(QPalette::Window, FormBlue);
    palette.setColor(QPalette::WindowText, LabelWhite);
    group->setPalette(palette);
    group->SetItemIndex(DefaultOptionItem);
    return group;
}

} // namespace

// The controls are children of the window, which deletes them. The plotter is not among them: it
// arrives later through SetPlotter and may be missing, so each use of plotter_ tests for null.
TForm1::TForm1(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Navorel"));
    setFont(FormFont());
    // There is no layout to move the controls, which stand at fixed pixels, so the window must
    // keep this size.
    setFixedSize(ClientWidth, ClientHeight);
    move(WindowLeft, WindowTop);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FormBlue);
    setPalette(palette);
    setAutoFillBackground(true);

    Start = new QPushButton(QStringLiteral("START"), this);
    Start->setObjectName(QStringLiteral("Start"));
    Start->setGeometry(381, 495, 81, 33);
    QFont bold = FormFont();
    bold.setBold(true);
    Start->setFont(bold);
    QPalette buttonPalette = Start->palette();
    // Black while it can be pressed; greyed out while a run is in progress.
    buttonPalette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    buttonPalette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    Start->setPalette(buttonPalette);
    connect(Start, &QPushButton::clicked, this, &TForm1::StartClick);

    Edit1 = MakeEdit(this, "Edit1", 48, 128, 30, "0");
    Edit2 = MakeEdit(this, "Edit2", 8, 10, 483, "");

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 165, 329, 361);
    // Lets the list take one row's height for all; AddTrialName gives each item the same 13 pixels
    // to keep that true.
    ListBox1->setUniformItemSizes(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 38, 483, 65);

    RadioGroup1 = MakeGroup(this, "RadioGroup1", QStringLiteral(" Save extra files to disk: "),
                            {QStringLiteral("yes"), QStringLiteral("no")}, 2, 135, 112, 130, 41);
    // The four axis fields run down the columns, not along the rows: Edit3 and Edit4 are start and
    // stop of X, Edit5 and Edit6 start and stop of Y. ShowAxis fills them in that order.
    Edit3 = MakeEdit(this, "Edit3", 347, 206, 65, "0");
    Edit4 = MakeEdit(this, "Edit4", 347, 244, 65, "0");
    Edit5 = MakeEdit(this, "Edit5", 424, 206, 65, "0");
    Edit6 = MakeEdit(this, "Edit6", 424, 244, 65, "0");
    Edit6->setLayoutDirection(Qt::LeftToRight);
    Edit7 = MakeEdit(this, "Edit7", 387, 282, 65, "0");
    RadioGroup2 =
        MakeGroup(this, "RadioGroup2", QStringLiteral("Heading from: "),
                  {QStringLiteral("2 positions"), QStringLiteral("compass")}, 1, 295, 104, 90, 49);
    RadioGroup3 =
        MakeGroup(this, "RadioGroup3", QStringLiteral("Coordinates:"),
                  {QStringLiteral("UTM"), QStringLiteral("Lat Lon")}, 1, 400, 104, 89, 49);
    Edit8 = MakeEdit(this, "Edit8", 387, 346, 65, "0");
    RadioGroup4 = MakeGroup(this, "RadioGroup4", QStringLiteral("Probability of collision: "),
                            {QStringLiteral("yes"), QStringLiteral("no")}, 2, 359, 392, 130, 41);

    // The options beyond the four groups, both off at start: the station statistics file
    // and the turning of true headings into grid headings. START takes them with the others.
    StationStatisticsGroup =
        MakeGroup(this, "StationStatisticsGroup", QStringLiteral(" Station statistics: "),
                  {QStringLiteral("yes"), QStringLiteral("no")}, 2, 359, 438, 130, 41);
    GridHeadingsCheckBox = new QCheckBox(QStringLiteral("Convert true headings\nto grid"), this);
    GridHeadingsCheckBox->setObjectName(QStringLiteral("GridHeadingsCheckBox"));
    GridHeadingsCheckBox->setGeometry(347, 367, 144, 25);
    QPalette checkPalette = GridHeadingsCheckBox->palette();
    checkPalette.setColor(QPalette::Window, FormBlue);
    checkPalette.setColor(QPalette::WindowText, LabelWhite);
    GridHeadingsCheckBox->setPalette(checkPalette);
    GridHeadingsCheckBox->setChecked(false);
    // The clearances to the chart features and the fairway's widths, off at start, in the
    // strip between the station statistics and START.
    ClearancesCheckBox = new QCheckBox(QStringLiteral("Clearances"), this);
    ClearancesCheckBox->setObjectName(QStringLiteral("ClearancesCheckBox"));
    ClearancesCheckBox->setGeometry(361, 479, 84, 16);
    ClearancesCheckBox->setPalette(checkPalette);
    ClearancesCheckBox->setChecked(false);
    FeatureRolesButton = new QPushButton(QStringLiteral("Roles..."), this);
    FeatureRolesButton->setObjectName(QStringLiteral("FeatureRolesButton"));
    FeatureRolesButton->setGeometry(445, 479, 46, 16);
    FeatureRolesButton->setToolTip(
        QStringLiteral("Which chart features are obstacles, lines to cross or left out"));
    // Set by hand because the check box is already off when its toggled signal is connected, and a
    // signal comes only with a change.
    FeatureRolesButton->setEnabled(false);
    connect(ClearancesCheckBox, &QCheckBox::toggled, FeatureRolesButton, &QWidget::setEnabled);
    connect(FeatureRolesButton, &QPushButton::clicked, this, &TForm1::FeatureRolesButtonClick);

    // A click on the first, second or fourth group runs the handler of the first; the
    // third has none. The other handlers run at START only.
    connect(RadioGroup1, &RadioGroup::Clicked, this, &TForm1::OptionClick);
    connect(RadioGroup2, &RadioGroup::Clicked, this, &TForm1::OptionClick);
    connect(RadioGroup4, &RadioGroup::Clicked, this, &TForm1::OptionClick);
    // However the coordinates are chosen (a click, the settings of the last session), the
    // grid headings box follows them.
    for (QAbstractButton *button : RadioGroup3->findChildren<QAbstractButton *>())
        connect(button, &QAbstractButton::toggled, this, &TForm1::CoordinatesClick);
    // The groups took their default before the connections above existed, so the box's first state
    // has to be worked out here. It needs both RadioGroup3 and GridHeadingsCheckBox to exist.
    CoordinatesClick();

    for (const LabelDesign &design : Labels) {
        auto *label = new QLabel(QString::fromLatin1(design.caption), this);
        label->setObjectName(QString::fromLatin1(design.name));
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, LabelWhite);
        label->setPalette(labelPalette);
        const bool wrapped = design.height > 13;
        label->setWordWrap(wrapped);
        // A one-line caption may grow past its design when the font in use is wider, so that its
        // end is not cut off; a wrapped one keeps its width and breaks its lines there.
        const int width =
            wrapped ? design.width : std::max(design.width, label->sizeHint().width());
        label->setGeometry(design.left, design.top, width, design.height);
    }

    RunProgressBar = new QProgressBar(this);
    RunProgressBar->setObjectName(QStringLiteral("RunProgressBar"));
    // The bar fills the strip under START, which ends at 528: it runs from 534 to 544 in a client
    // area 548 high.
    RunProgressBar->setGeometry(8, 534, 483, 10);
    RunProgressBar->setTextVisible(false);
    RunProgressBar->hide();

    QWidget *order[] = {Start,
                        Edit1,
                        Edit2,
                        ListBox1,
                        Memo1,
                        RadioGroup1,
                        Edit3,
                        Edit4,
                        Edit5,
                        Edit6,
                        Edit7,
                        RadioGroup2,
                        RadioGroup3,
                        Edit8,
                        RadioGroup4,
                        GridHeadingsCheckBox,
                        StationStatisticsGroup,
                        ClearancesCheckBox,
                        FeatureRolesButton};
    // Each control is linked to the one before it, so a control added to the window gets its place
    // in the tab order by its place in the array.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    Start->setFocus();
}

// Joining at once could deadlock: the worker may be waiting in a blocking Post for this thread to
// serve it. The loop also delivers the queued EndRun, which is what clears running_.
TForm1::~TForm1() {
    // The run cannot be cut short: let it end, serving its window operations meanwhile.
    while (running_)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (worker_.joinable())
        worker_.join();
}

// A QObject belongs to the thread it was made on, here the one that may touch the controls. The
// run's operations ask this because they also work when called directly on that thread.
bool TForm1::OnWindowThread() const { return QThread::currentThread() == thread(); }

// With wait set, the caller sleeps until the operation has run, so it may capture the caller's
// locals by reference and hand back a result. Without it the operation runs after the caller has
// gone on and must capture by value. On the window's own thread it is called directly, since a
// blocking queued call to the same thread would never return.
template <typename Operation> void TForm1::Post(Operation operation, bool wait) {
    if (OnWindowThread())
        operation();
    else
        QMetaObject::invokeMethod(this, std::move(operation),
                                  wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

// The handler writes the run options in State, which the worker uses while a run is on, so a click
// must not reach it then.
void TForm1::OptionClick() {
    // During a run the groups only change their selection; START takes it at the next run.
    if (!running_)
        RadioGroup1Click(RadioGroup1->ItemIndex());
}

// The chosen roles stay in featureRoles_ and have no effect until ApplyOptions hands them to a
// run. The features offered are those of the configuration in the process's current directory at
// the moment of the click.
void TForm1::FeatureRolesButtonClick() {
    std::vector<ConfiguredFeature> features;
    const std::string path = QDir::currentPath().toStdString() + "/" + AreaConfigurationName;
    if (!ReadConfiguredFeatures(path, features)) {
        Edit2->setText(QStringLiteral("No area configuration %1 here: no chart features to give "
                                      "roles")
                           .arg(QString::fromLatin1(AreaConfigurationName)));
        return;
    }
    auto *dialog = new FeatureRolesDialog(features, featureRoles_, this);
    // Qt puts this deletion off until control is back in the event loop, so the dialog still
    // exists when the accepted handler below reads its roles.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        featureRoles_ = dialog->Roles();
        Edit2->setText(featureRoles_.empty()
                           ? QStringLiteral("Every chart feature keeps its default role")
                           : QStringLiteral("Chart features with a role of their own: %1")
                                 .arg(featureRoles_.size()));
    });
    // Returns at once while the dialog stays open, which is why the dialog lives on the heap and
    // its result comes through a signal.
    dialog->open();
}

// The pointer is kept without ownership. Null is accepted and leaves a window that runs without a
// plotter.
void TForm1::SetPlotter(TForm2 *plotter) {
    plotter_ = plotter;
    if (plotter_ == nullptr)
        return;
    // A file that the plotter writes between runs is recorded together with its manifest path.
    // During a run the signal is ignored, so the status line stays with the run.
    connect(plotter_, &TForm2::FileWritten, this,
            [this](const QString &what, const QStringList &paths) {
                if (running_)
                    return;
                Edit2->setText(what);
                for (const QString &path : paths) {
                    AddWrittenResult(ToPath(path));
                    AddWrittenResult(ManifestPathFor(ToPath(path)));
                }
            });
}

// Changing the choice can toggle two buttons, one off and one on, and so call this twice. It reads
// the group's selection instead of the signal's value, so the last call settles the state.
void TForm1::CoordinatesClick() {
    // "UTM" is the first item; with no selection the box stays usable.
    GridHeadingsCheckBox->setEnabled(RadioGroup3->ItemIndex() != 0);
}

// Everything the worker relies on is reset before the thread starts: the counters, the progress
// and the warnings of the run before, which would otherwise be listed again.
void TForm1::StartClick() {
    if (running_)
        return;
    running_ = true;
    Start->setEnabled(false);
    {
        std::lock_guard lock(pendingMutex_);
        pending_.progressValue = 0;
        pending_.progressMaximum = 0;
        pending_.warnings.clear();
    }
    axisNumber_ = passageNumber_ = axisCount_ = trialCount_ = 0;
    // A range of 0 to 0 makes QProgressBar show a busy indicator. It stays through the reading and
    // the dialogs, until ShowAxis sets a maximum above 0.
    RunProgressBar->setRange(0, 0);
    RunProgressBar->show();
    if (plotter_ != nullptr)
        plotter_->SetRunInProgress(true);
    // Assigning to a std::thread that is still joinable ends the program. EndRun has normally
    // joined the last one by now.
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this] {
        bool failed = false, cancelled = false;
        std::string message;
        // No exception may leave the thread's function, as that would terminate the program. The
        // order matters: a cancelled run has to be caught before the wider handlers or it would
        // bring up the error box, and bad_alloc before std::exception to get its own message.
        try {
            // The namespace is needed: the bare name would find this member function instead of
            // the run.
            navorel::StartClick(*this);
        } catch (const RunCancelled &e) {
            cancelled = true;
            message = e.what();
        } catch (const RunError &e) {
            failed = true;
            message = e.what();
        } catch (const std::bad_alloc &) {
            failed = true;
            message = OutOfMemoryMessage;
        } catch (const std::exception &e) {
            failed = true;
            message = e.what();
        } catch (...) {
            failed = true;
            message = "The run ended with an unknown error";
        }
        // EndRun joins this thread, so the worker cannot call it itself. Being queued, it also
        // comes after the operations that the worker queued earlier.
        QMetaObject::invokeMethod(
            this, [this, failed, cancelled, message] { EndRun(failed, cancelled, message); },
            Qt::QueuedConnection);
    });
}

// Runs on the window's thread. A cancelled run leaves its message in the status line, a failed one
// opens a box, and a completed one gets the note of NoteRunEnd.
void TForm1::EndRun(bool failed, bool cancelled, const std::string &message) {
    if (worker_.joinable())
        worker_.join();
    // The last texts must be in the controls before NoteRunEnd appends to the status line.
    FlushTexts();
    running_ = false;
    Start->setEnabled(true);
    RunProgressBar->hide();
    // The windows are already hidden, so no message is shown. quit only asks the event loop to
    // end, so the listeners of RunFinished, such as the saving of the settings, still run after
    // it.
    if (closeWhenDone_) {
        if (plotter_ != nullptr)
            plotter_->close();
        QCoreApplication::quit();
        emit RunFinished();
        return;
    }
    if (plotter_ != nullptr)
        plotter_->SetRunInProgress(false);
    if (cancelled)
        Edit2->setText(QString::fromStdString(ErrorBoxText(message)));
    if (!failed && !cancelled)
        NoteRunEnd();
    if (failed) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Navorel"),
                        QString::fromStdString(ErrorBoxText(message)), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("ErrorBox"));
        box.exec();
    }
    // After a failure this comes once the error box has been dismissed, because exec returns only
    // then.
    emit RunFinished();
}

// The end of a completed run in the status line: where the results went, and the
// warnings met. A sound run into a Results folder with nothing set aside keeps its last
// status; the folder is in the line's tooltip.
void TForm1::NoteRunEnd() {
    // The run's records are read here without a lock, which holds because EndRun has joined the
    // worker first.
    const QString results = QString::fromStdString(PublishedResultsDir());
    Edit2->setToolTip(QStringLiteral("Results in ") + results);
    QString note;
    // Both values go into one arg call, so a percent sign and digit in the folder's name are not
    // taken for a place marker.
    if (MovedToEarlier() > 0)
        note += QStringLiteral(" Results in %1; the earlier run's other files in %1%2/.")
                    .arg(results, QString::fromLatin1(EarlierResultsFolder));
    const std::size_t warnings = RunWarnings().size();
    if (warnings > 0)
        note += QStringLiteral(" %1 (in the passage list).")
                    .arg(warnings == 1 ? QStringLiteral("1 warning")
                                       : QStringLiteral("%1 warnings").arg(warnings));
    // The note starts with a space because it follows the last status: two warnings and nothing
    // moved add " 2 warnings (in the passage list)."
    if (!note.isEmpty())
        Edit2->setText(Edit2->text() + note);
}

void TForm1::closeEvent(QCloseEvent *event) {
    if (running_) {
        // A run cannot be interrupted: the windows go away now, the program ends with it.
        closeWhenDone_ = true;
        if (plotter_ != nullptr)
            plotter_->hide();
        hide();
        event->ignore();
        return;
    }
    if (plotter_ != nullptr)
        plotter_->close();
    event->accept();
    // The program switches off Qt's ending with the last closed window, so closing this one has to
    // end the event loop explicitly.
    QCoreApplication::quit();
}

// The texts are copied under the lock and shown after it, so the run does not wait for the
// controls. flushPosted is cleared in the same locked step as the copy: a change made before it is
// in the copy, and one made after it queues a new flush, so none is lost.
void TForm1::FlushTexts() {
    Pending taken;
    {
        std::lock_guard lock(pendingMutex_);
        taken = pending_;
        pending_.statusChanged = pending_.passageChanged = false;
        pending_.flushPosted = false;
    }
    // Without the flag, a flush for progress alone would overwrite a text that something else had
    // put into the line.
    if (taken.statusChanged)
        Edit2->setText(QString::fromStdString(taken.status));
    // The box is rebuilt whole, the current passage first and then all warnings of the run so far,
    // so a new passage does not drop earlier warnings.
    if (taken.passageChanged) {
        std::string text = taken.passage;
        for (const std::string &warning : taken.warnings)
            text += "\nWarning: " + warning;
        Memo1->setPlainText(QString::fromStdString(text));
    }
    if (taken.progressMaximum > 0) {
        RunProgressBar->setRange(0, taken.progressMaximum);
        // QProgressBar ignores a value above its maximum; the cap shows a full bar instead.
        RunProgressBar->setValue(std::min(taken.progressValue, taken.progressMaximum));
    }
}

// One flush at a time is queued, however often the run changes its texts: the record
// counter changes for every track record.
void TForm1::RequestFlush() {
    // Callers release pendingMutex_ before they come here, because this method and FlushTexts lock
    // it themselves.
    if (OnWindowThread()) {
        FlushTexts();
        return;
    }
    {
        std::lock_guard lock(pendingMutex_);
        if (pending_.flushPosted)
            return;
        pending_.flushPosted = true;
    }
    QMetaObject::invokeMethod(
        this, [this] { FlushTexts(); }, Qt::QueuedConnection);
}

// A status that is replaced before the queued flush runs is never shown; the line gets the latest
// one.
void TForm1::ShowStatus(const std::string &text) {
    {
        std::lock_guard lock(pendingMutex_);
        pending_.status = text;
        pending_.statusChanged = true;
    }
    RequestFlush();
}

void TForm1::RepaintStatus() {
    RequestFlush();
    // When the run works on the window's thread the event loop does not turn, so the line is
    // painted at once. From the worker, the flush changes the text and Qt paints it later.
    if (OnWindowThread())
        Edit2->repaint();
}

void TForm1::RefreshMainWindow() {
    RequestFlush();
    if (OnWindowThread())
        repaint();
}

// An empty text clears the passage without counting. Each call with a text counts as one more
// passage of the current axis.
void TForm1::ShowPassage(const std::string &text) {
    {
        std::lock_guard lock(pendingMutex_);
        pending_.passage = text;
        pending_.passageChanged = true;
        if (!text.empty()) {
            // A passage begins: the ones before it are done.
            ++passageNumber_;
            const int trials = std::max(1, trialCount_);
            // The value is the number of passages finished before this one. With 5 trials, the
            // third passage of the second axis gives (2 - 1) * 5 + 3 - 1 = 7. The inner minimum
            // keeps extra calls from running into the next axis's share.
            pending_.progressValue =
                (std::max(1, axisNumber_) - 1) * trials + std::min(passageNumber_, trials) - 1;
        }
    }
    RequestFlush();
}

// Marking the passage as changed makes the flush rebuild the box, since warnings have no flag of
// their own.
void TForm1::ShowWarning(const std::string &text) {
    {
        std::lock_guard lock(pendingMutex_);
        pending_.warnings.push_back(text);
        pending_.passageChanged = true;
    }
    RequestFlush();
}

void TForm1::RepaintPassage() {
    RequestFlush();
    if (OnWindowThread())
        Memo1->repaint();
}

// The run waits here because it uses the result at once: the first handler makes the Results
// folder under the BaseDir just captured, and the run then locks that folder. The waiting also
// keeps the worker from reading the options while they are written.
void TForm1::ApplyOptions() {
    Post(
        [this] {
            RadioGroup1Click(RadioGroup1->ItemIndex());
            RadioGroup2Click(RadioGroup2->ItemIndex());
            RadioGroup3Click(RadioGroup3->ItemIndex());
            RadioGroup4Click(RadioGroup4->ItemIndex());
            // The coverage and the confidence come from the plotter.
            if (StationStatisticsGroup->ItemIndex() == 0 ||
                StationStatisticsGroup->ItemIndex() == 1)
                ExtraOptions.StationStatistics = StationStatisticsGroup->ItemIndex() == 0;
            // Greyed under UTM: the box does not apply there.
            ExtraOptions.GridHeadings =
                GridHeadingsCheckBox->isChecked() && GridHeadingsCheckBox->isEnabled();
            ExtraOptions.Clearances = ClearancesCheckBox->isChecked();
            // The roles act on the clearances only: without them a run takes none, so that
            // a name of another study's feature cannot refuse it.
            ExtraOptions.FeatureRoles =
                ExtraOptions.Clearances ? featureRoles_ : std::vector<FeatureRoleSetting>{};
        },
        true);
}

std::string TForm1::NorthOrientationText() {
    std::string text;
    // The text is handed on as typed; NorthOrientationFromText checks it later on the run's side.
    Post([this, &text] { text = Edit1->text().toStdString(); }, true);
    return text;
}

// Called from the worker, this sleeps while the dialog runs its own event loop on the window's
// thread, where queued flushes are still served. Once closeWhenDone_ is set, the choice comes back
// unconfirmed and empty. The order of the files becomes the order of the trials.
FileChoice TForm1::ChooseFiles(const char *name, const QString &title, const std::string &dir,
                               bool several) {
    FileChoice choice;
    Post(
        [&] {
            // Once the user has closed the window, nothing more is asked.
            if (closeWhenDone_)
                return;
            QFileDialog dialog(this, title, FromPath(dir));
            dialog.setObjectName(QString::fromLatin1(name));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            choice.Confirmed = dialog.exec() == QDialog::Accepted;
            if (choice.Confirmed)
                for (const QString &file : dialog.selectedFiles())
                    choice.Files.push_back(ToPath(file));
        },
        true);
    return choice;
}

// A ship file is checked when it is chosen: one that cannot be read brings the dialog
// back with the reason. A cancelled dialog ends the run before anything is written.
FileChoice TForm1::ChooseShipFile(const std::string &initialDir) {
    std::string dir = initialDir;
    for (;;) {
        FileChoice choice = ChooseFiles(
            "OpenDialog1", QStringLiteral("Choose file with ship's parameters..."), dir, false);
        if (!choice.Confirmed || choice.Files.empty()) {
            // After the window was closed, the empty choice is returned instead of an error, and
            // the run keeps the ship file that State already names.
            if (closeWhenDone_)
                return choice;
            throw RunCancelled("No ship file was chosen.");
        }
        const std::string problem = ShipFileProblem(choice.Files.front());
        if (problem.empty())
            return choice;
        // The next dialog opens in the folder of the refused file, so the user need not find the
        // way there again.
        dir = FolderPart(choice.Files.front());
        // Waits until the box is dismissed; otherwise the loop would open the next dialog while
        // the reason is still on screen.
        Post(
            [this, problem] {
                QMessageBox box(QMessageBox::Warning, QStringLiteral("Navorel"),
                                QString::fromStdString(ErrorBoxText(problem)), QMessageBox::Ok,
                                this);
                box.setObjectName(QStringLiteral("ShipFileBox"));
                box.exec();
            },
            true);
    }
}

FileChoice TForm1::ChooseTrialFiles(const std::string &initialDir) {
    FileChoice choice = ChooseFiles(
        "OpenDialog2", QStringLiteral("Choose files with simulation trials..."), initialDir, true);
    // A cancelled dialog ends the run here. After closing the window the unconfirmed choice goes
    // back instead, and the run ends with its own error if State still counts trials of an earlier
    // run.
    if (!choice.Confirmed && !closeWhenDone_)
        throw RunCancelled("No trial files were chosen.");
    return choice;
}

void TForm1::ShowHullCount(int n) {
    Post([this, n] { Edit8->setText(QString::fromStdString(FormatInteger(n))); }, false);
}

void TForm1::AddTrialName(const std::string &name) {
    Post(
        [this, name] {
            // The list given as parent takes ownership of the item and appends it.
            auto *item = new QListWidgetItem(FromPath(name), ListBox1);
            item->setSizeHint(QSize(0, 13));
        },
        false);
}

void TForm1::ShowAxis(double startX, double stopX, double startY, double stopY,
                      double discretization) {
    {
        // The counts are the run's own: this runs on its thread, or between runs.
        std::lock_guard lock(pendingMutex_);
        ++axisNumber_;
        passageNumber_ = 0;
        axisCount_ = State.AxisCount;
        trialCount_ = State.TrialCount;
        const int trials = std::max(1, trialCount_);
        // With 3 axes and 4 trials the maximum is 12, and the second axis starts at 4. Taking at
        // least 1 for each count keeps the maximum above 0, which FlushTexts needs to leave the
        // busy indicator.
        pending_.progressMaximum = std::max(1, axisCount_) * trials;
        pending_.progressValue = (axisNumber_ - 1) * trials;
    }
    Post(
        [=, this] {
            Edit3->setText(QString::fromStdString(FormatFixed(startX, 0)));
            Edit4->setText(QString::fromStdString(FormatFixed(stopX, 0)));
            Edit5->setText(QString::fromStdString(FormatFixed(startY, 0)));
            Edit6->setText(QString::fromStdString(FormatFixed(stopY, 0)));
            Edit7->setText(QString::fromStdString(FormatFixed(discretization, 1)));
        },
        false);
    RequestFlush();
}

void TForm1::ShowPlotter() {
    {
        // The run's last step: everything is done.
        std::lock_guard lock(pendingMutex_);
        // No axis has been shown in this case, so the maximum is still 0; 1 of 1 lets the bar fill
        // all the same.
        if (pending_.progressMaximum == 0)
            pending_.progressMaximum = 1;
        pending_.progressValue = pending_.progressMaximum;
    }
    RequestFlush();
    // Waiting here puts the plotter on screen before the run goes on to report files that could
    // not be written. A window closed meanwhile keeps the plotter hidden.
    Post(
        [this] {
            if (plotter_ != nullptr && !closeWhenDone_)
                plotter_->ShowPlotter();
        },
        true);
}

} // namespace navorel
