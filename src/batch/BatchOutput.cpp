/*
 * Fills the table of output functions once, as a constant, and hands out its address through one
 * unmangled C name.
 */
#include "batch/BatchOutput.h"

#include "batch/PlotOutput.h"
#include "gis/Clearances.h"
#include "gis/CompletedRun.h"
#include "gis/GisExport.h"
#include "report/ReportOutput.h"

namespace navorel {

namespace {

// A zone that cannot be resolved stops the export before ExportGis is called.
bool ExportRunGis(const std::string &path, const UtmZone &given, UtmZone &zone,
                  std::string &error) {
    return ResolveRunZone(given, zone, error) && ExportGis(path, zone, error);
}

constexpr BatchOutputFunctions Functions{BatchOutputVersion, CanRenderPlot,   RenderPlot,
                                         CanWriteReport,     WriteReportFile, ExportRunGis,
                                         RunClearances};

} // namespace

} // namespace navorel

extern "C" const navorel::BatchOutputFunctions *navorel_batch_output() {
    return &navorel::Functions;
}
