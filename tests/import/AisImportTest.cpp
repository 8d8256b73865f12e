// navorel-import ais on generated traffic: ships that follow known straight tracks in the
// UTM grid of zone 32N, reported as AIS sentences (positions at the message's resolution),
// with the ships and sentences that must be left and their reasons. The geographic
// positions of the known tracks and the meridian convergence come from GeographicLib.

#include "import/AisCommand.h"

#include "AisSentences.h"
#include "BatchProcess.h"
#include "StudyFolder.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace navorel {
namespace {

using namespace navorel::testing;

constexpr double T0 = 1714564800; // 2024-05-01 12:00:00 UTC
constexpr double CentralMeridian = 9;

// The gate: an east-west line of 3 km at northing 5985000 in zone 32N (about 54.0 N,
// 9.9 E).
constexpr double GateN = 5985000, GateE1 = 560000, GateE2 = 563000;

struct LatLon {
    double lat, lon, gamma;
};
LatLon Geographic(double east, double north) {
    LatLon g{};
    double k;
    GeographicLib::TransverseMercator::UTM().Reverse(CentralMeridian, east - 500000, north, g.lat,
                                                     g.lon, g.gamma, k);
    return g;
}

// "lat,lon,lat,lon" of a grid line at northing n, to 1e-12 degree.
std::string LineText(double e1, double e2, double n) {
    const LatLon a = Geographic(e1, n), b = Geographic(e2, n);
    std::ostringstream s;
    s.precision(17);
    s << a.lat << "," << a.lon << "," << b.lat << "," << b.lon;
    return s.str();
}

std::string Prefix(double time) {
    std::ostringstream s;
    s.precision(15);
    s << time << " ";
    return s.str();
}

std::string TagBlock(double time) {
    return "\\s:rcv,c:" + std::to_string(static_cast<long long>(time)) + "*00\\";
}

// A ship on a straight grid track: position at time t.
struct Track {
    double e0, n0, ve, vn; // at T0 + t0, metres and metres per second
    double t0;
    double East(double t) const { return e0 + ve * (t - T0 - t0); }
    double North(double t) const { return n0 + vn * (t - T0 - t0); }
};

struct Outcome {
    int status;
    std::string out, err;
};

Outcome Import(const StudyFolder &study, const std::vector<std::string> &inputs,
               const std::function<void(AisImportRequest &)> &adjust = {}) {
    AisImportRequest request;
    AisGateText gate;
    const LatLon a = Geographic(GateE1, GateN), b = Geographic(GateE2, GateN);
    gate.Gate = std::to_string(a.lat) + "," + std::to_string(a.lon) + "," + std::to_string(b.lat) +
                "," + std::to_string(b.lon);
    std::string error;
    EXPECT_TRUE(ResolveAisGates(gate, request.Passages, error)) << error;
    request.Inputs = inputs;
    request.Study = study.Path();
    if (adjust)
        adjust(request);
    std::ostringstream out, err;
    const int status = RunAisImport(request, out, err);
    return {status, out.str(), err.str()};
}

// The records of a compass trial in the grid: time, heading, easting, northing.
std::vector<std::array<double, 4>> TrialRecords(const std::string &text) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line); // title
    std::vector<std::array<double, 4>> records;
    std::array<double, 4> r;
    while (in >> r[0] >> r[1] >> r[2] >> r[3])
        records.push_back(r);
    return records;
}

