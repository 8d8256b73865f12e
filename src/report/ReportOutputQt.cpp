/*
 * Checks the report's name, then writes the report between application setup and the end of the
 * image threads.
 */
#include "report/ReportOutput.h"

#include "io/ResultFiles.h"
#include "plot/PlotFile.h"
#include "report/StudyReport.h"

namespace navorel {

bool CanWriteReport(const std::string &path, std::string &error) {
    // Four characters would be the bare extension.
    if (!EndsWithIgnoringCase(path, ".pdf") || path.size() == 4) {
        error = "--report takes a .pdf file name, not '" + path + "'";
        return false;
    }
    return true;
}

bool WriteReportFile(const std::string &path, std::string &error) {
    if (!CanWriteReport(path, error))
        return false;
    EnsureGuiApplication();
    const bool written = WriteStudyReport(path, ReportSettings{}, error);
    // Runs after a failed write too.
    EndImageThreads();
    return written;
}

} // namespace navorel
