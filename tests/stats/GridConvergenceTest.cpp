// The meridian convergence against GeographicLib and against the grid conversion's own
// zones, and headings turned to grid.

#include "geo/GridConvergence.h"
#include "area/GridHeadings.h"
#include "state/RunRecords.h"

#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "geo/UTMLaLo.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace navorel {
namespace {

// The WGS 84 ellipsoid of the grid conversion's table, scaled as UTM.
const GeographicLib::TransverseMercator &Reference() {
    static const GeographicLib::TransverseMercator tm(6378137, (6378137 - 6356752.3142) / 6378137,
                                                      0.9996);
    return tm;
}

double ReferenceConvergence(double lat, double lon, double lon0) {
    double x, y, gamma, k;
    Reference().Forward(lon0, lat, lon, x, y, gamma, k);
    return gamma;
}

TEST(MeridianConvergence, AtFiftyFourNorthThreeDegreesFromTheCentralMeridian) {
    const double gamma = static_cast<double>(MeridianConvergenceDeg(54, 6, 3));
    EXPECT_NEAR(gamma, 2.43, 0.005);
    EXPECT_NEAR(gamma, ReferenceConvergence(54, 6, 3), 1e-10);
    // West of the meridian the grid north turns the other way.
    EXPECT_NEAR(static_cast<double>(MeridianConvergenceDeg(54, 0, 3)), -gamma, 1e-12);
}

struct Place {
    const char *name;
    double lat, lon, lon0;
};

class ConvergenceOverTheZone : public ::testing::TestWithParam<Place> {};

TEST_P(ConvergenceOverTheZone, AgreesWithGeographicLib) {
    const Place &p = GetParam();
    EXPECT_NEAR(static_cast<double>(MeridianConvergenceDeg(p.lat, p.lon, p.lon0)),
                ReferenceConvergence(p.lat, p.lon, p.lon0), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ConvergenceOverTheZone,
    ::testing::Values(Place{"on_the_meridian", 54, 3, 3}, Place{"equator", 0, 5.5, 3},
                      Place{"baltic_east", 59.4, 23.9, 21}, Place{"north_sea_west", 51.9, 1.1, 3},
                      Place{"south_east", -33.9, 18.4, 15},
                      Place{"south_west", -45.5, -62.9, -63 + 0.0},
                      Place{"far_north", 78.2, 15.6, 15}, Place{"beyond_the_zone", 60, 10, 3},
                      Place{"across_the_antimeridian", 64, -178, 177}),
    [](const auto &info) { return std::string(info.param.name); });

// The grid's north at a point as the grid conversion itself draws it: the direction in
// which a small step north along the meridian moves the grid position.
double ConvergenceOfTheGridConversion(double lat, double lon) {
    const Extended step = 1e-4L;
    Extended n1, e1, n2, e2;
    std::uint8_t zone;
    char letter;
    LatLonToUTM(WGS84, lat - step, lon, n1, e1, zone, letter);
    LatLonToUTM(WGS84, lat + step, lon, n2, e2, zone, letter);
    // True north lies at azimuth -gamma in the grid.
    return -static_cast<double>(std::atan2(e2 - e1, n2 - n1)) * 180 / 3.14159265358979323846;
}

TEST(GridConvergence, UsesTheZoneOfTheGridConversion) {
    // Boundary meridians go with the zone away from Greenwich: 0 with -3, 6 with 9, -6
    // with -9, 12 with 15.
    for (const double lon : {0.0, 6.0, -6.0, 12.0, -12.0, 5.999, 0.001, 179.5, -179.5}) {
        SCOPED_TRACE(lon);
        EXPECT_NEAR(static_cast<double>(GridConvergenceDeg(54, lon)),
                    ConvergenceOfTheGridConversion(54, lon), 1e-6);
    }
    EXPECT_EQ(GridCentralMeridianDeg(0), -3);
    EXPECT_EQ(GridCentralMeridianDeg(6), 9);
    EXPECT_EQ(GridCentralMeridianDeg(-6), -9);
    EXPECT_EQ(GridCentralMeridianDeg(20), 21);
}

class GridHeadings : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = ExtraOptions;
        savedRun_ = State.RunOptions;
        ExtraOptions.GridHeadings = true;
        State.RunOptions.LatLonInput = true;
        State.RunOptions.HeadingFromCompass = true;
        ResetConvergenceRange();
    }
    void TearDown() override {
        ExtraOptions = saved_;
        State.RunOptions = savedRun_;
        ResetConvergenceRange();
    }
    static void Record(double latDeg, double latMin, double lonDeg, double lonMin,
                       Extended heading) {
        TCurrentTrack &t = State.CurrentTrack;
        t.StarboardLatDeg = latDeg;
        t.StarboardLatMin = latMin;
        t.StarboardLonDeg = lonDeg;
        t.StarboardLonMin = lonMin;
        t.Heading = heading;
    }
    ExtraOptionSettings saved_;
    TRunOptions savedRun_;
};