class AisTraffic : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string log;
        const auto add = [&](const std::string &line) { log += line + "\r\n"; };
        // Ship 1: northbound at 5 m/s, crossing the gate at T0 + 2003.5, true heading given;
        // later southbound with no heading (511) but 9.7 knots over ground, so its course
        // stands in, crossing at T0 + 12003.5. Static data in two parts, on channel A
        // between the parts of ship 3's static data on channel B.
        north_ = {561500, GateN, 0.5, 5, 2003.5};
        south_ = {562000, GateN, 0, -5, 12003.5};
        const Payload static1 = StaticAndVoyage(211000001, "NORDIC STAR", 70, 150, 50, 10, 15);
        const Payload static3 = StaticAndVoyage(211000003, "LATE SENDER", 80, 60, 20, 5, 5);
        const auto p1 = static1.Parts(Prefix(T0 + 1), "1", "A");
        const auto p3 = static3.Parts(Prefix(T0 + 1), "1", "B");
        add(p1[0]);
        add(p3[0]);
        add(p1[1]);
        add("$GPRMC,120001,A,5400.000,N,00954.000,E,0.0,0.0,010524,,*00"); // not AIS
        for (double t = T0; t <= T0 + 4000; t += 10) {
            const LatLon g = Geographic(north_.East(t), north_.North(t));
            const int heading = static_cast<int>(std::lround(
                std::atan2(north_.ve, north_.vn) * 180 / M_PI + g.gamma)); // true heading
            trueHeading_ = heading;
            add(TagBlock(t) +
                ClassAPosition(211000001, g.lat, g.lon, 9.7, heading, heading).Sentence());
            // Ship 3 crosses beside it but its static data never comes whole (its first
            // part only, above); ship 4 stays south of the gate.
            const LatLon g3 = Geographic(north_.East(t) + 800, north_.North(t));
            add(Prefix(t) + ClassAPosition(211000003, g3.lat, g3.lon, 9.7, 6, 6).Sentence());
            const LatLon g4 = Geographic(560000 + 5 * (t - T0), GateN - 5000);
            add(Prefix(t) + ClassAPosition(211000004, g4.lat, g4.lon, 9.7, 90, 90).Sentence());
        }
        for (double t = T0 + 10000; t <= T0 + 14000; t += 10) {
            const LatLon g = Geographic(south_.East(t), south_.North(t));
            add(Prefix(t) + ClassAPosition(211000001, g.lat, g.lon, 9.7, 180, 511).Sentence());
        }
        // Ship 2, class B: no heading and 1.5 knots, so its course cannot stand in.
        for (double t = T0; t <= T0 + 4000; t += 30) {
            const LatLon g = Geographic(560500, GateN - 1500 + 0.77 * (t - T0));
            add(TagBlock(t) + ClassBPosition(211000002, g.lat, g.lon, 1.5, 0, 511).Sentence());
        }
        add(Prefix(T0 + 5) + StaticPartA(211000002, "SLOW BOAT").Sentence());
        add(Prefix(T0 + 5) + StaticPartB(211000002, 37, 8, 4, 2, 2).Sentence());
        // Sentences that cannot be used.
        add(Prefix(T0 + 6) + "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4B"); // checksum
        add(Prefix(T0 + 6) + Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90T,0"));
        add(Prefix(T0 + 6) + ClassAPosition(211000009, 95, 10, 1, 1, 1).Sentence());
        add(ClassAPosition(211000001, 54, 10, 1, 1, 1).Sentence()); // no receive time
        study_.Write("logs/day.nmea", log);
    }

    StudyFolder study_;
    Track north_{}, south_{};
    int trueHeading_ = 0;
};

