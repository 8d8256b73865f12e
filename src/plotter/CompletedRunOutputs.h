#pragma once
// What the plotter offers of the completed run besides its picture: the swept areas and the
// tolerance bounds it lays over the plot, the study written for a GIS and the report. Each
// is computed from the run state when first asked for and kept until the next run starts.
// While a run is in progress the run state is being renewed, so nothing is read from it.
//
// No widgets here: the plotter window calls it and shows what it returns, and the messages
// it returns are those the window shows.

#include "gis/SweptArea.h"
#include "plot/ClearanceDrawing.h"
#include "report/StudyReport.h"
#include "stats/ToleranceLines.h"

#include <string>
#include <vector>

namespace navorel {

class CompletedRunOutputs {
  public:
    // A run begins: what was kept of the last one is dropped. (The run itself forgets the
    // record of the last completed run as it starts and takes its own as it completes.)
    void RunStarts();
    // The run has ended, completed or not.
    void RunEnds() { running_ = false; }

    bool RunInProgress() const { return running_; }
    // Whether a completed run is there to draw, export or report from.
    bool Available() const;

    // The swept areas, computed the first time they are asked for after a run; null with a
    // message when they cannot be.
    const SweptAreas *ComputedSweptAreas(std::string &error);
    // The swept areas when they have been computed for this run, else null.
    const SweptAreas *KeptSweptAreas() const { return sweptComputed_ ? &swept_ : nullptr; }

    // The tolerance bounds at the coverage and confidence of ExtraOptions, computed anew
    // when those have changed; null while no completed run is there.
    const ToleranceLines *ToleranceBounds();

    // The passages whose closest approaches to the chart features the completed run
    // computed: its passage count when it computed the clearances, else 0.
    int ClearancePassages() const;
    // The closest approaches of a passage (1-based) to the chart features, the nearest
    // ClosestApproachesDrawn of them, nearest first (features in file order among equals);
    // empty without clearances or for a passage the run did not have.
    std::vector<ClosestApproachLine> ClosestApproaches(int passage) const;

    // The UTM zone that the trials name, as text ("33N"): empty for grid trials, which name
    // none. False with a message when their geographic positions lie in no single zone.
    bool TrialZoneText(std::string &zoneText, std::string &error) const;

    // Writes the study for a GIS into path (.gpkg or .geojson). zoneText (blank: none given)
    // names the zone of grid trials; geographic trials name it themselves, and a zone given
    // must agree. False with a message when it cannot.
    bool ExportForGis(const std::string &path, const std::string &zoneText, std::string &error);

    // Writes the report (a PDF) and its manifest beside it; false with a message when it
    // cannot.
    bool SaveReport(const std::string &path, const ReportSettings &settings, std::string &error);

  private:
    bool running_ = false;
    SweptAreas swept_;
    bool sweptComputed_ = false;
    ToleranceLines tolerance_;
    bool toleranceComputed_ = false;
};

} // namespace navorel
