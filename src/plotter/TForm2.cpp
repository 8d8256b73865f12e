/*
 * Draws the plot of a run into an image kept by the window and lets the user zoom, pan, add
 * layers, save and export. Controls, keys and mouse change State.ViewWindow or a widget's state
 * and end in ZoomClick, which has Render redraw the image and asks for a repaint; paintEvent then
 * copies it. Render also leaves the drawn view in view_, from which the mouse code turns pixels
 * into grid coordinates. SetRunInProgress brackets a run: while it lasts no redraw happens, and
 * afterwards the results that depend on the run are fetched again. Results come from outputs_, and
 * the costly layers of a large plot from layers_.
 */
#include "plotter/TForm2.h"

#include "compare/ResultSet.h"
#include "gis/CompletedRun.h"
#include "io/NumberWriter.h"
#include "plot/FigureFrame.h"
#include "plot/FormStyle.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotFile.h"
#include "plot/ScenarioPalette.h"
#include "plot/SweptAreaDrawing.h"
#include "plotter/GisExportDialog.h"
#include "plotter/RadioGroup.h"
#include "plotter/UpDownPair.h"
#include "publish/ResultsManifest.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

namespace navorel {

namespace {

constexpr int WindowLeft = 345;
constexpr int WindowTop = 225;

// Where the grid coordinates under the pointer are shown: left of the grid note.
constexpr LabelPlace PointerLabelPlace{480, 586, 245, 13};

// The label fills its own background, so it stays readable on top of the plot. It gets exactly the
// designed size here; SetLabelText widens it where the text needs more.
QLabel *MakeLabel(QWidget *parent, const char *name, const LabelPlace &place, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place.Left, place.Top, place.Width, place.Height);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, FormBlue);
    palette.setColor(QPalette::WindowText, LabelGrey);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
    return label;
}

// A label keeps its designed place and grows to the right when its text needs more room.
void SetLabelText(QLabel *label, const LabelPlace &place, const QString &text) {
    // The text must be set before the size hint is read, or the width would fit the previous text.
    // With a designed width of 100, a text needing 130 gives 130, and a shorter one later brings
    // the label back to 100.
    label->setText(text);
    label->setGeometry(place.Left, place.Top, std::max(place.Width, label->sizeHint().width()),
                       place.Height);
}

// The cost of the plot's two costly layers in contour points: a boundary row (two 2-pixel
// segments) costs about as much as ten contour points. Up to some 50 ms of drawing the
// window draws them itself.
constexpr std::size_t DirectDrawingCost = 250000;
// For example 100000 contour points and 15000 boundary rows cost 100000 + 10 * 15000 = 250000,
// which Render still draws directly because it compares with "greater than"; one more point sends
// both layers through layers_. Rows beyond MaxBoundaryRows add nothing to the cost.
std::size_t DrawingCost(int interval) {
    return ContourPointsToDraw(interval) +
           10 * std::min<std::size_t>(State.BoundaryRowCount, MaxBoundaryRows);
}

// The smallest size of a resizable plotter: half the designed one.
constexpr int MinResizableWidth = PlotterClientWidth / 2;
constexpr int MinResizableHeight = PlotterClientHeight / 2;

// Latitude and longitude in decimal degrees with the hemisphere: "54.12345 N 14.98765 E".
QString GeographicText(double latitudeDeg, double longitudeDeg) {
    // The sign goes into the letter and the number is printed without it: -54.5 becomes 54.50000
    // with S. Zero counts as N and E.
    return QStringLiteral("%1\u00b0%2 %3\u00b0%4")
        .arg(std::fabs(latitudeDeg), 0, 'f', 5)
        .arg(latitudeDeg < 0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::fabs(longitudeDeg), 0, 'f', 5)
        .arg(longitudeDeg < 0 ? QLatin1Char('W') : QLatin1Char('E'));
}

// The wait cursor while the outputs of the run are computed or written.
class WaitCursor {
  public:
    // Qt keeps override cursors on a stack, so each object pushes one and pops one, and nested
    // uses are possible. The scope of the object is the time the cursor is shown, also when the
    // scope is left early.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore a cursor in its destructor that it never set.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

void PaintWhite(QWidget *widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, FormBlue);
    palette.setColor(QPalette::WindowText, LabelWhite);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// Values are given to the controls before their signals are connected, so building the window
// triggers no redraw and no slot meets a control that does not exist yet. Keep that order when
// adding a control.
TForm2::TForm2(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Plotter"));
    setFont(FormFont());
    // The window keeps its size: every resize is refused.
    setFixedSize(PlotterClientWidth, PlotterClientHeight);
    move(WindowLeft, WindowTop);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FormBlue);
    setPalette(palette);
    // With tracking on, move events arrive without a pressed button too, which the coordinates
    // under the pointer need.
    setMouseTracking(true);
    // Without a focus policy the window itself would not take the focus by click or Tab, and
    // keyPressEvent would miss its keys.
    setFocusPolicy(Qt::StrongFocus);

    QStringList zoomItems;
    for (int z = MinZoom; z <= MaxZoom; ++z)
        zoomItems << QString::number(z);
    // As many columns as the highest level: with levels counted from 1 every item gets a column of
    // its own and they stand in one row.
    Zoom = new RadioGroup(QStringLiteral("Zoom:"), zoomItems, MaxZoom, this);
    Zoom->setObjectName(QStringLiteral("Zoom"));
    Zoom->setGeometry(2, 0, 329, 33);
    PaintWhite(Zoom);
    Zoom->SetItemIndex(0);
    connect(Zoom, &RadioGroup::Clicked, this, &TForm2::ZoomClick);

