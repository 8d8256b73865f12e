/*
 * Formats the fairway, the hull contour and the simulated passages as the text files of the study
 * and gathers their figures along the way. WriteStudy builds each file's text in memory and hands
 * it to a single StudyWriter, which keeps the first failure and skips later writes, so success is
 * decided once at the end. Numbers with decimals go through Fixed. The random draws start from
 * fixed seeds, so their order shapes the output.
 */
#include "StudyFiles.h"

#include "Fairway.h"
#include "ShipHull.h"
#include "ShipMotion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace navorel::study {

namespace {

// Fixed-point text of a value, independent of the locale; a value that rounds to zero
// is written without a sign.
std::string Fixed(double value, int decimals) {
    char text[64];
    // to_chars adds no terminating null, so the string ends at result.ptr. The buffer limits the
    // value: beside a sign, the point and 3 decimals, 59 digits fit before the point.
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string s(text, result.ptr);
    // With 3 decimals, -0.0004 becomes "-0.000" and loses its sign; "-0.001" holds another digit
    // and keeps it.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

std::string Metres(double value) { return Fixed(value, 3); }

// Headings in [0, 360): one that rounds up to 360 is written as 0.
std::string Degrees(double value) {
    // The rounded text is compared, not the value: 359.996 gives "360.00" and so "0.00", while
    // 359.994 stays "359.99".
    std::string s = Fixed(value, 2);
    return s == "360.00" ? "0.00" : s;
}

// Once an error is stored, Write does nothing, so callers can issue all their writes and ask for
// Message afterwards; it is empty as long as each write succeeded.
class StudyWriter {
  public:
    explicit StudyWriter(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Writes text to a file of the study, relative to its folder; lines end with LF.
    void Write(const std::string &relativePath, const std::string &text) {
        if (!message_.empty())
            return;
        const std::filesystem::path path = folder_ / relativePath;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        // Binary mode keeps '\n' a single byte on Windows too.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffered text before the check, so a full disk shows in the stream
        // state instead of going unnoticed in the destructor.
        out.close();
        if (error || !out)
            message_ = "cannot write " + path.string();
    }

    const std::string &Message() const { return message_; }

  private:
    std::filesystem::path folder_;
    std::string message_;
};

std::string ConfigurationText(const Fairway &area) {
    std::ostringstream text;
    text << "Navorel example study: outbound passages of a 200 m container ship through a\n"
         << "dredged fairway with two bends to starboard, UTM zone 33 grid metres\n"
         << "Written by navorel-study-generator; see README.md\n"
         << "Plot window: XMin XMax YMin\n";
    text << Metres(area.xMin) << ' ' << Metres(area.xMax) << ' ' << Metres(area.yMin) << '\n';
    text << "\n"
         << "Measurement axes along the fairway's three straight legs\n"
         << "Number of axes\n";
    // to_string keeps the count free of the digit grouping that a global locale could add to a
    // streamed integer.
    text << std::to_string(area.axes.size()) << '\n';
    text << "Start X  Stop X  Start Y  Stop Y  Discretization\n";
    for (const MeasurementAxis &axis : area.axes)
        text << Metres(axis.start.x) << ' ' << Metres(axis.stop.x) << ' ' << Metres(axis.start.y)
             << ' ' << Metres(axis.stop.y) << ' ' << Metres(axis.discretizationM) << '\n';
    // The coastline origin stands here as text, while FeatureText subtracts CoastOrigin; the two
    // must change together.
    text << "\n"
         << "Chart features: file, number of points, type\n"
         << "Types: 1 coastline (relative to 408568.434 6098705.486), 2 fairway edge,\n"
         << "3 buoys, 4 beacons, 5 moles and the shoal\n"
         << "Number of features\n";
    text << std::to_string(area.features.size()) << '\n';
    for (const ChartFeature &feature : area.features)
        text << feature.fileName << ' ' << std::to_string(feature.points.size()) << ' '
             << std::to_string(feature.typeCode) << '\n';
    return text.str();
}

std::string FeatureText(const ChartFeature &feature) {
    std::ostringstream text;
    for (Point p : feature.points) {
        const Point stored = feature.typeCode == 1 ? p - CoastOrigin : p;
        text << Metres(stored.x) << ' ' << Metres(stored.y) << '\n';
    }
    return text.str();
}

// No point count is written, so the END line marks where the contour stops. Its closing point,
// equal to the first, is written too.
std::string ShipText(const std::vector<Point> &contour) {
    std::ostringstream text;
    text << "Container ship 200 m x 30 m, waterline contour; reference point: starboard "
            "antenna, 60 m aft of midship and 10 m to starboard of the centre line\n"
         << "x[m] ahead  y[m] to port\n";
    for (Point p : contour)
        text << Metres(p.x) << ' ' << Metres(p.y) << '\n';
    text << "END\n";
    return text.str();
}

std::string TrialNumber(int trial) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", trial);
    return text;
}

} // namespace

bool WriteStudy(const std::filesystem::path &folder, StudyFigures &figures, std::string &message) {
    const Fairway area = MakeFairway();
    const std::vector<Point> contour = WaterlineContour();
    StudyWriter writer(folder);

    writer.Write("viewer_Rirar10.cfg", ConfigurationText(area));
    figures = {};
    for (const MeasurementAxis &axis : area.axes) {
        const double lengthM = Length(axis.stop - axis.start);
        // Only whole intervals count: 1050 m at 100 m gives 10 stations.
        figures.axes.push_back({lengthM, axis.discretizationM,
                                static_cast<int>(std::floor(lengthM / axis.discretizationM))});
    }
    for (const ChartFeature &feature : area.features) {
        writer.Write(feature.fileName, FeatureText(feature));
        ++figures.features;
        figures.featurePoints += static_cast<int>(feature.points.size());
        if (feature.typeCode == 2)
            figures.edgePoints += static_cast<int>(feature.points.size());
    }
    writer.Write("ship_200x30.txt", ShipText(contour));
    figures.hullPoints = static_cast<int>(contour.size());
    figures.densePoints = DenseContourCount(contour);

    // Every passage is recorded twice: "Trials/Run01.txt" holds time, compass heading,
    // easting and northing of the reference point; "Trials2pos/RunS01.txt" and
    // "Trials2pos/RunP01.txt" hold time, easting and northing of the starboard and the
    // port antenna.
    Random conditionsRandom(StudySeed);
    for (int trial = 1; trial <= TrialCount; ++trial) {
        // The trials share this generator in turn, so raising TrialCount leaves the conditions of
        // earlier trials unchanged, but an extra draw in DrawConditions shifts those of later
        // ones.
        const TrialConditions conditions = DrawConditions(conditionsRandom);
        // A generator per trial keeps the number of steps in one passage from affecting the noise
        // of the next. Trial 1 is seeded with 20240611 + 1000003 = 21240614.
        Random motionRandom(StudySeed + 1000003ULL * static_cast<unsigned long long>(trial));
        const std::vector<TrackSample> track =
            SimulatePassage(area.centreLine, area.passageStartM, area.passageEndBeforeM, conditions,
                            RecordIntervalS, motionRandom);
        figures.records.push_back(static_cast<int>(track.size()));

        std::ostringstream compass;
        std::ostringstream starboard;
        std::ostringstream port;
        compass << "Time Heading Easting Northing\n";
        starboard << "Time Easting Northing\n";
        port << "Time Easting Northing\n";
        for (const TrackSample &s : track) {
            const std::string time = Fixed(s.timeS, 1);
            compass << time << ' ' << Degrees(s.headingDeg) << ' ' << Metres(s.starboard.x) << ' '
                    << Metres(s.starboard.y) << '\n';
            starboard << time << ' ' << Metres(s.starboard.x) << ' ' << Metres(s.starboard.y)
                      << '\n';
            port << time << ' ' << Metres(s.port.x) << ' ' << Metres(s.port.y) << '\n';
        }
        const std::string number = TrialNumber(trial);
        writer.Write("Trials/Run" + number + ".txt", compass.str());
        writer.Write("Trials2pos/RunS" + number + ".txt", starboard.str());
        writer.Write("Trials2pos/RunP" + number + ".txt", port.str());
    }

    message = writer.Message();
    return message.empty();
}

} // namespace navorel::study
