#pragma once
// Studies for repeated runs: passages along a straight fairway written in every layout of
// the trial files, with the configuration placed in the UTM grid of the same positions.
// A large study and a small one differ in every count of the run state, so that a small
// run after a large one leaves entries of the large one above each of its counts.

#include "StudyFolder.h"

#include "geo/UTMLaLo.h"
#include "io/ResultFiles.h"
#include "state/Variables_graph.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace navorel::testing {

struct StudyShape {
    int axes;                 // consecutive legs of the fairway, each legMetres long
    double legMetres;         // length of one axis
    double discretization;    // metres between stations
    int trials;               // passages
    int records;              // records of each passage, 6 m apart
    double edgeMetres;        // how far the fairway edge (type 2) runs along the fairway
    int otherFeaturePoints;   // points of a chart feature that is only drawn
    std::vector<double> hull; // x, y pairs of the ship contour
};

inline StudyShape LargeStudy() {
    return {3, 500, 5, 5, 260, 1600, 25, {-40, -6, -20, -7, 0, -7,  20, -6,  35, -3,  42, 0,   35,
                                          3,   20, 6,   0,  7, -20, 7,  -40, 6,  -42, 0,  -40, -6}};
}

// Its fairway edge covers half of the first axis only, so the collision probability of the
// other stations has no edge of this run.
inline StudyShape SmallStudy() {
    return {2, 300, 4, 2, 70, 150, 4, {-12, -4, 14, -4, 18, 0, 14, 4, -12, 4, -12, -4}};
}

class StudyWriter {
  public:
    // The fairway starts at 54.3 N 10.1 E and runs 43 degrees east of north.
    static constexpr double Lat0 = 54.3, Lon0 = 10.1, HeadingDeg = 43;

    explicit StudyWriter(StudyFolder &folder) : folder_(folder) {}

    void Write(const StudyShape &shape) {
        WriteConfiguration(shape);
        std::string ship = "ship\r\nx y\r\n";
        for (std::size_t i = 0; i + 1 < shape.hull.size(); i += 2)
            ship += Number(shape.hull[i]) + " " + Number(shape.hull[i + 1]) + "\r\n";
        folder_.Write("ship.txt", ship + "end\r\n");
        for (int t = 1; t <= shape.trials; ++t)
            WriteTrial(shape, t);
    }

  private:
    struct Grid {
        double e, n;
    };

    static std::string Number(double v, int decimals = 3) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        return text;
    }

    // Local metres east (x) and north (y) of the fairway's start to latitude and longitude.
    static void LatLon(double x, double y, double &lat, double &lon) {
        constexpr double MetresPerDegree = 111320;
        lat = Lat0 + y / MetresPerDegree;
        lon = Lon0 + x / (MetresPerDegree * std::cos(Lat0 * M_PI / 180));
    }
    static Grid ToGrid(double lat, double lon) {
        Extended n = 0, e = 0;
        std::uint8_t zone = 0;
        char letter = 0;
        LatLonToUTM(WGS84, lat, lon, n, e, zone, letter);
        return {static_cast<double>(e), static_cast<double>(n)};
    }
    // A point along (metres from the start) and across (metres to the left) the fairway.
    static void Local(double along, double across, double &x, double &y) {
        const double h = HeadingDeg * M_PI / 180;
        x = along * std::sin(h) - across * std::cos(h);
        y = along * std::cos(h) + across * std::sin(h);
    }
    static Grid GridAt(double along, double across) {
        double x, y, lat, lon;
        Local(along, across, x, y);
        LatLon(x, y, lat, lon);
        return ToGrid(lat, lon);
    }

    void WriteConfiguration(const StudyShape &shape) {
        const Grid start = GridAt(0, 0);
        std::string cfg = "Repeated runs study\r\n\r\n\r\n\r\n";
        cfg += Number(start.e - 800) + " " + Number(start.e + 2000) + " " + Number(start.n - 800) +
               "\r\n\r\n\r\n\r\n";
        cfg += std::to_string(shape.axes) + "\r\n\r\n";
        for (int a = 0; a < shape.axes; ++a) {
            const Grid from = GridAt(50 + a * shape.legMetres, 0);
            const Grid to = GridAt(50 + (a + 1) * shape.legMetres, 0);
            cfg += Number(from.e) + " " + Number(to.e) + " " + Number(from.n) + " " + Number(to.n) +
                   " " + Number(shape.discretization) + "\r\n";
        }
        cfg += "\r\n\r\n\r\n\r\n\r\n2\r\n";
        std::string edge, other;
        const int edgePoints = 2 + static_cast<int>(shape.edgeMetres / 200);
        for (int i = 0; i < edgePoints; ++i) {
            const Grid p = GridAt(shape.edgeMetres * i / (edgePoints - 1), 60 + 3 * (i % 2));
            edge += Number(p.e) + " " + Number(p.n) + "\r\n";
        }
        for (int i = 0; i < shape.otherFeaturePoints; ++i) {
            const Grid p = GridAt(80.0 * i, -90);
            other += Number(p.e) + " " + Number(p.n) + "\r\n";
        }
        cfg += "chart/edge.txt " + std::to_string(edgePoints) + " 2\r\n";
        cfg += "chart/buoys.txt " + std::to_string(shape.otherFeaturePoints) + " 3\r\n";
        folder_.Write("viewer_Rirar10.cfg", cfg);
        folder_.Write("chart/edge.txt", edge);
        folder_.Write("chart/buoys.txt", other);
    }

    // Passage t runs along the fairway offset to the side by a few metres and weaving, in
    // four layouts: compass with UTM, compass with decimal degrees, and two antennas (the
    // port one 20 m to port of the starboard one) in UTM and in degrees and minutes.
    void WriteTrial(const StudyShape &shape, int t) {
        std::string utm = "Time Heading Easting Northing\r\n", ll = utm;
        std::string sUtm = "Time Easting Northing\r\n", pUtm = sUtm;
        std::string sLl = "Time LatDeg LatMin LonDeg LonMin\r\n", pLl = sLl;
        for (int r = 0; r < shape.records; ++r) {
            const double along = 6.0 * r;
            const double across = 4.0 * (t - 1) - 6 + 5 * std::sin(r / (9.0 + t));
            const double heading = HeadingDeg + 3 * std::cos(r / (9.0 + t));
            double x, y, lat, lon, px, py, plat, plon;
            Local(along, across, x, y);
            LatLon(x, y, lat, lon);
            Local(along, across + 20, px, py);
            LatLon(px, py, plat, plon);
            const Grid g = ToGrid(lat, lon), pg = ToGrid(plat, plon);
            const std::string time = Number(2.0 * r, 1);
            utm += time + " " + Number(heading, 2) + " " + Number(g.e) + " " + Number(g.n) + "\r\n";
            ll += time + " " + Number(heading, 2) + " " + Number(lat, 7) + " " + Number(lon, 7) +
                  "\r\n";
            sUtm += time + " " + Number(g.e) + " " + Number(g.n) + "\r\n";
            pUtm += time + " " + Number(pg.e) + " " + Number(pg.n) + "\r\n";
            sLl += time + " " + DegreesMinutes(lat) + " " + DegreesMinutes(lon) + "\r\n";
            pLl += time + " " + DegreesMinutes(plat) + " " + DegreesMinutes(plon) + "\r\n";
        }
        const std::string n = std::to_string(t);
        // Without its first upper-case S a starboard name is the compass trial's: the track
        // files are named alike in every layout.
        folder_.Write("Trials/run" + n + ".txt", ll);
        folder_.Write("TrialsUtm/run" + n + ".txt", utm);
        folder_.Write("Trials2pos/runS" + n + ".txt", sLl);
        folder_.Write("Trials2pos/runP" + n + ".txt", pLl);
        folder_.Write("Trials2posUtm/runS" + n + ".txt", sUtm);
        folder_.Write("Trials2posUtm/runP" + n + ".txt", pUtm);
    }

    static std::string DegreesMinutes(double degrees) {
        const double whole = std::floor(degrees);
        return Number(whole, 0) + " " + Number((degrees - whole) * 60, 5);
    }

    StudyFolder &folder_;
};