    Interval = new QGroupBox(QStringLiteral("Interval:"), this);
    Interval->setObjectName(QStringLiteral("Interval"));
    Interval->setGeometry(336, 0, 113, 33);
    PaintWhite(Interval);
    Scroll_Interval = new QScrollBar(Qt::Horizontal, Interval);
    Scroll_Interval->setObjectName(QStringLiteral("Scroll_Interval"));
    Scroll_Interval->setGeometry(7, 13, 100, 16);
    // An arrow click moves by 5 and a click in the trough by 10, always within 1 to 100. From 1
    // the arrow therefore gives 6, 11 and so on to 96, and then 100 as the range cuts off 101.
    Scroll_Interval->setRange(1, 100);
    Scroll_Interval->setValue(1);
    Scroll_Interval->setSingleStep(5);
    Scroll_Interval->setPageStep(10);
    Scroll_Interval->setAccessibleDescription(QStringLiteral("Positions' Interval"));
    connect(Scroll_Interval, &QScrollBar::valueChanged, this, &TForm2::Scroll_IntervalChange);
    // The scroll bar shows no number: the value stands beside the title.
    Interval_value = new QLabel(QStringLiteral("1"), Interval);
    Interval_value->setObjectName(QStringLiteral("Interval_value"));
    Interval_value->setGeometry(60, 0, 47, 13);
    Interval_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label's first text is the bar's starting value, since this connection only reports
    // changes.
    connect(Scroll_Interval, &QScrollBar::valueChanged, Interval_value,
            [this](int value) { Interval_value->setNum(value); });

    // Beside the interval: the swept areas over the plot, off until asked for.
    SweptAreaCheckBox = new QCheckBox(QString::fromLatin1(SweptAreaCaption), this);
    SweptAreaCheckBox->setObjectName(QStringLiteral("SweptAreaCheckBox"));
    SweptAreaCheckBox->setGeometry(456, 12, 90, 17);
    PaintWhite(SweptAreaCheckBox);
    SweptAreaCheckBox->setBackgroundRole(QPalette::Window); // a button fills with its button colour
    SweptAreaCheckBox->setChecked(false);
    // The toggled signal also fires when code changes the box, so ShowSweptAreasOfNewRun blocks
    // signals while it clears the tick.
    connect(SweptAreaCheckBox, &QCheckBox::toggled, this, &TForm2::SweptAreaCheckBoxClick);

