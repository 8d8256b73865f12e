#include "report/ReportOutput.h"

#include "report/StudyReport.h"

#include <QGuiApplication>

#include <algorithm>
#include <cctype>

namespace navorel {

namespace {

// Text drawing needs an application object; a program without one (the batch runner)
// gets one here, on the platform that needs no display.
void EnsureApplication() {
    if (QGuiApplication::instance() != nullptr)
        return;
    static int argc = 3;
    static char name[] = "navorel";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char *argv[] = {name, option, platform, nullptr};
    // It lives until the program ends: tearing it down among the static destructors
    // would outlive parts of the toolkit it needs.
    static QGuiApplication *const application = new QGuiApplication(argc, argv);
    (void)application;
}

} // namespace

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
    EnsureApplication();
    return WriteStudyReport(path, ReportSettings{}, error);
}

} // namespace navorel