TEST_F(AisTraffic, PassagesAreResampledGroupedAndEveryLeftShipIsNamed) {
    const Outcome o = Import(study_, {study_ / "logs/day.nmea"});
    ASSERT_EQ(o.status, 0) << o.err << o.out;

    // Ship 1: two passages of 600 s either side of the crossing at 1 s.
    const std::string first = "Trials/ais-211000001-20240501T122323.txt"; // T0 + 2003.5 - 600
    const std::string second = "Trials/ais-211000001-20240501T151003.txt";
    ASSERT_TRUE(study_.Exists(first)) << o.out;
    ASSERT_TRUE(study_.Exists(second)) << o.out;
    for (const auto &[name, track] : {std::pair{first, north_}, std::pair{second, south_}}) {
        const auto records = TrialRecords(study_.Read(name));
        ASSERT_EQ(records.size(), 1201u) << name;
        const double start = T0 + track.t0 - 600;
        for (const auto &r : records) {
            const double t = start + r[0];
            // Positions at 1/10000 minute (0.19 m of latitude), linear in the grid between
            // reports of a straight track.
            EXPECT_NEAR(r[2], track.East(t), 0.2) << name << " at " << r[0];
            EXPECT_NEAR(r[3], track.North(t), 0.2) << name << " at " << r[0];
        }
        // The heading in the grid: the true heading (or course) turned by the convergence.
        const auto &mid = records[600];
        const LatLon g = Geographic(track.East(start + 600), track.North(start + 600));
        const double reported = name == first ? trueHeading_ : 180;
        EXPECT_NEAR(mid[1], reported - g.gamma, 1e-3) << name;
    }
    // Both in one scenario with the ship file of its dimensions.
    const std::string toml = study_.Read("ais.toml");
    EXPECT_NE(toml.find("name = \"mmsi211000001\""), std::string::npos) << toml;
    EXPECT_NE(toml.find("ship = \"Ships/211000001-150-50-10-15.txt\""), std::string::npos);
    EXPECT_NE(toml.find("\"" + first + "\",\n    \"" + second + "\""), std::string::npos) << toml;
    EXPECT_EQ(toml.find("mmsi211000002"), std::string::npos);
    // The outline: stem on the centre line 150 m ahead of the antenna, which is 2.5 m to
    // starboard of it; a bow of one beam (25 m); the stern 50 m aft.
    EXPECT_EQ(study_.Read("Ships/211000001-150-50-10-15.txt")
                  .substr(study_.Read("Ships/211000001-150-50-10-15.txt").find("port\r\n") + 6),
              "150 -2.5\r\n125 10\r\n-50 10\r\n-50 -15\r\n125 -15\r\n");

    // The summary names what was left and why.
    const std::string summary = study_.Read("ais-summary.txt");
    EXPECT_EQ(summary, o.out.substr(0, summary.size()));
    for (const char *expected :
         {"left: bad checksum: 1", "left: truncated message: 1", "left: impossible position: 1",
          "left: position without a receive time: 1", "other lines passed over: 1",
          "passages: 2 taken, 2 left; 1 scenarios", "course for heading in",
          "MMSI 211000002 \"SLOW BOAT\", type 37", "left: no heading at 12:22:00 (speed 1.5 kn",
          "left: no dimensions", "MMSI 211000004", "no passage: the track does not cross the gate"})
        EXPECT_NE(summary.find(expected), std::string::npos) << expected << "\n" << summary;
}

// The scenario that the import writes runs: its ship file and trials through navorel-batch,
// on an axis along the gate, with the ship's passages in both directions.
TEST_F(AisTraffic, TheWrittenScenarioRuns) {
    const Outcome o = Import(study_, {study_ / "logs/day.nmea"});
    ASSERT_EQ(o.status, 0) << o.err;
    study_.Write("viewer_Rirar10.cfg", "AIS study\n\n\n\n560000 564000 5980000\n\n\n\n1\n\n"
                                       "561000 563000 5985000 5985000 10\n\n\n\n\n\n0\n");
    study_.Enter();
    const testing::BatchOutcome run = testing::RunBatch(
        "--quiet --ship Ships/211000001-150-50-10-15.txt --heading compass --coordinates utm "
        "Trials/ais-211000001-20240501T122323.txt Trials/ais-211000001-20240501T151003.txt");
    study_.Leave();
    ASSERT_EQ(run.status, 0) << run.output;
    // The northbound track crosses the axis at east 561500 (drifting 1 m east for every
    // 10 m north): the outermost boundary points of that station lie either side of the
    // gate, as far as the 25 m beam reaches along that slant.
    std::istringstream pasy(study_.Read("Results/pasy.txt"));
    std::string line;
    bool found = false;
    while (std::getline(pasy, line))
        if (line.rfind("561500.00 ", 0) == 0) {
            std::istringstream row(line);
            double x1, y1, x2, y2;
            row >> x1 >> y1 >> x2 >> y2;
            EXPECT_LT(y1, GateN - 100) << line;
            EXPECT_GT(y2, GateN + 100) << line;
            found = true;
        }
    EXPECT_TRUE(found);

    // The study file runs as it is written: its scenario gives the boundary file of the
    // run by hand.
    study_.Enter();
    const testing::BatchOutcome studyRun = testing::RunBatch("ais.toml", NAVOREL_STUDY);
    study_.Leave();
    ASSERT_EQ(studyRun.status, 0) << studyRun.output;
    int scenarios = 0;
    for (const auto &entry : std::filesystem::directory_iterator(study_ / "Results"))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "pasy.txt")) {
            ++scenarios;
            EXPECT_EQ(study_.Read("Results/" + entry.path().filename().string() + "/pasy.txt"),
                      study_.Read("Results/pasy.txt"))
                << entry.path();
        }
    EXPECT_EQ(scenarios, 1) << studyRun.output;
}

