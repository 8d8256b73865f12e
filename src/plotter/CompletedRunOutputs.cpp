/*
 * Computes results of the completed run on request and keeps two of them, the swept areas and the
 * tolerance bounds, each with a flag that says whether it is current. RunStarts clears both flags,
 * and neither result is computed again until the run has ended and is recorded as completed. The
 * GIS export takes the kept swept areas, so showing them and exporting them share one computation.
 * The methods that can fail return false or null and put the reason into error.
 */
#include "plotter/CompletedRunOutputs.h"

#include "gis/Clearances.h"
#include "gis/CompletedRun.h"
#include "gis/GisExport.h"
#include "gis/UtmZone.h"
#include "publish/ResultsManifest.h"
#include "state/ExtraOptions.h"
#include "state/RunRecords.h"

#include <algorithm>

namespace navorel {

void CompletedRunOutputs::RunStarts() {
    running_ = true;
    // Pointers handed out earlier refer to this member, so whoever still holds one sees empty
    // areas from here on.
    swept_ = SweptAreas{};
    sweptComputed_ = false;
    toleranceComputed_ = false;
}

bool CompletedRunOutputs::Available() const { return !running_ && CompletedRun().Completed; }

const SweptAreas *CompletedRunOutputs::ComputedSweptAreas(std::string &error) {
    // The flag is set only after a successful computation and cleared when a run starts, so no
    // further test is needed here.
    if (sweptComputed_)
        return &swept_;
    if (!Available()) {
        error = "The swept areas are there once a run has completed.";
        return nullptr;
    }
    std::string message;
    if (!ComputeSweptAreas(swept_, message)) {
        // A partial result is dropped and the flag stays false, so the next request computes
        // again.
        swept_ = SweptAreas{};
        error = "The swept areas could not be computed: " + message;
        return nullptr;
    }
    sweptComputed_ = true;
    return &swept_;
}

const ToleranceLines *CompletedRunOutputs::ToleranceBounds() {
    if (!Available())
        return nullptr;
    // A change of either option recomputes into the same object, so a pointer returned earlier
    // shows the new bounds too.
    if (!toleranceComputed_ || tolerance_.Coverage != ExtraOptions.Coverage ||
        tolerance_.Confidence != ExtraOptions.Confidence) {
        ComputeToleranceLines(tolerance_);
        toleranceComputed_ = true;
    }
    return &tolerance_;
}

int CompletedRunOutputs::ClearancePassages() const {
    if (!Available() || !CompletedRun().Clearances)
        return 0;
    // The highest passage number serves as the count: rows numbered 1, 1 and 2 give 2, and no rows
    // give 0.
    int passages = 0;
    for (const Clearance &c : LastClearances().Rows)
        passages = std::max(passages, c.Passage);
    return passages;
}

std::vector<ClosestApproachLine> CompletedRunOutputs::ClosestApproaches(int passage) const {
    std::vector<const Clearance *> rows;
    if (passage >= 1 && passage <= ClearancePassages())
        for (const Clearance &c : LastClearances().Rows)
            if (c.Passage == passage)
                rows.push_back(&c);
    std::stable_sort(rows.begin(), rows.end(), [](const Clearance *a, const Clearance *b) {
        return a->Distance < b->Distance;
    });
    // Without the minimum, a short list would grow by null pointers, which the loop below would
    // dereference.
    rows.resize(std::min(rows.size(), ClosestApproachesDrawn));
    std::vector<ClosestApproachLine> lines;
    for (const Clearance *c : rows)
        lines.push_back({c->FeaturePoint, c->HullPoint, c->Distance});
    return lines;
}

bool CompletedRunOutputs::TrialZoneText(std::string &zoneText, std::string &error) const {
    zoneText.clear();
    if (CompletedRun().ConvertedPositions == 0)
        return true;
    UtmZone zone;
    std::string message;
    if (!ResolveRunZone({}, zone, message)) {
        error = "The study cannot be exported: " + message;
        return false;
    }
    zoneText = UtmZoneText(zone);
    return true;
}

bool CompletedRunOutputs::ExportForGis(const std::string &path, const std::string &zoneText,
                                       std::string &error) {
    if (running_) {
        error = "The study can be exported when the run has finished.";
        return false;
    }
    UtmZone given;
    if (!zoneText.empty() && !ParseUtmZone(zoneText, given)) {
        error = "'" + zoneText + "' is not a UTM zone such as 33N or 33S.";
        return false;
    }
    UtmZone zone;
    std::string message;
    // With blank text, given is still the default value, the same that TrialZoneText passes.
    if (!ResolveRunZone(given, zone, message)) {
        error = "The study cannot be exported: " + message;
        return false;
    }
    if (const std::string clash = OutputOverStudyFile(path); !clash.empty()) {
        error = "The study could not be exported: " + clash;
        return false;
    }
    // This also refuses when no run has completed, and its message is already in error. It comes
    // after the zone and path checks, so a bad entry is reported before the areas are computed.
    const SweptAreas *areas = ComputedSweptAreas(error);
    if (areas == nullptr)
        return false;
    if (!ExportGis(path, zone, *areas, message)) {
        error = "The study could not be exported: " + message;
        return false;
    }
    return true;
}

bool CompletedRunOutputs::SaveReport(const std::string &path, const ReportSettings &settings,
                                     std::string &error) {
    if (!Available()) {
        error = "The report can be saved once a run has completed.";
        return false;
    }
    // The manifest is written beside the report, so both names are checked before either file is
    // touched.
    for (const std::string &file : {path, ManifestPathFor(path)})
        if (const std::string clash = OutputOverStudyFile(file); !clash.empty()) {
            error = "The report could not be saved: " + clash;
            return false;
        }
    std::string message;
    if (!WriteStudyReport(path, settings, message)) {
        error = "The report could not be saved: " + message;
        return false;
    }
    return true;
}

} // namespace navorel