    // Beside it: the tolerance bounds of a chosen coverage and confidence, off until asked
    // for.
    ToleranceGroupBox = new QGroupBox(QStringLiteral("Tolerance bounds:"), this);
    ToleranceGroupBox->setObjectName(QStringLiteral("ToleranceGroupBox"));
    ToleranceGroupBox->setGeometry(552, 0, 288, 33);
    PaintWhite(ToleranceGroupBox);
    ToleranceBoundsCheckBox = new QCheckBox(QStringLiteral("show"), ToleranceGroupBox);
    ToleranceBoundsCheckBox->setObjectName(QStringLiteral("ToleranceBoundsCheckBox"));
    ToleranceBoundsCheckBox->setGeometry(6, 14, 50, 17);
    PaintWhite(ToleranceBoundsCheckBox);
    ToleranceBoundsCheckBox->setBackgroundRole(QPalette::Window);
    ToleranceBoundsCheckBox->setChecked(ExtraOptions.ToleranceLines);
    connect(ToleranceBoundsCheckBox, &QCheckBox::toggled, this,
            &TForm2::ToleranceBoundsCheckBoxClick);
    // A caption and its per-cent box from `left`; returns the box.
    const auto percent = [this](const char *name, const char *caption, int left, double value) {
        auto *label = new QLabel(QString::fromLatin1(caption), ToleranceGroupBox);
        const int width = label->sizeHint().width();
        label->setGeometry(left, 15, width, 15);
        auto *box = new QDoubleSpinBox(ToleranceGroupBox);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(left + width + 3, 13, 58, 18);
        box->setRange(0.1, 99.9);
        box->setDecimals(1);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral(" %"));
        // The value is reported when the entry is finished with Enter or by leaving the box, not
        // at each typed digit; typing 95 would otherwise redraw for 9 as well.
        box->setKeyboardTracking(false);
        // Set before connecting: TolerancePercentChange reads both boxes, and the second does not
        // exist while the first is filled. The range and decimals come earlier because the value
        // is fitted to them. A stored 0.95 shows as 95.0 %.
        box->setValue(100 * value);
        connect(box, &QDoubleSpinBox::valueChanged, this, &TForm2::TolerancePercentChange);
        return box;
    };
    // The first box must be placed before the second, whose caption starts from the right edge of
    // the first and so follows the width of the caption text in the current font.
    CoverageSpinBox = percent("CoverageSpinBox", "coverage", 56, ExtraOptions.Coverage);
    ConfidenceSpinBox = percent("ConfidenceSpinBox", "confidence",
                                CoverageSpinBox->geometry().right() + 7, ExtraOptions.Confidence);

    // Below the zoom: the closest approaches of a passage, shown only after a run that
    // computed the clearances, and off until asked for.
    ApproachGroupBox = new QGroupBox(QString::fromLatin1(ClosestApproachCaption), this);
    ApproachGroupBox->setObjectName(QStringLiteral("ApproachGroupBox"));
    ApproachGroupBox->setGeometry(2, 36, 170, 33);
    PaintWhite(ApproachGroupBox);
    ApproachCheckBox = new QCheckBox(QStringLiteral("show"), ApproachGroupBox);
    ApproachCheckBox->setObjectName(QStringLiteral("ApproachCheckBox"));
    ApproachCheckBox->setGeometry(6, 14, 50, 17);
    PaintWhite(ApproachCheckBox);
    ApproachCheckBox->setBackgroundRole(QPalette::Window);
    auto *passageLabel = new QLabel(QStringLiteral("Passage:"), ApproachGroupBox);
    passageLabel->setGeometry(58, 15, passageLabel->sizeHint().width(), 15);
    ApproachPassageSpinBox = new QSpinBox(ApproachGroupBox);
    ApproachPassageSpinBox->setObjectName(QStringLiteral("ApproachPassageSpinBox"));
    ApproachPassageSpinBox->setGeometry(passageLabel->geometry().right() + 4, 13, 50, 18);
    // A placeholder range until ClosestApproachesOfNewRun learns how many passages the run has.
    ApproachPassageSpinBox->setRange(1, 1);
    ApproachPassageSpinBox->setKeyboardTracking(false);
    ApproachGroupBox->hide();
    // Both signals lead to one slot that reads the widgets itself, so the bool and int arguments
    // are simply dropped.
    connect(ApproachCheckBox, &QCheckBox::toggled, this, &TForm2::ClosestApproachChange);
    connect(ApproachPassageSpinBox, &QSpinBox::valueChanged, this, &TForm2::ClosestApproachChange);

    UpDown = new UpDownPair(Qt::Vertical, PanMinPosition, PanMaxPosition, PanRestPosition, this);
    UpDown->setObjectName(QStringLiteral("UpDown"));
    UpDown->setGeometry(880, 2, 18, 36);
    connect(UpDown, &UpDownPair::Clicked, this, &TForm2::UpDownClick);

    LeftRight =
        new UpDownPair(Qt::Horizontal, PanMinPosition, PanMaxPosition, PanRestPosition, this);
    LeftRight->setObjectName(QStringLiteral("LeftRight"));
    LeftRight->setGeometry(843, 2, 36, 18);
    connect(LeftRight, &UpDownPair::Clicked, this, &TForm2::LeftRightClick);

    Grid_label = MakeLabel(this, "Grid_label", GridLabelPlace, QString::fromLatin1(GridLabelText));
    UTM_edge_x = MakeLabel(this, "UTM_edge_x", EdgeLabelXPlace, QStringLiteral(" x=000000.0"));
    UTM_edge_y = MakeLabel(this, "UTM_edge_y", EdgeLabelYPlace, QStringLiteral(" y=0000000.0"));
    // The designed width may be too narrow for the text in the font in use, so each label passes
    // once through SetLabelText.
    SetLabelText(Grid_label, GridLabelPlace, Grid_label->text());
    SetLabelText(UTM_edge_x, EdgeLabelXPlace, UTM_edge_x->text());
    SetLabelText(UTM_edge_y, EdgeLabelYPlace, UTM_edge_y->text());
    PointerLabel = MakeLabel(this, "PointerLabel", PointerLabelPlace, QString());
    PointerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PointerLabel->hide();
    // The labels lie over the plot. Passing the mouse through them lets a drag start there and
    // keeps the coordinates following the pointer across them.
    for (QLabel *label : {Grid_label, UTM_edge_x, UTM_edge_y, PointerLabel})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    savePicture_ = new QAction(QStringLiteral("Save picture..."), this);
    savePicture_->setObjectName(QStringLiteral("SavePicture"));
    savePicture_->setShortcut(QKeySequence::Save);
    connect(savePicture_, &QAction::triggered, this, &TForm2::ChooseSavePicture);
    // Adding an action to the window does two things: its shortcut works while the window is
    // active, and it appears in the context menu, which lists the window's actions in the order
    // they were added.
    addAction(savePicture_);
    exportForGis_ = new QAction(QStringLiteral("Export for GIS..."), this);
    exportForGis_->setObjectName(QStringLiteral("ExportForGis"));
    connect(exportForGis_, &QAction::triggered, this, &TForm2::ChooseExportForGis);
    addAction(exportForGis_);
    saveReport_ = new QAction(QStringLiteral("Save report..."), this);
    saveReport_->setObjectName(QStringLiteral("SaveReport"));
    connect(saveReport_, &QAction::triggered, this, &TForm2::ChooseSaveReport);
    addAction(saveReport_);
    fit_ = new QAction(QStringLiteral("Fit"), this);
    fit_->setObjectName(QStringLiteral("Fit"));
    fit_->setShortcut(Qt::Key_Home);
    connect(fit_, &QAction::triggered, this, &TForm2::FitClick);
    addAction(fit_);
    resizable_ = new QAction(QStringLiteral("Resizable window"), this);
    resizable_->setObjectName(QStringLiteral("ResizableWindow"));
    resizable_->setCheckable(true);
    resizable_->setChecked(false);
    connect(resizable_, &QAction::toggled, this, &TForm2::SetResizable);
    addAction(resizable_);
    compareWith_ = new QAction(QStringLiteral("Compare with results..."), this);
    compareWith_->setObjectName(QStringLiteral("CompareWithResults"));
    connect(compareWith_, &QAction::triggered, this, &TForm2::ChooseComparedResults);
    addAction(compareWith_);
    removeMenu_ = new QMenu(this);
    removeCompared_ = new QAction(QStringLiteral("Remove compared results"), this);
    removeCompared_->setObjectName(QStringLiteral("RemoveComparedResults"));
    removeCompared_->setMenu(removeMenu_);
    addAction(removeCompared_);
    // With no compared results yet, this leaves the submenu empty and its entry disabled.
    UpdateRemoveMenu();
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // When the cache reports new content the plot is drawn again, so that Render can take it over.
    // Before the first picture there is nothing to renew, as paintEvent draws that one itself.
    connect(&layers_, &PlotLayerCache::Updated, this, [this] {
        if (!RunInProgress() && !picture_.isNull())
            ZoomClick();
    });
}

// Item 0 is zoom 1. With no item selected the index is -1, which gives 0 and is raised to MinZoom.
int TForm2::ZoomLevel() const { return std::clamp(Zoom->ItemIndex() + 1, MinZoom, MaxZoom); }

