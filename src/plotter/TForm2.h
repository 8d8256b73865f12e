#pragma once
// The plotter window: the plot of the run state with its zoom levels, panning and the
// interval of the drawn time steps.
//
// Every event of the window ends in ZoomClick, which draws the whole plot afresh from the
// run state into the window's picture and sets the edge labels; the window shows that
// picture. Where the hull contours and boundary rows are many, those two layers come from
// images drawn on a thread of their own (PlotLayerCache): the picture then shows the
// newest images of them, moved to the view, until those of the view are done, so that
// panning and zooming never wait. While a run is
// in progress the window neither reads nor draws the run state: it keeps its last picture and its
// controls take no input until the run hands the state over by showing the plotter.
//
// Beyond the buttons, the mouse navigates too: the wheel steps the zoom level about the
// pointer, dragging moves the view centre, and a label shows the grid coordinates under the
// pointer (and its latitude and longitude where the zone is known). The keys + and -
// step the zoom, the arrows pan as the buttons do, Home fits the study.
//
// The "Swept area" check box lays the area the hull covered (per passage and in all) over
// the plot; "Tolerance bounds:" draws the tolerance bounds of the chosen coverage and
// confidence as a further pair of boundary lines; the context menu saves the picture or
// the report, or exports the study for a GIS. "Compare with results..." lays the outermost
// boundaries of other result folders over the plot, each in its colour and listed in a
// small legend, until removed. After a run that computed the clearances, "Closest
// approach:" draws the chosen passage's closest approaches to the chart features.

#include "gis/GridGeographic.h"
#include "plot/PlotDrawing.h"
#include "plot/PlotLayerCache.h"
#include "plot/PlotView.h"
#include "plotter/CompletedRunOutputs.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollBar;
class QSpinBox;

namespace navorel {

class RadioGroup;
class UpDownPair;

class TForm2 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm2(QWidget *parent = nullptr);

    // The redraw: the whole plot with the current zoom, interval and view centre.
    void ZoomClick();
    void Scroll_IntervalChange();
    void UpDownClick();
    void LeftRightClick();

    // Repaints, shows the window and brings it to the front; the run's last step.
    void ShowPlotter();

    void SetRunInProgress(bool running);

    // The folder the save dialogs start in: the result folder of the last run, or the
    // current directory before any.
    static QString SaveFolder();

  signals:
    // A picture, report or GIS file written from the plotter: what for the status line,
    // and the files' full paths.
    void FileWritten(const QString &what, const QStringList &paths);

  public:
    bool RunInProgress() const { return outputs_.RunInProgress(); }

    // The zoom level of the selected Zoom item, 1..10.
    int ZoomLevel() const;
    // The picture of the last redraw and the view it was drawn with.
    const QImage &Picture() const { return picture_; }
    const PlotView &View() const { return view_; }

    // Writes the plot as shown (zoom, interval and view centre) into a .png, .svg or
    // .pdf file, or with figure the figure of the whole study (the swept areas and the
    // tolerance bounds as shown); false with a message when it cannot.
    bool SavePicture(const QString &path, QString &error, bool figure = false);

    // "Resizable window" (off at start): the window can be resized, and the plot follows
    // its size, keeping its centre and scale, so that enlarging shows more. Off again, it
    // returns to 904 x 602.
    void SetResizable(bool resizable);
    bool Resizable() const;
    // "Fit" (and the Home key): the largest zoom level that shows the whole study, about
    // its centre.
    void FitClick();

    // The "Swept area" check box: shows or hides the swept areas of the completed run,
    // computing them the first time they are shown after a run.
    void SweptAreaCheckBoxClick();
    // Writes the study of the completed run for a GIS into path (.gpkg or .geojson); the
    // zone text names the UTM zone of grid trials (geographic trials name it themselves).
    // False with a message when it cannot.
    bool ExportForGis(const QString &path, const QString &zoneText, QString &error);