// Trial t (from 1) of a layout, relative to the study folder: with two positions the
// starboard file, its port file beside it.
inline std::string TrialPath(bool twoPositions, bool latLon, int t) {
    const std::string n = std::to_string(t);
    if (twoPositions)
        return (latLon ? "Trials2pos/runS" : "Trials2posUtm/runS") + n + ".txt";
    return (latLon ? "Trials/run" : "TrialsUtm/run") + n + ".txt";
}

// The four options of the main window's groups and, beyond them, the station statistics
// file with grid headings (a further bit of the combination).
struct Options {
    bool extra, twoPositions, latLon, collision, statistics = false;

    static Options FromBits(int bits) {
        return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0,
                (bits & 16) != 0};
    }
    Options Flipped() const { return {!extra, !twoPositions, !latLon, !collision, !statistics}; }
};

inline std::string BatchArguments(const StudyShape &shape, const Options &o,
                                  const std::string &north) {
    std::string arguments = "--quiet --ship ship.txt";
    arguments += o.extra ? " --extra-files yes" : " --extra-files no";
    arguments += o.twoPositions ? " --heading positions" : " --heading compass";
    arguments += o.latLon ? " --coordinates latlon" : " --coordinates utm";
    arguments += o.collision ? " --collision yes" : " --collision no";
    // Grid headings apply to geographic trials only; the batch runner refuses them with UTM.
    if (o.statistics)
        arguments += o.latLon ? " --station-stats --grid-headings" : " --station-stats";
    arguments += " --north-orientation " + north;
    for (int t = 1; t <= shape.trials; ++t)
        arguments += " " + TrialPath(o.twoPositions, o.latLon, t);
    return arguments;
}

inline std::string Name(const Options &o) {
    return std::string(o.extra ? "Extra" : "NoExtra") +
           (o.twoPositions ? "TwoPositions" : "Compass") + (o.latLon ? "LatLon" : "Utm") +
           (o.collision ? "Collision" : "NoCollision") + (o.statistics ? "StationStatistics" : "");
}

// The names of the files that differ between two Results, or that only one holds.
inline std::string DifferingFiles(const std::map<std::string, std::string> &actual,
                                  const std::map<std::string, std::string> &expected) {
    std::string names;
    for (const auto &[name, content] : expected) {
        const auto it = actual.find(name);
        if (it == actual.end())
            names += " missing:" + name;
        else if (it->second != content)
            names += " differs:" + name;
    }
    for (const auto &[name, content] : actual)
        if (expected.count(name) == 0)
            names += " extra:" + name;
    return names;
}

// Puts the trials of a layout into the folder Trials, where the trial dialog opens.
inline void UseAsTrials(StudyFolder &folder, bool twoPositions, bool latLon) {
    namespace fs = std::filesystem;
    const std::string layout = FolderPart(TrialPath(twoPositions, latLon, 1));
    if (layout == "Trials")
        return;
    fs::remove_all(folder / "Trials");
    fs::copy(folder / layout, folder / "Trials", fs::copy_options::recursive);
}

} // namespace navorel::testing