TEST_F(AisTraffic, FiltersLeavePassagesWithTheirReasons) {
    Outcome o = Import(study_, {study_ / "logs/day.nmea"}, [](AisImportRequest &r) {
        r.Passages.HasDirection = true;
        r.Passages.DirectionDeg = 0; // northbound only
    });
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("left: crosses toward 180 deg, not within 90 deg of 0 deg"),
              std::string::npos)
        << o.out;
    EXPECT_FALSE(study_.Exists("Trials/ais-211000001-20240501T151003.txt"));

    StudyFolder other;
    other.Write("day.nmea", study_.Read("logs/day.nmea"));
    o = Import(other, {other / "day.nmea"},
               [](AisImportRequest &r) { r.Passages.MinLength = 250; });
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("left: length 200 m outside 250.."), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("no passage is taken; nothing written"), std::string::npos) << o.err;
    EXPECT_FALSE(other.Exists("Trials"));
    EXPECT_FALSE(other.Exists("ais.toml"));

    // A step so short that the passage needs more time steps than a trial holds.
    o = Import(other, {other / "day.nmea"},
               [](AisImportRequest &r) { r.Passages.StepSeconds = 0.25; });
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("left: needs 4801 time steps of 0.250 s, a trial holds 4000"),
              std::string::npos)
        << o.out;

    // Between two bounding lines 2 km either side of the gate: 400 s at 5 m/s.
    o = Import(other, {other / "day.nmea"}, [](AisImportRequest &r) {
        AisGateText lines;
        const auto text = [](double n) { return LineText(GateE1, GateE2, n); };
        lines.Gate = text(GateN);
        lines.GateIn = text(GateN - 2000);
        lines.GateOut = text(GateN + 2000);
        std::string error;
        ASSERT_TRUE(ResolveAisGates(lines, r.Passages, error)) << error;
        r.Passages.Mmsi = {211000001};
    });
    ASSERT_EQ(o.status, 0) << o.err << o.out;
    const auto records = TrialRecords(other.Read("Trials/ais-211000001-20240501T122643.txt"));
    // 1603.5 to 2403.5 s, 4000 m at 5 m/s; each crossing time is off by up to 0.04 s, as
    // the positions are, so the last step may fall just beyond the end.
    ASSERT_NEAR(static_cast<double>(records.size()), 800.5, 0.5) << o.out;
    EXPECT_NEAR(records.front()[3], GateN - 2000, 0.2);
    EXPECT_NEAR(records.back()[3], GateN + 2000, 0.2);
}

struct RefusalCase {
    const char *name;
    const char *file;    // under the study folder; empty: missing
    std::string content; // of the file
    const char *message;
};

class AisRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(AisRefusals, WriteNothing) {
    const RefusalCase &c = GetParam();
    StudyFolder study;
    if (!c.content.empty())
        study.Write(c.file, c.content);
    const Outcome o = Import(study, {study / c.file});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("nothing written"), std::string::npos) << o.err;
    std::size_t entries = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(study.Path()))
        entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, c.content.empty() ? 0u : 1u);
}

std::string SouthOfTheGate() {
    std::string log;
    for (double t = T0; t < T0 + 100; t += 10) {
        const LatLon g = Geographic(561000 + 5 * (t - T0), GateN - 3000);
        log += Prefix(t) + ClassAPosition(211000004, g.lat, g.lon, 9.7, 90, 90).Sentence() + "\n";
    }
    return log;
}

INSTANTIATE_TEST_SUITE_P(
    Ais, AisRefusals,
    ::testing::Values(
        RefusalCase{"MissingLog", "none.nmea", "", "none.nmea: cannot be opened"},
        RefusalCase{"NoTrackCrossesTheGate", "south.nmea", SouthOfTheGate(),
                    "no track crosses the gate"},
        RefusalCase{"SentencesWithoutReceiveTimes", "bare.nmea",
                    "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A\n",
                    "bare.nmea: no AIS position report with a receive time"},
        RefusalCase{"TruncatedAndBadFillBitsOnly", "bad.nmea",
                    "1714564800 " + Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90T,0") +
                        "\n1714564801 " +
                        Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,7") +
                        "\n",
                    "bad.nmea: no AIS position report"},
        RefusalCase{"ExportWithoutMmsi", "export.csv", "Time,Lat,Lon\n1714564800,54,10\n",
                    "export.csv:1: no column of the MMSI"},
        RefusalCase{"ExportWithImpossiblePositionsOnly", "export.csv",
                    "MMSI,BaseDateTime,LAT,LON\n211000001,2024-05-01T12:00:00,91.5,10\n"
                    "211000001,2024-05-01T12:00:10,54,181.5\n",
                    "export.csv: no usable row"}),
    [](const auto &info) { return std::string(info.param.name); });

