#include "report/ReportOutput.h"

namespace navorel {

// A build without the Qt libraries: no report.
bool CanWriteReport(const std::string &, std::string &error) {
    error = "--report needs the Qt libraries, which this build of navorel-batch does not include";
    return false;
}

bool WriteReportFile(const std::string &path, std::string &error) {
    return CanWriteReport(path, error);
}

} // namespace navorel
