#pragma once
// What the batch runner writes after a run besides Results: the plotter's picture, the
// study for a GIS and the report; and, within the run, the clearances to the chart
// features, which need the geometry library. In a build with the plotter these live in a module of
// their own (libnavorel-batch-output.so, with Qt, GEOS and GDAL), loaded only by a run
// that asks for one of them, so that every other run starts without those libraries. The
// module uses the run state of the program that loads it: the program exports its symbols
// and holds the whole core, and the module holds only the output code.

#include "gis/UtmZone.h"

#include <string>

namespace navorel {

// Changes whenever the table below or what its functions expect changes.
inline constexpr int BatchOutputVersion = 2;

struct BatchOutputFunctions {
    int Version; // BatchOutputVersion of the build that made the table
    // PlotOutput.h
    bool (*CanRenderPlot)(const std::string &path, std::string &error);
    bool (*RenderPlot)(const std::string &path, int zoom, int interval, std::string &error);
    // report/ReportOutput.h
    bool (*CanWriteReport)(const std::string &path, std::string &error);
    bool (*WriteReportFile)(const std::string &path, std::string &error);
    // Takes the record of the run that has just completed, finds its zone (the given one
    // or the one its geographic positions name) and writes the GIS file for it.
    bool (*ExportRunGis)(const std::string &path, const UtmZone &given, UtmZone &zone,
                         std::string &error);
    // gis/Clearances.h: the run's clearances, registered with the run before it starts.
    bool (*RunClearances)(std::string &error);
};

// The output functions: those the program holds, or those of the module, loaded from the
// program's own folder or else from its installed place beside it (../lib/navorel). No
// other place is searched. Returns nullptr, with a message naming the module file and the
// loader's reason in error, when the module is missing, cannot be loaded or is of another
// version.
const BatchOutputFunctions *LoadBatchOutput(std::string &error);

} // namespace navorel

// The module's entry point (the name that LoadBatchOutput looks up).
extern "C" const navorel::BatchOutputFunctions *navorel_batch_output();