TEST_F(GridHeadings, TurnCompassHeadingsByTheConvergenceAtTheRecord) {
    const double gamma = ReferenceConvergence(54, 5.5, 3);
    Record(54, 0, 5.5, 0, 100);
    ApplyGridConvergence();
    EXPECT_NEAR(static_cast<double>(State.CurrentTrack.Heading), 100 - gamma, 1e-9);
    // A heading just east of true north turns past grid north into the last quadrant.
    Record(54, 0, 5.5, 0, 1);
    ApplyGridConvergence();
    EXPECT_NEAR(static_cast<double>(State.CurrentTrack.Heading), 361 - gamma, 1e-9);
    // West of the central meridian the grid heading is the larger one.
    Record(54, 0, 0.5, 0, 359.5);
    ApplyGridConvergence();
    EXPECT_NEAR(static_cast<double>(State.CurrentTrack.Heading),
                359.5 - ReferenceConvergence(54, 0.5, 3) - 360, 1e-9);

    EXPECT_EQ(ConvergenceRange.Records, 3);
    EXPECT_NEAR(static_cast<double>(ConvergenceRange.MinDeg), ReferenceConvergence(54, 0.5, 3),
                1e-9);
    EXPECT_NEAR(static_cast<double>(ConvergenceRange.MaxDeg), gamma, 1e-9);
    char expected[120];
    std::snprintf(expected, sizeof expected,
                  "Headings turned from true to grid north by %.3f to %.3f deg (3 records).",
                  ReferenceConvergence(54, 0.5, 3), gamma);
    EXPECT_EQ(ConvergenceRangeText(), expected);
}

TEST_F(GridHeadings, TakeTheStarboardPositionInDegreesAndMinutesWithTwoAntennas) {
    State.RunOptions.HeadingFromCompass = false;
    // Stale decimal-degree cells of an earlier compass run must not be used alone.
    Record(54, 30, 5, 30, 45);
    ApplyGridConvergence();
    EXPECT_NEAR(static_cast<double>(State.CurrentTrack.Heading),
                45 - ReferenceConvergence(54.5, 5.5, 3), 1e-9);
}

TEST_F(GridHeadings, LeaveHeadingsAloneUnlessAskedWithGeographicTrials) {
    ExtraOptions.GridHeadings = false;
    Record(54, 0, 5.5, 0, 100);
    ApplyGridConvergence();
    EXPECT_EQ(State.CurrentTrack.Heading, 100);
    ExtraOptions.GridHeadings = true;
    State.RunOptions.LatLonInput = false; // UTM trials carry no geographic position
    ApplyGridConvergence();
    EXPECT_EQ(State.CurrentTrack.Heading, 100);
    // A latitude beyond the pole cannot be projected.
    State.RunOptions.LatLonInput = true;
    Record(95, 0, 5.5, 0, 100);
    ApplyGridConvergence();
    EXPECT_EQ(State.CurrentTrack.Heading, 100);
    EXPECT_EQ(ConvergenceRange.Records, 0);
    EXPECT_EQ(ConvergenceRangeText(),
              "Grid headings: no geographic positions, headings used as read.");
}

// Where a trial's true heading comes from.
enum class HeadingFrom { Compass, TwoAntennas };

// A geographic study 2.5 degrees east of the central meridian 3 E: one passage due east
// (true), 20 records, over an axis along the track. With a compass, at 54 N in decimal
// degrees with a heading column. With two antennas ("2 positions"), at 54 12.5' N in degrees
// and minutes: the starboard file eastS.txt holds the ship's position and its port file
// (every s or S of the name made P) the port antenna 20 m due north of it, so the rhumb
// line between them gives the heading 90 exactly; the track file drops the S.
struct GeographicRun {
    testing::StudyFolder study;
    testing::TestHost host;
    double lat;
    std::vector<double> lon;

