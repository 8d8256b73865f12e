#include "report/ReportOutput.h"

#include "plotter/PlotFile.h"
#include "report/StudyReport.h"

#include <algorithm>
#include <cctype>

namespace navorel {

bool CanWriteReport(const std::string &path, std::string &error) {
    std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (tail != ".pdf" || path.size() == 4) {
        error = "--report takes a .pdf file name, not '" + path + "'";
        return false;
    }
    return true;
}

bool WriteReportFile(const std::string &path, std::string &error) {
    if (!CanWriteReport(path, error))
        return false;
    EnsureGuiApplication();
    return WriteStudyReport(path, ReportSettings{}, error);
}

} // namespace navorel