// Render and SavePicture share these settings, so a saved plot carries the same layers, size and
// interval as the window. Swept, Tolerance, Overlays and Approaches are pointers to data kept
// elsewhere and null when a layer is off: use the settings at once and do not keep them past a
// change of that data.
PlotSettings TForm2::ShownSettings() {
    PlotSettings settings;
    settings.Zoom = ZoomLevel();
    settings.Interval = Scroll_Interval->value();
    settings.Swept = SweptAreasShown();
    settings.Tolerance = ToleranceShown();
    settings.Overlays = OverlaysShown();
    settings.Approaches = ApproachesShown();
    settings.Width = width();
    settings.Height = height();
    settings.Canvas = true;
    return settings;
}

// Redraws the image for the present view and controls without asking for a repaint, which is left
// to ZoomClick. It does not test for a run itself, so its callers must do so.
void TForm2::Render() {
    PlotSettings settings = ShownSettings();
    // The settings receive only the addresses of these two functions, so both must live until
    // DrawPlot has returned.
    const std::function<void(QPainter &, const PlotView &)> contours =
        [this, &settings](QPainter &painter, const PlotView &view) {
            // The cache is told the wanted view and interval first and then draws from what it
            // holds. Its Updated signal leads to another redraw.
            layers_.Request(view, settings.Interval);
            layers_.DrawInto(painter, view, settings.Interval);
        };
    const std::function<void(QPainter &, const PlotView &)> boundaries =
        [this](QPainter &painter, const PlotView &view) {
            layers_.DrawBoundariesInto(painter, view);
        };
    // Below the limit the two pointers are left alone and DrawPlot does the layers itself. Both
    // are switched together, as the cost is judged for the two in sum.
    if (DrawingCost(settings.Interval) > DirectDrawingCost) {
        settings.Contours = &contours;
        settings.Boundaries = &boundaries;
    }
    // A null image has size 0 by 0, so the first call allocates as well. The memory is reused
    // until the window changes size.
    if (picture_.size() != QSize(settings.Width, settings.Height))
        picture_ = QImage(settings.Width, settings.Height, QImage::Format_RGB32);
    QPainter painter(&picture_);
    // The view kept here belongs to the picture now in the image. Dragging and the pointer
    // coordinates depend on the two staying in step.
    view_ = DrawPlot(painter, settings);
    // The edge labels hang on the bottom of the window: 100 pixels more than the designed height
    // moves them down by 100, and at the designed height the shift is 0.
    const int down = height() - PlotterClientHeight;
    SetLabelText(UTM_edge_x, MovedPlace(EdgeLabelXPlace, 0, down),
                 QString::fromStdString(EdgeLabelX(view_)));
    SetLabelText(UTM_edge_y, MovedPlace(EdgeLabelYPlace, 0, down),
                 QString::fromStdString(EdgeLabelY(view_)));
}

// Controls at the right or bottom edge keep their distance to it. The shifts are differences from
// the designed size, negative in a smaller window: 100 pixels wider puts UpDown at 980 and
// LeftRight at 943.
void TForm2::PlaceControls() {
    const int right = width() - PlotterClientWidth;
    const int down = height() - PlotterClientHeight;
    UpDown->move(880 + right, 2);
    LeftRight->move(843 + right, 2);
    SetLabelText(Grid_label, MovedPlace(GridLabelPlace, right, down), Grid_label->text());
    SetLabelText(UTM_edge_x, MovedPlace(EdgeLabelXPlace, 0, down), UTM_edge_x->text());
    SetLabelText(UTM_edge_y, MovedPlace(EdgeLabelYPlace, 0, down), UTM_edge_y->text());
    const LabelPlace pointer = MovedPlace(PointerLabelPlace, right, down);
    // This label grows to the left, unlike the others, so that its right edge stays put. At the
    // designed size it spans 480 to 725; a text needing 300 pixels gives the left edge 480 + 245 -
    // 300 = 425.
    const int pointerWidth = std::max(pointer.Width, PointerLabel->sizeHint().width());
    PointerLabel->setGeometry(pointer.Left + pointer.Width - pointerWidth, pointer.Top,
                              pointerWidth, pointer.Height);
}

// Serves both the menu entry and direct calls. A direct call first brings the tick in line, which
// runs this method once more through the signal; there the states agree, so the recursion ends,
// and the outer call sets the same limits again.
void TForm2::SetResizable(bool resizable) {
    if (resizable_->isChecked() != resizable)
        resizable_->setChecked(resizable); // comes back here through the toggle
    if (resizable) {
        setMinimumSize(MinResizableWidth, MinResizableHeight);
        // A fixed size is an equal minimum and maximum, so the maximum has to be lifted too before
        // the window can grow.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // This also brings a window of another size back to the designed one, and resizeEvent then
        // redraws the plot.
        setFixedSize(PlotterClientWidth, PlotterClientHeight);
    }
}

bool TForm2::Resizable() const { return resizable_->isChecked(); }

void TForm2::resizeEvent(QResizeEvent *) {
    // The controls move even during a run, while the redraw waits for its end because ZoomClick
    // does nothing until then. Without a picture the drawing is left to paintEvent.
    PlaceControls();
    if (!picture_.isNull())
        ZoomClick();
}

// Asking for a level past either end keeps the end level. SetItemIndex emits no click, so the
// redraw is called here, and it is called for an unchanged level too: FitClick relies on that
// after moving the centre.
void TForm2::SetZoomLevel(int zoom) {
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom != ZoomLevel())
        Zoom->SetItemIndex(zoom - 1);
    ZoomClick();
}

void TForm2::FitClick() {
    if (RunInProgress())
        return;
    const GridBox box = FigureBox(FigureExtent());
    if (box.Empty)
        return;
    // The centre is the middle of the box, for example 505000 for edges at 500000 and 510000. It
    // is stored before FitZoom is called, since that receives the view window along with the box.
    State.ViewWindow.CentreX = (box.West + box.East) / 2;
    State.ViewWindow.CentreY = (box.South + box.North) / 2;
    SetZoomLevel(FitZoom(box, State.ViewWindow, width(), height()));
}