    // "Tolerance bounds:": the check box shows or hides the bounds; the coverage and the
    // confidence (per cent) set the bounds drawn, reported and written at the next START.
    void ToleranceBoundsCheckBoxClick();
    void TolerancePercentChange();
    // Writes the report of the completed run (a PDF, the plot as shown) and its manifest
    // beside it; false with a message when it cannot.
    bool SaveReport(const QString &path, QString &error);

    // "Compare with results...": the outermost boundaries of the result folder (of
    // navorel-batch, a scenario of a study, an earlier run) over the plot, in the next
    // colour of the palette, named by the folder. Refused, with a message, before a run has
    // completed and for a folder whose axes or stations differ from the completed run's.
    // Kept over later runs while their axes match; read again after each.
    bool AddComparedResults(const QString &folder, QString &error);
    void RemoveComparedResults(std::size_t index);
    const std::vector<BoundaryOverlay> &ComparedResults() const { return overlays_; }

    // "Closest approach:", shown after a run that computed the clearances: the check box
    // draws the nearest closest approaches of the passage chosen in "Passage:".
    void ClosestApproachChange();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    // The settings of the plot as the window shows it.
    PlotSettings ShownSettings();
    void Render();
    // Selects a zoom level and redraws.
    void SetZoomLevel(int zoom);
    // Puts the labels and the pan buttons at their places for the client size.
    void PlaceControls();
    void ShowPointer(const QPointF &position);
    void ChooseSavePicture();
    void ChooseExportForGis();
    const SweptAreas *SweptAreasShown() const;
    void ShowSweptAreasOfNewRun();
    void ChooseSaveReport();
    // The tolerance bounds of the completed run when shown.
    const ToleranceLines *ToleranceShown();
    void ChooseComparedResults();
    void UpdateRemoveMenu();
    // The sets of results compared, when there are any.
    const std::vector<BoundaryOverlay> *OverlaysShown() const;
    // After a run: shows "Closest approach:" when the run computed the clearances, with
    // its passages to choose from.
    void ClosestApproachesOfNewRun();
    // The closest approaches of the chosen passage when shown.
    const std::vector<ClosestApproachLine> *ApproachesShown() const;

    RadioGroup *Zoom;
    QGroupBox *Interval;
    QScrollBar *Scroll_Interval;
    QLabel *Interval_value; // the interval chosen, beside the group's title
    UpDownPair *UpDown;
    UpDownPair *LeftRight;
    QLabel *Grid_label;
    QLabel *UTM_edge_x;
    QLabel *UTM_edge_y;
    QLabel *PointerLabel;
    QCheckBox *SweptAreaCheckBox;
    QAction *savePicture_;
    QAction *exportForGis_;
    QGroupBox *ToleranceGroupBox;
    QCheckBox *ToleranceBoundsCheckBox;
    QDoubleSpinBox *CoverageSpinBox;
    QDoubleSpinBox *ConfidenceSpinBox;
    QAction *saveReport_;
    QAction *resizable_;
    QAction *fit_;
    QAction *compareWith_;
    QAction *removeCompared_;
    QMenu *removeMenu_;
    QGroupBox *ApproachGroupBox;
    QCheckBox *ApproachCheckBox;
    QSpinBox *ApproachPassageSpinBox;
    std::vector<ClosestApproachLine> approaches_;

    QImage picture_;
    PlotView view_;
    bool dragging_ = false;
    QPointF dragFrom_;
    int wheelDelta_ = 0;
    // The swept areas, tolerance bounds, GIS file and report of the completed run.
    CompletedRunOutputs outputs_;
    QString lastGisPath_, lastGisZone_;
    // The contours and boundaries of a large study, drawn off the window thread.
    PlotLayerCache layers_;
    // The grid of the completed run when its zone is known, for the pointer's latitude and
    // longitude.
    std::unique_ptr<GridGeographic> geographic_;
    std::vector<BoundaryOverlay> overlays_;
    std::vector<QString> overlayFolders_; // the folder of each overlay
    // After a run: the overlays that still match its axes, read again.
    void RecheckComparedResults();
    QString lastComparedFolder_;
};

} // namespace navorel