    GeographicRun(bool gridHeadings, HeadingFrom layout)
        : lat(layout == HeadingFrom::Compass ? 54 : 54 + 12.5 / 60) {
        const auto grid = [](double latDeg, double lonDeg, Extended &e, Extended &n) {
            std::uint8_t zone;
            char letter;
            LatLonToUTM(WGS84, latDeg, lonDeg, n, e, zone, letter);
        };
        Extended e1, n1, e2, n2;
        grid(lat, 5.5, e1, n1);
        grid(lat, 5.52, e2, n2);
        char axis[200];
        std::snprintf(axis, sizeof axis, "%.3f %.3f %.3f %.3f 20\r\n", static_cast<double>(e1),
                      static_cast<double>(e2), static_cast<double>(n1) - 5,
                      static_cast<double>(n2) - 5);
        char window[120];
        std::snprintf(window, sizeof window, "%.0f %.0f %.0f\r\n", static_cast<double>(e1) - 200,
                      static_cast<double>(e2) + 200, static_cast<double>(n1) - 300);
        study.Write("viewer_Rirar10.cfg", std::string("Geographic\r\n\r\n\r\n\r\n") + window +
                                              "\r\n\r\n\r\n1\r\n\r\n" + axis +
                                              "\r\n\r\n\r\n\r\n\r\n0\r\n");
        study.Write("ship.txt", "ship\r\nx y\r\n-100 -16\r\n100 -16\r\n100 16\r\n-100 16\r\n"
                                "-100 -16\r\n");
        std::string trial = layout == HeadingFrom::Compass ? "Time Heading Lat Lon\r\n"
                                                           : "Time LatDeg LatMin LonDeg LonMin\r\n";
        std::string port = trial;
        for (int i = 0; i < 20; ++i) {
            lon.push_back(5.5 + 0.001 * i);
            char line[100];
            if (layout == HeadingFrom::Compass) {
                std::snprintf(line, sizeof line, "%d 90.000 54.000000 %.6f\r\n", 10 * i,
                              lon.back());
                trial += line;
                continue;
            }
            const double lonMinutes = 30 + 0.06 * i;
            std::snprintf(line, sizeof line, "%d 54 12.500000 5 %.6f\r\n", 10 * i, lonMinutes);
            trial += line;
            std::snprintf(line, sizeof line, "%d 54 12.510800 5 %.6f\r\n", 10 * i, lonMinutes);
            port += line;
        }
        host.Coordinates = 1; // Lat Lon
        host.Ship = {true, {study / "ship.txt"}};
        if (layout == HeadingFrom::Compass) {
            study.Write("Trials/east.txt", trial);
            host.Trials = {true, {study / "Trials/east.txt"}};
        } else {
            study.Write("Trials/eastS.txt", trial);
            study.Write("Trials/eaPtP.txt", port);
            host.Heading = 0; // 2 positions
            host.Trials = {true, {study / "Trials/eastS.txt"}};
        }
        const ExtraOptionSettings saved = ExtraOptions;
        ExtraOptions.GridHeadings = gridHeadings;
        State.TrialCount = 0;
        study.Enter();
        EXPECT_NO_THROW(StartClick(host));
        study.Leave();
        ExtraOptions = saved;
    }

    // The heading column of the track file's record lines.
    std::vector<double> TrackHeadings() const {
        std::istringstream in(study.Read("Results/east.txt"));
        std::string line;
        std::getline(in, line); // header
        std::vector<double> headings;
        double t, h, e, n;
        while (in >> t >> h >> e >> n)
            headings.push_back(h);
        return headings;
    }

    // The time and grid position of the track file's record lines, as written.
    std::vector<std::string> TrackPositions() const {
        std::istringstream in(study.Read("Results/east.txt"));
        std::string line;
        std::getline(in, line); // header
        std::vector<std::string> positions;
        std::string t, h, e, n;
        while (in >> t >> h >> e >> n)
            positions.push_back(t + " " + e + " " + n);
        return positions;
    }
};

class GridHeadingsRun : public ::testing::TestWithParam<HeadingFrom> {};

TEST_P(GridHeadingsRun, TrackFilesShowTheGridHeadingAndTheStatusTheRange) {
    const GeographicRun turned(true, GetParam());
    const std::vector<double> headings = turned.TrackHeadings();
    ASSERT_EQ(headings.size(), 20u);
    // The heading is written to three decimals.
    for (std::size_t i = 0; i < headings.size(); ++i)
        EXPECT_NEAR(headings[i], 90 - ReferenceConvergence(turned.lat, turned.lon[i], 3), 0.0006)
            << i;
    const std::vector<std::string> status = turned.host.StatusTexts();
    ASSERT_FALSE(status.empty());
    char expected[120];
    std::snprintf(expected, sizeof expected,
                  "Headings turned from true to grid north by %.3f to %.3f deg (20 records).",
                  ReferenceConvergence(turned.lat, turned.lon.front(), 3),
                  ReferenceConvergence(turned.lat, turned.lon.back(), 3));
    EXPECT_EQ(status.back(), expected);

    // Without the option the headings stay as read, and the hull of 200 m, turned by 2 degrees,
    // sweeps other boundaries.
    const GeographicRun asRead(false, GetParam());
    const std::vector<double> read = asRead.TrackHeadings();
    EXPECT_EQ(read.size(), 20u);
    for (const double h : read)
        EXPECT_EQ(h, 90);
    EXPECT_EQ(asRead.TrackPositions(), turned.TrackPositions()); // only the heading turns
    EXPECT_EQ(asRead.host.StatusTexts().back(), "Finished with manoeuvring area calculation...");
    EXPECT_NE(asRead.study.Read("Results/pasy.txt"), turned.study.Read("Results/pasy.txt"));
}

INSTANTIATE_TEST_SUITE_P(TrueHeadings, GridHeadingsRun,
                         ::testing::Values(HeadingFrom::Compass, HeadingFrom::TwoAntennas),
                         [](const auto &info) {
                             return std::string(info.param == HeadingFrom::Compass
                                                    ? "FromACompass"
                                                    : "FromTwoGeographicAntennas");
                         });

} // namespace
} // namespace navorel
