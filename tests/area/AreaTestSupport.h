#pragma once
// Helpers of the area tests: a Results folder in a fresh temporary directory made the
// run's BaseDir, file reading, axis set-up and a window host that records what it shows.

#include "state/RunHost.h"
#include "state/Variables_graph.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace navorel::areatest {

class ResultsFolder {
  public:
    ResultsFolder() {
        char pattern[] = "/tmp/navorel-area-XXXXXX";
        path_ = mkdtemp(pattern);
        std::filesystem::create_directory(path_ + "/Results");
        State.BaseDir = path_;
    }
    ~ResultsFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ResultsFolder(const ResultsFolder &) = delete;
    ResultsFolder &operator=(const ResultsFolder &) = delete;

    const std::string &Path() const { return path_; }

    // Writes a file below the folder (not below Results) and returns its path.
    std::string Write(const std::string &name, const std::string &content) const {
        const std::string path = path_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

  private:
    std::string path_;
};

inline bool ResultExists(const std::string &name) {
    return std::filesystem::exists(ResultsDir() + name);
}

inline std::string ReadResult(const std::string &name) {
    std::ifstream in(ResultsDir() + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a text whose lines end with CR LF, without their ends.
inline std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

inline void SetAxis(std::uint8_t k, double x1, double y1, double x2, double y2, double d,
                    double bearingRad = 0) {
    TAxisTable &a = State.AxisTable;
    a.StartX[k] = x1;
    a.StartY[k] = y1;
    a.StopX[k] = x2;
    a.StopY[k] = y2;
    a.Discretization[k] = d;
    a.Bearing[k] = bearingRad;
}

inline void SetHull(const std::vector<TPoint> &points) {
    State.HullCount = static_cast<std::uint16_t>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        State.HullContour[i + 1] = {points[i].x, points[i].y, 0, 0};
}

// Records the passage line and the status line as the main window would show them.
class RecordingHost : public RunHost {
  public:
    std::vector<std::string> Passages;
    std::vector<std::string> Statuses;
    int PassageRepaints = 0, StatusRepaints = 0;

    void ShowStatus(const std::string &text) override { Statuses.push_back(text); }
    void RepaintStatus() override { ++StatusRepaints; }
    void RefreshMainWindow() override {}
    void ShowPassage(const std::string &text) override { Passages.push_back(text); }
    void RepaintPassage() override { ++PassageRepaints; }
    void ApplyOptions() override {}
    std::string NorthOrientationText() override { return "0"; }
    FileChoice ChooseShipFile(const std::string &) override { return {}; }
    FileChoice ChooseTrialFiles(const std::string &) override { return {}; }
    void ShowHullCount(int) override {}
    void AddTrialName(const std::string &) override {}
    void ShowAxis(double, double, double, double, double) override {}
    void ShowPlotter() override {}
};

} // namespace navorel::areatest