// During a run keys go to the base class and nothing in the view changes. Afterwards the keys
// handled here are accepted, and the others go to the base class, which leaves them to the parent.
void TForm2::keyPressEvent(QKeyEvent *event) {
    if (RunInProgress()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int zoom = ZoomLevel();
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus shares its key with the equals sign, so it works without Shift.
    case Qt::Key_Equal:
        SetZoomLevel(zoom + 1);
        break;
    case Qt::Key_Minus:
        SetZoomLevel(zoom - 1);
        break;
    case Qt::Key_Home: // where the shortcut of "Fit" does not take it first
        FitClick();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // An arrow key acts as one press of the pan button: one position above or below rest. The
        // namespace must be written out because the method of the same name hides the free
        // function. The returned position is not needed, as the button itself was not moved.
        navorel::UpDownClick(State.ViewWindow,
                             event->key() == Qt::Key_Up ? PanRestPosition + 1 : PanRestPosition - 1,
                             zoom);
        ZoomClick();
        break;
    case Qt::Key_Right:
    case Qt::Key_Left:
        navorel::LeftRightClick(
            State.ViewWindow,
            event->key() == Qt::Key_Right ? PanRestPosition + 1 : PanRestPosition - 1, zoom);
        ZoomClick();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// The common end of whatever changes the view or a layer. During a run it does nothing, because
// the run is changing the state the plot is drawn from; SetRunInProgress makes up for it with a
// redraw at the end.
void TForm2::ZoomClick() {
    if (RunInProgress())
        return;
    Render();
    update();
}

void TForm2::Scroll_IntervalChange() { ZoomClick(); }

void TForm2::UpDownClick() {
    if (RunInProgress()) {
        // The button has already moved when its signal arrives, so it is put back to rest for the
        // next click to count from there.
        UpDown->SetPosition(PanRestPosition);
        return;
    }
    // The free function moves the view and returns the position the button is to take afterwards.
    UpDown->SetPosition(navorel::UpDownClick(State.ViewWindow, UpDown->Position(), ZoomLevel()));
    ZoomClick();
}

void TForm2::LeftRightClick() {
    if (RunInProgress()) {
        LeftRight->SetPosition(PanRestPosition);
        return;
    }
    LeftRight->SetPosition(
        navorel::LeftRightClick(State.ViewWindow, LeftRight->Position(), ZoomLevel()));
    ZoomClick();
}

// Called to present a run's results. The run state is cleared first, since the redraw below would
// otherwise be skipped, and the window is shown only when its new picture is ready.
void TForm2::ShowPlotter() {
    SetRunInProgress(false);
    ClosestApproachesOfNewRun();
    layers_.Invalidate(); // the image of an earlier run
    UtmZone zone;
    std::string unknown;
    // The converter of the previous run is dropped first. If the zone cannot be resolved the
    // pointer shows grid coordinates alone, and the reason is not reported.
    geographic_.reset();
    if (ResolveRunZone(UtmZone(), zone, unknown))
        geographic_ = std::make_unique<GridGeographic>(zone);
    // This comes before the redraw because drawing uses only the areas outputs_ already keeps.
    ShowSweptAreasOfNewRun();
    ZoomClick();
    show();
    raise();
    activateWindow();
}

// Repeating the present state does nothing, so ShowPlotter may call this whether or not the end of
// the run was announced before. On a real change outputs_ is switched first: the rechecks and the
// redraw further down refuse to work while RunInProgress() is true.
void TForm2::SetRunInProgress(bool running) {
    if (running == RunInProgress())
        return;
    if (running) {
        // The run renews the state that the contours are drawn from.
        layers_.Invalidate();
        outputs_.RunStarts();
    } else {
        outputs_.RunEnds();
    }
    for (QWidget *control :
         {static_cast<QWidget *>(Zoom), static_cast<QWidget *>(Interval),
          static_cast<QWidget *>(UpDown), static_cast<QWidget *>(LeftRight),
          static_cast<QWidget *>(SweptAreaCheckBox), static_cast<QWidget *>(ToleranceGroupBox),
          static_cast<QWidget *>(ApproachGroupBox)})
        control->setEnabled(!running);
    savePicture_->setEnabled(!running);
    exportForGis_->setEnabled(!running);
    saveReport_->setEnabled(!running);
    fit_->setEnabled(!running);
    compareWith_->setEnabled(!running);
    removeCompared_->setEnabled(!running && !overlays_.empty());
    // A drag under way is given up, so that the view does not jump when the pointer moves after
    // the run.
    dragging_ = false;
    unsetCursor();
    PointerLabel->hide();
    // The compared sets were checked against the axes of the earlier run and have to match the new
    // one.
    if (!running && !overlayFolders_.empty())
        RecheckComparedResults();
    if (!running)
        ClosestApproachesOfNewRun();
    // A run that ended early has changed the state all the same: show what it holds now.
    if (!running && isVisible())
        ZoomClick();
}

// Saves the plot as the window shows it, or with `figure` set the figure of the completed run with
// the window's interval, swept areas and tolerance bounds. On success `error` is overwritten too,
// so callers should go by the returned value.
bool TForm2::SavePicture(const QString &path, QString &error, bool figure) {
    if (RunInProgress()) {
        error = QStringLiteral("The picture can be saved when the run has finished.");
        return false;
    }
    const std::string file = QFile::encodeName(path).toStdString();
    // A message here means the path is refused, and nothing is then written.
    std::string message = OutputOverStudyFile(file);
    bool written = false;
    if (!message.empty()) {
        written = false;
    } else if (figure) {
        ToleranceLines tolerance;
        FigureSettings settings = CompletedRunFigure(UtmZone(), tolerance);
        settings.Interval = Scroll_Interval->value();
        settings.Swept = SweptAreasShown();
        settings.Tolerance = ToleranceShown();
        const WaitCursor wait;
        written = WriteFigurePicture(file, settings, FigureCanvas(), message);
    } else {
        written = WritePlotPicture(file, ShownSettings(), message);
    }
    error = QString::fromStdString(message);
    return written;
}

// The order of the filters carries meaning: the first three save the plot, the last three the
// figure, each time as PNG, SVG and PDF. A new format has to be added to both halves and to the
// suffixes, and the 3 adjusted in both places.
void TForm2::ChooseSavePicture() {
    if (RunInProgress())
        return;
    QFileDialog dialog(this, QStringLiteral("Save picture..."));
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The plot as shown, or the figure of the whole study for a report.
    const QStringList filters{QStringLiteral("PNG image (*.png)"),
                              QStringLiteral("SVG drawing (*.svg)"),
                              QStringLiteral("PDF document (*.pdf)"),
                              QStringLiteral("Figure, PNG image (*.png)"),
                              QStringLiteral("Figure, SVG drawing (*.svg)"),
                              QStringLiteral("Figure, PDF document (*.pdf)")};
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setDirectory(SaveFolder());
    dialog.selectFile(QStringLiteral("plot.png"));
    // The default suffix completes a name typed without one, so it must follow the chosen filter.
    // The figure as SVG has index 4, and 4 % 3 = 1 selects "svg".
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters](const QString &f) {
        static const char *const suffixes[] = {"png", "svg", "pdf"};
        const auto index = filters.indexOf(f);
        if (index >= 0)
            dialog.setDefaultSuffix(QString::fromLatin1(suffixes[index % 3]));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const bool figure = filters.indexOf(dialog.selectedNameFilter()) >= 3;
    QString error;
    const QString path = dialog.selectedFiles().constFirst();
    if (!SavePicture(path, error, figure))
        QMessageBox::warning(this, windowTitle(), error);
    else
        emit FileWritten(QStringLiteral("Picture written: ") + path, {path});
}

namespace {

// The completed run's axes and station counts, as a set to compare others with.
TResultSet CompletedRunAxes() {
    // Serves only as the reference for CheckComparable. The stations get their number but no
    // measured values, so this set must not be used for drawing.
    TResultSet run;
    run.Name = "this run";
    run.Folder = PublishedResultsDir();
    const TAxisTable &t = State.AxisTable;
    // The axis table counts from 1, while the axes of a result set count from 0.
    for (std::size_t a = 1; a <= std::min<std::size_t>(State.AxisCount, MaxAxes); ++a) {
        TComparedAxis axis;
        axis.StartX = t.StartX[a];
        axis.StartY = t.StartY[a];
        axis.StopX = t.StopX[a];
        axis.StopY = t.StopY[a];
        axis.Discretization = t.Discretization[a];
        axis.Stations.resize(State.OutputStationCount[a]);
        run.Axes.push_back(axis);
    }
    return run;
}

} // namespace

// The test is for isHidden and not for isVisible: ShowPlotter draws before the window is shown,
// and until then isVisible would be false for the group although it was not hidden itself.
const std::vector<ClosestApproachLine> *TForm2::ApproachesShown() const {
    return !ApproachGroupBox->isHidden() && ApproachCheckBox->isChecked() ? &approaches_ : nullptr;
}

void TForm2::ClosestApproachesOfNewRun() {
    const int passages = outputs_.ClearancePassages();
    {
        // A smaller range can change the value, which would start a redraw through
        // ClosestApproachChange in the middle of this update.
        const QSignalBlocker quiet(ApproachPassageSpinBox);
        ApproachPassageSpinBox->setRange(1, std::max(passages, 1));
    }
    ApproachGroupBox->setVisible(passages > 0);
    // Read after the range is set: with passage 5 chosen and a new run of 3 passages, the box now
    // stands at 3. Without passages it stands at 1 and the group is hidden.
    approaches_ = outputs_.ClosestApproaches(ApproachPassageSpinBox->value());
}

void TForm2::ClosestApproachChange() {
    if (RunInProgress())
        return;
    approaches_ = outputs_.ClosestApproaches(ApproachPassageSpinBox->value());
    ZoomClick();
}

const std::vector<BoundaryOverlay> *TForm2::OverlaysShown() const {
    return overlays_.empty() ? nullptr : &overlays_;
}

// Reads the folder, checks it against the completed run and keeps its boundary lines as an overlay
// named after the folder. Nothing is stored until both checks have passed, so a refused folder
// leaves the earlier overlays as they were.
bool TForm2::AddComparedResults(const QString &folder, QString &error) {
    if (RunInProgress() || !outputs_.Available()) {
        error = QStringLiteral("Results can be compared after a completed run.");
        return false;
    }
    const QString name = QDir(folder).dirName();
    std::vector<TResultSet> sets{CompletedRunAxes(), TResultSet{}};
    std::string message;
    if (!ReadResultSet(name.toStdString(), QFile::encodeName(folder).toStdString(), sets[1],
                       message) ||
        !CheckComparable(sets, message)) {
        error = QString::fromStdString(message);
        return false;
    }
    // The next colour of the palette that no compared set shows.
    std::size_t colour = 0;
    // Takes the lowest free colour: if the second of three sets was removed, the next one added
    // gets that second colour again and the others keep theirs.
    while (colour < ScenarioColours &&
           std::any_of(overlays_.begin(), overlays_.end(), [colour](const BoundaryOverlay &o) {
               return o.Colour == ScenarioColour(colour);
           }))
        ++colour;
    BoundaryOverlay overlay{name, ScenarioColour(colour), {}};
    // Only the outermost boundaries are kept, for every axis first right and then left. The
    // stations read from the folder are dropped with `sets` on return.
    for (const TComparedAxis &axis : sets[1].Axes)
        for (const bool right : {true, false})
            for (std::vector<TPoint> &line : BoundaryLines(axis, BoundaryKind::Outermost, right))
                overlay.Lines.push_back(std::move(line));
    // The two lists run in parallel, entry for entry, and must always be changed together: removal
    // uses one index for both.
    overlays_.push_back(std::move(overlay));
    overlayFolders_.push_back(folder);
    UpdateRemoveMenu();
    ZoomClick();
    return true;
}

void TForm2::RemoveComparedResults(std::size_t index) {
    if (index >= overlays_.size())
        return;
    overlays_.erase(overlays_.begin() + static_cast<std::ptrdiff_t>(index));
    overlayFolders_.erase(overlayFolders_.begin() + static_cast<std::ptrdiff_t>(index));
    // The menu has to be rebuilt because its entries hold indices: after entry 0 is removed, the
    // former entry 1 is number 0.
    UpdateRemoveMenu();
    ZoomClick();
}

// Adds every set again as if newly chosen. Those that can no longer be read or compared disappear
// without a message, and colours may change because they are handed out afresh.
void TForm2::RecheckComparedResults() {
    // A copy, because the list is emptied next and AddComparedResults fills it again during the
    // loop.
    const std::vector<QString> folders = overlayFolders_;
    overlays_.clear();
    overlayFolders_.clear();
    QString ignored;
    for (const QString &folder : folders)
        (void)AddComparedResults(folder, ignored);
    // Needed when no set could be added again, as the menu would still list the old ones.
    UpdateRemoveMenu();
}

void TForm2::UpdateRemoveMenu() {
    removeMenu_->clear();
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        QAction *remove = removeMenu_->addAction(overlays_[i].Name);
        connect(remove, &QAction::triggered, this, [this, i] { RemoveComparedResults(i); });
    }
    removeCompared_->setEnabled(!overlays_.empty() && !RunInProgress());
}

void TForm2::ChooseComparedResults() {
    if (RunInProgress())
        return;
    QFileDialog dialog(this, QStringLiteral("Compare with results..."));
    dialog.setObjectName(QStringLiteral("CompareWithResultsDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(lastComparedFolder_.isEmpty() ? SaveFolder() : lastComparedFolder_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().constFirst();
    // The parent of the chosen folder is remembered, so the next dialog opens among its
    // neighbours: after /results/a it starts in /results.
    lastComparedFolder_ = QFileInfo(folder).absolutePath();
    QString error;
    if (!AddComparedResults(folder, error))
        QMessageBox::warning(this, windowTitle(), error);
}

// The folder of published results if it exists, otherwise the study's base folder, and without a
// study the current directory.
QString TForm2::SaveFolder() {
    if (State.BaseDir.empty())
        return QDir::currentPath();
    const QString results = QString::fromStdString(PublishedResultsDir());
    return QDir(results).exists() ? results : QString::fromStdString(State.BaseDir);
}

// Drawing only takes areas that are already there; the call that computes them is in
// ShowSweptAreasOfNewRun. Null leaves the layer out.
const SweptAreas *TForm2::SweptAreasShown() const {
    return SweptAreaCheckBox->isChecked() ? outputs_.KeptSweptAreas() : nullptr;
}

// Has the areas computed if they are asked for. It does not redraw, so the caller must do that
// afterwards.
void TForm2::ShowSweptAreasOfNewRun() {
    if (!SweptAreaCheckBox->isChecked())
        return;
    std::string error;
    const SweptAreas *areas = nullptr;
    {
        // The inner block ends the wait cursor before the message box can open.
        const WaitCursor wait;
        areas = outputs_.ComputedSweptAreas(error);
    }
    if (areas == nullptr) {
        // Without the blocker, clearing the tick would call SweptAreaCheckBoxClick and redraw
        // before the message is shown.
        const QSignalBlocker quiet(SweptAreaCheckBox);
        SweptAreaCheckBox->setChecked(false);
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
    }
}

void TForm2::SweptAreaCheckBoxClick() {
    if (RunInProgress())
        return;
    // Ticking the box before any completed run only redraws; the areas are then computed by
    // ShowPlotter after the run.
    if (SweptAreaCheckBox->isChecked() && outputs_.Available())
        ShowSweptAreasOfNewRun();
    ZoomClick();
}

bool TForm2::ExportForGis(const QString &path, const QString &zoneText, QString &error) {
    std::string message;
    bool written = false;
    {
        const WaitCursor wait;
        written = outputs_.ExportForGis(QFile::encodeName(path).toStdString(),
                                        zoneText.trimmed().toStdString(), message);
    }
    // On success `error` keeps what the caller had in it, unlike in SavePicture.
    if (!written)
        error = QString::fromStdString(message);
    return written;
}

void TForm2::ChooseExportForGis() {
    if (RunInProgress())
        return;
    if (!outputs_.Available()) {
        QMessageBox::information(
            this, windowTitle(),
            QStringLiteral("The study can be exported after a completed run."));
        return;
    }
    std::string zoneText, message;
    // There are three outcomes: a failure with its message, a zone named by the trials, or success
    // with an empty text, in which case the user has to give the zone.
    if (!outputs_.TrialZoneText(zoneText, message)) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(message));
        return;
    }
    const QString trialZone = QString::fromStdString(zoneText);
    const QString note =
        trialZone.isEmpty()
            ? QStringLiteral("The trial positions are UTM grid coordinates, which do not name "
                             "their zone: give it.")
            : QStringLiteral("The latitudes and longitudes of the trials name the zone.");
    if (lastGisPath_.isEmpty())
        lastGisPath_ = QDir(SaveFolder()).filePath(QStringLiteral("study.gpkg"));
    GisExportDialog dialog(trialZone, note, lastGisZone_, lastGisPath_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    lastGisPath_ = dialog.Path();
    // Only a zone the user had to give is remembered. One taken from the trials belongs to that
    // study and would be a misleading proposal for another.
    if (trialZone.isEmpty())
        lastGisZone_ = dialog.ZoneText();
    QString error;
    if (!ExportForGis(dialog.Path(), dialog.ZoneText(), error))
        QMessageBox::warning(this, windowTitle(), error);
    else
        emit FileWritten(QStringLiteral("GIS file written: ") + dialog.Path(), {dialog.Path()});
}

// The window shows the picture of the last redraw; it draws one first when it has none.
void TForm2::paintEvent(QPaintEvent *) {
    // Render is called directly because ZoomClick would ask for a second repaint. A window without
    // a picture during a run is just filled with the form's colour.
    if (picture_.isNull() && !RunInProgress())
        Render();
    QPainter painter(this);
    if (picture_.isNull())
        painter.fillRect(rect(), FormBlue);
    else
        painter.drawImage(0, 0, picture_);
}

// One notch of the wheel forwards selects the next zoom level, backwards the previous.
void TForm2::wheelEvent(QWheelEvent *event) {
    event->accept();
    if (RunInProgress())
        return;
    // Fine wheels and touchpads send parts of a notch, which are added up here. A notch is 120:
    // three events of 50 make 150, which gives one step and keeps 30. The division rounds towards
    // zero, so -150 likewise gives -1 and keeps -30.
    wheelDelta_ += event->angleDelta().y();
    int steps = wheelDelta_ / QWheelEvent::DefaultDeltasPerStep;
    if (steps == 0)
        return;
    wheelDelta_ -= steps * QWheelEvent::DefaultDeltasPerStep;
    const int zoom = std::clamp(ZoomLevel() + steps, MinZoom, MaxZoom);
    if (zoom == ZoomLevel())
        return;
    // The grid point under the pointer stays under it.
    ZoomAbout(State.ViewWindow, ZoomLevel(), zoom, width(), height(), event->position().x(),
              event->position().y());
    // The selection changes only after ZoomAbout, which needs the old level from ZoomLevel(). As
    // this emits no click, the redraw is called explicitly.
    Zoom->SetItemIndex(zoom - 1);
    ZoomClick();
}

void TForm2::mousePressEvent(QMouseEvent *event) {
    // Without a usable view there is no scale to turn pixels into grid distances, so no drag
    // begins.
    if (event->button() != Qt::LeftButton || RunInProgress() || !view_.Usable) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    dragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

// Dragging moves the view centre so that the grid point under the pointer stays under it.
void TForm2::mouseMoveEvent(QMouseEvent *event) {
    if (RunInProgress())
        return;
    if (dragging_) {
        // The movement counts from the last event, not from the press: a pointer going from 100 to
        // 104 and then 109 gives 4 and 5. The start is renewed each time because the view has
        // already followed the earlier part.
        const QPointF delta = event->position() - dragFrom_;
        dragFrom_ = event->position();
        DragView(State.ViewWindow, view_, delta.x(), delta.y());
        ZoomClick();
    }
    // After the redraw, so that the coordinates are worked out with the view now on the screen.
    ShowPointer(event->position());
}

void TForm2::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        unsetCursor();
    }
}

void TForm2::leaveEvent(QEvent *) { PointerLabel->hide(); }

// Shows the grid coordinates under the pointer, followed by latitude and longitude when the zone
// of the run is known and the conversion succeeds.
void TForm2::ShowPointer(const QPointF &position) {
    if (!view_.Usable) {
        PointerLabel->hide();
        return;
    }
    const double x = ToGridX(view_, position.x()), y = ToGridY(view_, position.y());
    QString text = QString::fromStdString(" x=" + FormatFixed(x, 1) + "  y=" + FormatFixed(y, 1));
    double latitude = 0, longitude = 0;
    if (geographic_ != nullptr && geographic_->ToGeographic(x, y, latitude, longitude))
        text += QStringLiteral("  ") + GeographicText(latitude, longitude);
    PointerLabel->setText(text);
    // The new text may need another width, and PlaceControls derives the label's left edge from
    // it.
    PlaceControls();
    PointerLabel->show();
}

const ToleranceLines *TForm2::ToleranceShown() {
    return ToleranceBoundsCheckBox->isChecked() ? outputs_.ToleranceBounds() : nullptr;
}

void TForm2::ToleranceBoundsCheckBoxClick() {
    ExtraOptions.ToleranceLines = ToleranceBoundsCheckBox->isChecked();
    ZoomClick();
}

void TForm2::TolerancePercentChange() {
    // The boxes show per cent and the options hold fractions: 95.0 becomes 0.95. Both are stored
    // even while the bounds are hidden, so ticking the box later uses them; a redraw is needed
    // only when the bounds are on show.
    ExtraOptions.Coverage = CoverageSpinBox->value() / 100;
    ExtraOptions.Confidence = ConfidenceSpinBox->value() / 100;
    if (ToleranceBoundsCheckBox->isChecked())
        ZoomClick();
}

// Of the window's controls only the interval goes into the report settings; layers, zoom and view
// are not passed on. As in ExportForGis, `error` is set only on failure.
bool TForm2::SaveReport(const QString &path, QString &error) {
    ReportSettings settings;
    settings.Interval = Scroll_Interval->value();
    std::string message;
    bool written = false;
    {
        const WaitCursor wait;
        written = outputs_.SaveReport(QFile::encodeName(path).toStdString(), settings, message);
    }
    if (!written)
        error = QString::fromStdString(message);
    return written;
}

// The dialog completes a bare name with "pdf". Success is announced through FileWritten with the
// path, and a failure is shown in a message box.
void TForm2::ChooseSaveReport() {
    if (RunInProgress())
        return;
    QFileDialog dialog(this, QStringLiteral("Save report..."));
    dialog.setObjectName(QStringLiteral("SaveReportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PDF document (*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(SaveFolder());
    dialog.selectFile(QStringLiteral("report.pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    const QString path = dialog.selectedFiles().constFirst();
    if (!SaveReport(path, error))
        QMessageBox::warning(this, windowTitle(), error);
    else
        emit FileWritten(QStringLiteral("Report written: ") + path, {path});
}

} // namespace navorel