// An AIS CSV export of the common kind (time as ISO 8601, the antenna's distances as
// columns A to D): the same passage as from sentences, and its unusable rows named.
TEST(AisCsvExport, GivesThePassageAndNamesItsBadRows) {
    StudyFolder study;
    const Track track{561500, GateN, 0, 5, 203.5};
    std::ostringstream csv;
    csv.precision(10);
    csv << "MMSI,BaseDateTime,LAT,LON,SOG,COG,Heading,VesselName,VesselType,A,B,C,D\n";
    for (int k = 0; k <= 40; ++k) {
        const double t = T0 + 10 * k;
        const LatLon g = Geographic(track.East(t), track.North(t));
        csv << "211000007,2024-05-01T12:" << (k / 6 < 10 ? "0" : "") << k / 6 << ":" << k % 6
            << "0," << g.lat << "," << g.lon << ",9.7,0.5,1,RIVER ONE,70,80,20,6,6\n";
        if (k == 3)
            csv << "211000007,2024-05-01T12:00:35,95.5,9.9,9.7,0.5,1,RIVER ONE,70,80,20,6,6\n";
    }
    study.Write("export.csv", csv.str());
    const Outcome o = Import(study, {study / "export.csv"}, [](AisImportRequest &r) {
        r.Passages.BeforeSeconds = 100;
        r.Passages.AfterSeconds = 100;
    });
    ASSERT_EQ(o.status, 0) << o.err << o.out;
    EXPECT_NE(o.err.find("export.csv:6: column 3 (LAT): '95.5' is not a possible latitude"),
              std::string::npos)
        << o.err;
    const auto records = TrialRecords(study.Read("Trials/ais-211000007-20240501T120143.txt"));
    ASSERT_EQ(records.size(), 201u) << o.out;
    for (const auto &r : records)
        EXPECT_NEAR(r[3], track.North(T0 + 103.5 + r[0]), 0.2);
    EXPECT_TRUE(study.Exists("Ships/211000007-80-20-6-6.txt"));
}

// Names of CSV exports come in the code page of their maker: a Latin-1 name reaches the
// study file as UTF-8, which is all a study file may hold. A report whose time no
// receiver's clock gives is passed over.
TEST(AisCsvExport, NamesAreWrittenAsUtf8AndImpossibleTimesPassedOver) {
    StudyFolder study;
    const Track track{561500, GateN, 0, 5, 203.5};
    std::ostringstream csv;
    csv.precision(10);
    csv << "MMSI,BaseDateTime,LAT,LON,SOG,COG,Heading,VesselName,VesselType,A,B,C,D\n";
    for (int k = 0; k <= 40; ++k) {
        const double t = T0 + 10 * k;
        const LatLon g = Geographic(track.East(t), track.North(t));
        csv << "211000007," << (k == 7 ? std::string("1e300") : Prefix(t)) << "," << g.lat << ","
            << g.lon << ",9.7,0.5,1,G\xD6TEBORG,70,80,20,6,6\n";
    }
    study.Write("export.csv", csv.str());
    const Outcome o = Import(study, {study / "export.csv"}, [](AisImportRequest &r) {
        r.Passages.BeforeSeconds = 100;
        r.Passages.AfterSeconds = 100;
    });
    ASSERT_EQ(o.status, 0) << o.err << o.out;
    EXPECT_NE(o.err.find("export.csv:9: column 2 (BaseDateTime): '1e300' is not a time"),
              std::string::npos)
        << o.err;
    const std::string file = study.Read("ais.toml");
    EXPECT_NE(file.find("# G\xC3\x96TEBORG, 1 passages\n"), std::string::npos) << file;
    EXPECT_EQ(file.find('\xD6'), std::string::npos);
    EXPECT_NE(study.Read("ais-summary.txt").find("\"G\xC3\x96TEBORG\""), std::string::npos);
}

} // namespace
} // namespace navorel
