// Clearances of the hull to the chart features and the fairway's width at the stations, on
// a straight channel whose answers are worked out by hand: a 20 m x 6 m box ship sails due
// east at 10 m per record along three tracks between two fairway edges, past a buoy, a
// red mark, a coast line, a quay and a short edge line that it crosses.

#include "BatchProcess.h"
#include "ClearanceRun.h"
#include "PerfStudy.h"
#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "gis/Clearances.h"
#include "gis/GeosContext.h"
#include "gis/GisExport.h"
#include "io/AreaConfiguration.h"
#include "state/ExtraOptions.h"
#include "state/RunError.h"
#include "state/Variables_graph.h"
#include "stats/RunExtras.h"

#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace navorel {
namespace {

using testing::CsvFieldOf;
using testing::StartWithClearances;
using testing::StudyFolder;
using testing::TestHost;

// One east-west axis of four reported stations (x = 500050 .. 500200), fairway edges at
// 30 m north and 25 m south of it; a further feature line after the eight features when
// one is given.
void WriteChannel(StudyFolder &study, const std::string &ninth = "") {
    study.Write("viewer_Rirar10.cfg", "channel\r\n\r\n\r\n\r\n499900 500400 5999900\r\n\r\n\r\n"
                                      "\r\n1\r\n\r\n500000 500200 6000000 6000000 50\r\n"
                                      "\r\n\r\n\r\n\r\n\r\n" +
                                          std::string(ninth.empty() ? "8" : "9") +
                                          "\r\n"
                                          "chart/north.txt 2 2\r\nchart/south.txt 2 2\r\n"
                                          "chart/cross.txt 2 2\r\nchart/buoy.txt 1 4\r\n"
                                          "chart/ahead.txt 1 3\r\nchart/coast.txt 2 1\r\n"
                                          "chart/quay.txt 2 5\r\nchart/inside.txt 2 5\r\n" +
                                          ninth);
    study.Write("chart/north.txt", "499900 6000030\r\n500400 6000030\r\n");
    study.Write("chart/south.txt", "499900 5999975\r\n500400 5999975\r\n");
    study.Write("chart/cross.txt", "500075 5999990\r\n500075 6000010\r\n");
    study.Write("chart/buoy.txt", "500105 6000010\r\n");
    study.Write("chart/ahead.txt", "500225 6000007\r\n");
    // Held relative to 408568.434 6098705.486: the grid line 500100 .. 500150 at 5999970.
    study.Write("chart/coast.txt", "91531.566 -98735.486\r\n91581.566 -98735.486\r\n");
    study.Write("chart/quay.txt", "500000 6000020\r\n500300 6000020\r\n");
    // A short line that the hull of passage 1 covers wholly at t = 14 and t = 15 and meets
    // at no other record: its outline never touches it.
    study.Write("chart/inside.txt", "500141 5999999\r\n500149 6000001\r\n");
    study.Write("ship.txt", "box\r\nx y\r\n10 3\r\n-10 3\r\n-10 -3\r\n10 -3\r\n10 3\r\n");
    // Records t = 0 .. 20 at easting 500000 + 10 t, heading 90: the hull covers
    // E - 10 .. E + 10 and N - 3 .. N + 3.
    const char *northings[] = {"6000000", "6000002", "5999976"};
    for (int p = 0; p < 3; ++p) {
        std::string trial = "Time Heading Easting Northing\r\n";
        for (int t = 0; t <= 20; ++t)
            trial += std::to_string(t) + " 90 " + std::to_string(500000 + 10 * t) + " " +
                     northings[p] + "\r\n";
        study.Write("Trials/run" + std::to_string(p + 1) + ".txt", trial);
    }
}

class Clearances : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = ExtraOptions;
        WriteChannel(study_);
    }
    void TearDown() override {
        ExtraOptions = saved_;
        SetClearanceComputation(nullptr);
    }

    void Run(bool withComputation = true) { StartWithClearances(study_, withComputation); }

    static std::string FieldOf(const std::string &file, std::size_t row, const std::string &name) {
        return CsvFieldOf(file, row, name);
    }

    StudyFolder study_;
    ExtraOptionSettings saved_;
};

TEST_F(Clearances, ClosestApproachOfEveryPassageToEveryFeature) {
    ASSERT_NO_THROW(Run());
    const std::string csv = study_.Read("Results/clearances.csv");
    // Rows passage by passage, features in file order: row 1 + 8 (p - 1) + (f - 1).
    struct Case {
        const char *name;
        int passage, feature;
        const char *clearance, *step, *time, *contact;
    };
    const Case cases[] = {
        // The edges north and south: the hull's long sides, 30 - 3 and 25 - 3 m off, equal
        // at every step: the first step counts.
        {"north edge", 1, 1, "27.000", "1", "0.00", "no"},
        {"south edge", 1, 2, "22.000", "1", "0.00", "no"},
        // The short edge line at x = 500075 lies within the hull from t = 7 to t = 8.
        {"crossed edge", 1, 3, "0.000", "8", "7.00", "yes"},
        // The buoy 10 m north of the track: 7 m above the port side once the hull spans
        // x = 500105, from t = 10 on.
        {"buoy", 1, 4, "7.000", "11", "10.00", "no"},
        // The red mark 15 m ahead and 4 m to port of the bow corner at t = 20: sqrt(241).
        {"red mark ahead", 1, 5, "15.524", "21", "20.00", "no"},
        // The coast line 30 m south from x = 500100 on, reached once the bow passes
        // x = 500100 at t = 9.
        {"coast, moved into the grid", 1, 6, "27.000", "10", "9.00", "no"},
        {"quay", 1, 7, "17.000", "1", "0.00", "no"},
        // Covered by the hull at t = 14 (x 500130 .. 500150) and t = 15: a type 5 feature is
        // a line to cross, never in contact.
        {"line within the hull", 1, 8, "0.000", "15", "14.00", "no"},
        {"buoy, passage 2 2 m further north", 2, 4, "5.000", "11", "10.00", "no"},
        {"red mark, passage 2: sqrt(229)", 2, 5, "15.133", "21", "20.00", "no"},
        // Passage 3 runs 1 m inside the south edge with its hull beyond it throughout.
        {"south edge overlapped throughout", 3, 2, "0.000", "1", "0.00", "yes"},
        {"coast 3 m below passage 3", 3, 6, "3.000", "10", "9.00", "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t row = 1 + 8 * static_cast<std::size_t>(c.passage - 1) +
                                static_cast<std::size_t>(c.feature - 1);
        EXPECT_EQ(FieldOf(csv, row, "passage[-]"), std::to_string(c.passage));
        EXPECT_EQ(FieldOf(csv, row, "feature[-]"), std::to_string(c.feature));
        EXPECT_EQ(FieldOf(csv, row, "clearance[m]"), c.clearance);
        EXPECT_EQ(FieldOf(csv, row, "step[-]"), c.step);
        EXPECT_EQ(FieldOf(csv, row, "time[s]"), c.time);
        EXPECT_EQ(FieldOf(csv, row, "contact[-]"), c.contact);
    }
    // Where: the buoy's closest approach from the reference point at t = 10.
    EXPECT_EQ(FieldOf(csv, 4, "reference_x[m]"), "500100.00");
    EXPECT_EQ(FieldOf(csv, 4, "reference_y[m]"), "6000000.00");
    EXPECT_EQ(FieldOf(csv, 4, "hull_x[m]"), "500105.00");
    EXPECT_EQ(FieldOf(csv, 4, "hull_y[m]"), "6000003.00");
    EXPECT_EQ(FieldOf(csv, 4, "feature_x[m]"), "500105.00");
    EXPECT_EQ(FieldOf(csv, 4, "feature_y[m]"), "6000010.00");
    EXPECT_EQ(FieldOf(csv, 4, "track_crossed[-]"), ""); // a point is not crossed
    // The crossed edge: contact at t = 7 and t = 8, and the track passes over it.
    EXPECT_EQ(FieldOf(csv, 3, "first_contact_step[-]"), "8");
    EXPECT_EQ(FieldOf(csv, 3, "first_contact_time[s]"), "7.00");
    EXPECT_EQ(FieldOf(csv, 3, "last_contact_step[-]"), "9");
    EXPECT_EQ(FieldOf(csv, 3, "last_contact_time[s]"), "8.00");
    EXPECT_EQ(FieldOf(csv, 3, "track_crossed[-]"), "yes");
    // The south edge overlapped by passage 3 from its first record to its last, with the
    // reference point 1 m inside it: touched, not crossed.
    EXPECT_EQ(FieldOf(csv, 18, "first_contact_step[-]"), "1");
    EXPECT_EQ(FieldOf(csv, 18, "last_contact_step[-]"), "21");
    EXPECT_EQ(FieldOf(csv, 18, "track_crossed[-]"), "no");
    // Each feature's role by its type: edges, obstacles and the lines to cross of type 5.
    const char *roles[] = {"edge",     "edge",     "edge", "obstacle",
                           "obstacle", "obstacle", "line", "line"};
    for (std::size_t f = 1; f <= 8; ++f) {
        EXPECT_EQ(FieldOf(csv, f, "role[-]"), roles[f - 1]) << f;
        EXPECT_EQ(FieldOf(csv, f, "crossings[-]"), f >= 7 ? (f == 7 ? "0" : "1") : "") << f;
    }
    // The hull over the line at t = 14 and t = 15: one crossing, no contact.
    EXPECT_EQ(FieldOf(csv, 8, "last_contact_step[-]"), "");
    EXPECT_EQ(FieldOf(csv, 8, "role[-]"), "line");
    EXPECT_EQ(FieldOf(csv, 8, "crossings[-]"), "1");
    EXPECT_EQ(FieldOf(csv, 2, "track_crossed[-]"), "no");
    EXPECT_EQ(FieldOf(csv, 1, "first_contact_step[-]"), "");

    // Per feature: the buoy's least clearance is passage 2's 5 m; the mean of 7, 5 and
    // 31 m is 14.333, their standard deviation sqrt(((7-43/3)^2 + (5-43/3)^2 +
    // (31-43/3)^2) / 2) = 14.468.
    const std::string summary = study_.Read("Results/clearance_summary.csv");
    EXPECT_EQ(FieldOf(summary, 4, "feature[-]"), "4");
    EXPECT_EQ(FieldOf(summary, 4, "file[-]"), "chart/buoy.txt");
    EXPECT_EQ(FieldOf(summary, 4, "passages[-]"), "3");
    EXPECT_EQ(FieldOf(summary, 4, "min_clearance[m]"), "5.000");
    EXPECT_EQ(FieldOf(summary, 4, "min_passage[-]"), "2");
    EXPECT_EQ(FieldOf(summary, 4, "min_trial[-]"), "run2.txt");
    EXPECT_EQ(FieldOf(summary, 4, "mean_clearance[m]"), "14.333");
    EXPECT_EQ(FieldOf(summary, 4, "sd_clearance[m]"), "14.468");
    EXPECT_EQ(FieldOf(summary, 4, "passages_in_contact[-]"), "0");
    EXPECT_EQ(FieldOf(summary, 3, "passages_in_contact[-]"), "2");
    EXPECT_EQ(FieldOf(summary, 2, "min_passage[-]"), "3");
}

TEST_F(Clearances, BothFairwayEdgesAndWidthsInBeams) {
    ASSERT_NO_THROW(Run());
    const std::string csv = study_.Read("Results/station_statistics.csv");
    // Every station sees the same: max offsets 3, 5, -21 and min offsets -3, -1, -27 of
    // the three passages; the axis runs east, so the min offsets lie to its right.
    for (std::size_t station = 1; station <= 4; ++station) {
        SCOPED_TRACE(station);
        EXPECT_EQ(FieldOf(csv, station, "edge_right[m]"), "25.000");
        EXPECT_EQ(FieldOf(csv, station, "edge_left[m]"), "30.000");
        EXPECT_EQ(FieldOf(csv, station, "available_width[m]"), "55.000");
        EXPECT_EQ(FieldOf(csv, station, "passed_right[-]"), "1"); // passage 3's -27
        EXPECT_EQ(FieldOf(csv, station, "passed_left[-]"), "0");
        EXPECT_EQ(FieldOf(csv, station, "beam[m]"), "6.000");
        // 5 - (-27) = 32 m, 5.333 beams; means -13/3 - (-31/3) = 6 m, one beam.
        EXPECT_EQ(FieldOf(csv, station, "width_outermost[m]"), "32.000");
        EXPECT_EQ(FieldOf(csv, station, "width_outermost_beams[-]"), "5.333");
        EXPECT_EQ(FieldOf(csv, station, "width_mean[m]"), "6.000");
        EXPECT_EQ(FieldOf(csv, station, "width_mean_beams[-]"), "1.000");
        // Both sides have the standard deviation sqrt(1256/6) = 14.468: 6 + 4 sd.
        const double sd = std::sqrt(1256.0 / 6);
        const double twoSd = 6 + 4 * sd;
        EXPECT_NEAR(std::stod(FieldOf(csv, station, "width_2sd[m]")), twoSd, 0.0005);
        EXPECT_NEAR(std::stod(FieldOf(csv, station, "width_2sd_beams[-]")), twoSd / 6, 0.0005);
        EXPECT_EQ(FieldOf(csv, station, "margin[m]"), "23.000");
        // Right: the min offsets negated, mean 31/3 and sd as above, edge at 25 m.
        const double right = 0.5 * std::erfc((25 - 31.0 / 3) / sd / std::sqrt(2.0));
        EXPECT_NEAR(std::stod(FieldOf(csv, station, "p_edge_right[-]")), right, 5e-7);
        const double left = 0.5 * std::erfc((30 - -13.0 / 3) / sd / std::sqrt(2.0));
        EXPECT_NEAR(std::stod(FieldOf(csv, station, "p_edge_left[-]")), left, 5e-7);
        EXPECT_LE(std::stod(FieldOf(csv, station, "p_edge_right_low95[-]")), right);
        EXPECT_GE(std::stod(FieldOf(csv, station, "p_edge_right_high95[-]")), right);
    }
}

// The GIS export's closest-approach segments and cross-sections carry the same numbers.
TEST_F(Clearances, GisLayersOfTheClosestApproachesAndTheCrossSections) {
    ASSERT_NO_THROW(Run());
    std::string error;
    ASSERT_TRUE(ExportGis(study_ / "channel.gpkg", {32, false}, error)) << error;
    // Values that do not apply are null, which GeoJSON writes as well.
    ASSERT_TRUE(ExportGis(study_ / "channel.geojson", {32, false}, error)) << error;
    GDALAllRegister();
    auto *data = static_cast<GDALDataset *>(GDALOpenEx((study_ / "channel.gpkg").c_str(),
                                                       GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                                       nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    OGRLayer *clearances = data->GetLayerByName("clearances");
    OGRLayer *widths = data->GetLayerByName("station_widths");
    ASSERT_NE(clearances, nullptr);
    ASSERT_NE(widths, nullptr);
    EXPECT_EQ(clearances->GetFeatureCount(), 24); // 3 passages, 8 features
    // Passage 1 and the buoy: the segment from (500105, 6000010) down to the hull, 7 m.
    std::unique_ptr<OGRFeature> buoy(clearances->GetFeature(4));
    ASSERT_NE(buoy, nullptr);
    EXPECT_EQ(buoy->GetFieldAsInteger("passage"), 1);
    EXPECT_EQ(buoy->GetFieldAsInteger("feature"), 4);
    EXPECT_DOUBLE_EQ(buoy->GetFieldAsDouble("clearance_m"), 7);
    EXPECT_DOUBLE_EQ(buoy->GetGeometryRef()->toLineString()->get_Length(), 7);
    EXPECT_TRUE(buoy->IsFieldNull(buoy->GetFieldIndex("track_crossed")));
    // Every station: the cross-section from the south edge to the north one, 55 m.
    EXPECT_EQ(widths->GetFeatureCount(), 4);
    for (auto &station : *widths) {
        EXPECT_DOUBLE_EQ(station->GetFieldAsDouble("available_width_m"), 55);
        EXPECT_DOUBLE_EQ(station->GetFieldAsDouble("margin_m"), 23);
        EXPECT_NEAR(station->GetGeometryRef()->toLineString()->get_Length(), 55, 1e-6);
    }
    // 20 segments per passage of 10 m in 1 s: 10 m/s, 19.438 kn.
    OGRLayer *segments = data->GetLayerByName("track_segments");
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(segments->GetFeatureCount(), 60);
    std::unique_ptr<OGRFeature> segment(segments->GetFeature(21));
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->GetFieldAsInteger("passage"), 2);
    EXPECT_EQ(segment->GetFieldAsInteger("step"), 1);
    EXPECT_DOUBLE_EQ(segment->GetFieldAsDouble("speed_mps"), 10);
    EXPECT_NEAR(segment->GetFieldAsDouble("speed_kn"), 10 * 3600 / 1852.0, 1e-12);
    // The chart features in layers named by what they draw, each with its file.
    const struct {
        const char *layer;
        std::vector<std::string> files;
    } charts[] = {{"coast", {"chart/coast.txt"}},
                  {"fairway_edge", {"chart/north.txt", "chart/south.txt", "chart/cross.txt"}},
                  {"red_marks", {"chart/ahead.txt"}},
                  {"green_marks", {"chart/buoy.txt"}},
                  {"lines_type_5", {"chart/quay.txt", "chart/inside.txt"}}};
    for (const auto &chart : charts) {
        OGRLayer *layer = data->GetLayerByName(chart.layer);
        ASSERT_NE(layer, nullptr) << chart.layer;
        std::vector<std::string> files;
        for (auto &feature : *layer)
            files.emplace_back(feature->GetFieldAsString("file"));
        EXPECT_EQ(files, chart.files) << chart.layer;
    }
    for (int type = 1; type <= 5; ++type)
        EXPECT_EQ(data->GetLayerByName(("chart_type_" + std::to_string(type)).c_str()), nullptr);
    // Held relative to the type 1 origin, the coast is drawn at its grid place.
    std::unique_ptr<OGRFeature> coast(data->GetLayerByName("coast")->GetFeature(1));
    ASSERT_NE(coast, nullptr);
    const OGRLineString *coastLine = coast->GetGeometryRef()->toLineString();
    EXPECT_NEAR(coastLine->getX(0), 500100, 1e-6);
    EXPECT_NEAR(coastLine->getY(0), 5999970, 1e-6);
    GDALClose(data);
    // GeoJSON names a feature's layer in its "layer" attribute.
    data = static_cast<GDALDataset *>(GDALOpenEx((study_ / "channel.geojson").c_str(),
                                                 GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                                 nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    int greenMarks = 0;
    for (auto &feature : *data->GetLayer(0))
        greenMarks += std::string(feature->GetFieldAsString("layer")) == "green_marks";
    EXPECT_EQ(greenMarks, 1);
    GDALClose(data);
}

// The roles in the GIS file, as the run gave them: each chart feature with its role and
// whether it was measured, each closest approach with its role and a line's crossings.
TEST_F(Clearances, GisLayersCarryTheRoles) {
    ExtraOptions.FeatureRoles = {{"chart/quay.txt", FeatureRole::Off},
                                 {"chart/buoy.txt", FeatureRole::Line}};
    ASSERT_NO_THROW(Run());
    std::string error;
    ASSERT_TRUE(ExportGis(study_ / "roles.gpkg", {32, false}, error)) << error;
    GDALAllRegister();
    auto *data = static_cast<GDALDataset *>(GDALOpenEx((study_ / "roles.gpkg").c_str(),
                                                       GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                                       nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    const struct {
        const char *layer;
        std::vector<std::string> roles, statuses;
    } charts[] = {{"coast", {"obstacle"}, {"measured"}},
                  {"fairway_edge", {"edge", "edge", "edge"}, {"measured", "measured", "measured"}},
                  {"red_marks", {"obstacle"}, {"measured"}},
                  {"green_marks", {"line"}, {"measured"}},
                  {"lines_type_5", {"off", "line"}, {"left out", "measured"}}};
    for (const auto &chart : charts) {
        OGRLayer *layer = data->GetLayerByName(chart.layer);
        ASSERT_NE(layer, nullptr) << chart.layer;
        std::vector<std::string> roles, statuses;
        for (auto &feature : *layer) {
            roles.emplace_back(feature->GetFieldAsString("role"));
            statuses.emplace_back(feature->GetFieldAsString("status"));
        }
        EXPECT_EQ(roles, chart.roles) << chart.layer;
        EXPECT_EQ(statuses, chart.statuses) << chart.layer;
    }
    // 3 passages and the 7 features measured; passage 1's rows in feature order 1 .. 6, 8.
    OGRLayer *clearances = data->GetLayerByName("clearances");
    ASSERT_NE(clearances, nullptr);
    EXPECT_EQ(clearances->GetFeatureCount(), 21);
    std::unique_ptr<OGRFeature> buoy(clearances->GetFeature(4));
    std::unique_ptr<OGRFeature> inside(clearances->GetFeature(7));
    std::unique_ptr<OGRFeature> coast(clearances->GetFeature(6));
    ASSERT_TRUE(buoy && inside && coast);
    EXPECT_STREQ(buoy->GetFieldAsString("role"), "line");
    EXPECT_EQ(buoy->GetFieldAsInteger("crossings"), 0);
    EXPECT_FALSE(buoy->IsFieldNull(buoy->GetFieldIndex("crossings")));
    EXPECT_EQ(inside->GetFieldAsInteger("feature"), 8);
    EXPECT_EQ(inside->GetFieldAsInteger("crossings"), 1);
    EXPECT_STREQ(inside->GetFieldAsString("contact"), "no");
    EXPECT_STREQ(coast->GetFieldAsString("role"), "obstacle");
    EXPECT_TRUE(coast->IsFieldNull(coast->GetFieldIndex("crossings")));
    GDALClose(data);
}

// The report's first page names the passages in contact and the least clearances; each
// axis has a page of its widths with the station of least margin.
TEST_F(Clearances, ReportPagesOfTheClearancesAndWidths) {
    study_.Enter();
    const testing::BatchOutcome run = testing::RunBatch(
        "--quiet --clearances --report report.pdf --ship ship.txt --coordinates utm "
        "Trials/run1.txt Trials/run2.txt Trials/run3.txt");
    const testing::BatchOutcome text = testing::RunBatch("-layout report.pdf -", "pdftotext");
    study_.Leave();
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(text.status, 0) << text.output;
    const std::string &pdf = text.output;
    for (const char *expected :
         {"Clearances to the chart features", "chart/cross.txt", "8 to 9", "1 to 21",
          "Axis 1: swept widths and clearances", "available width 55.00 m",
          "outermost swept width 32.00 m (5.33 beams of 6.00 m), margin 23.00 m", "chart/buoy.txt"})
        EXPECT_NE(pdf.find(expected), std::string::npos) << expected;
}

TEST_F(Clearances, RunWithoutTheGeometryLibraryIsRefusedBeforeAnyFile) {
    EXPECT_THROW(Run(false), RunError);
    EXPECT_FALSE(study_.Exists("Results/nazwy.txt"));
    EXPECT_FALSE(study_.Exists("Results/clearances.csv"));
}

// The files of a run without the option keep their bytes with it; the option only adds
// its own three files.
TEST_F(Clearances, BatchResultsOfOldKeepTheirBytes) {
    const std::string trials = " --quiet --ship ship.txt --coordinates utm --collision yes "
                               "Trials/run1.txt Trials/run2.txt Trials/run3.txt";
    study_.Enter();
    const testing::BatchOutcome without = testing::RunBatch(trials);
    study_.Leave();
    ASSERT_EQ(without.status, 0) << without.output;
    auto before = study_.Results();
    study_.Enter();
    const testing::BatchOutcome with = testing::RunBatch("--clearances" + trials);
    study_.Leave();
    ASSERT_EQ(with.status, 0) << with.output;
    auto after = study_.Results();
    for (const char *added :
         {"clearances.csv", "clearance_summary.csv", "station_statistics.csv"}) {
        EXPECT_EQ(after.count(added), 1U) << added;
        EXPECT_EQ(before.count(added), 0U) << added;
    }
    // The run manifest, where there is one, names the options and so differs.
    for (const auto &[name, bytes] : before) {
        if (name != "run.json") {
            EXPECT_EQ(after[name], bytes) << name;
        }
    }
}

// A ninth feature that cannot be measured: it has no row of clearances.csv, and its row of
// the summary says why, with no figures; the run goes on (a missing file is a warning).
TEST_F(Clearances, FeaturesWithoutPointsAreNotMeasured) {
    struct Case {
        const char *name, *line, *file, *content, *status;
    };
    const Case cases[] = {
        // Measured before at the grid origin, 6,108,946 m off.
        {"missing file", "chart/gone.txt 2 3\r\n", nullptr, nullptr, "file not found"},
        {"empty file", "chart/empty.txt 2 5\r\n", "chart/empty.txt", "", "no points"},
        {"blank lines only", "chart/blank.txt 1 4\r\n", "chart/blank.txt", "\r\n\r\n", "no points"},
        {"no points named", "chart/none.txt 0 3\r\n", "chart/none.txt", "500105 6000010\r\n",
         "no points"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(study_ / "Results");
        WriteChannel(study_, c.line);
        if (c.file != nullptr)
            study_.Write(c.file, c.content);
        ASSERT_NO_THROW(Run());
        const std::string csv = study_.Read("Results/clearances.csv");
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 3 * 8);
        EXPECT_EQ(FieldOf(csv, 24, "feature[-]"), "8");
        const std::string summary = study_.Read("Results/clearance_summary.csv");
        EXPECT_EQ(FieldOf(summary, 9, "feature[-]"), "9");
        EXPECT_EQ(FieldOf(summary, 9, "status[-]"), c.status);
        EXPECT_EQ(FieldOf(summary, 9, "passages[-]"), "0");
        EXPECT_EQ(FieldOf(summary, 9, "min_clearance[m]"), "");
        EXPECT_EQ(FieldOf(summary, 9, "passages_in_contact[-]"), "");
        EXPECT_EQ(FieldOf(summary, 4, "status[-]"), "measured");
    }
}

// Degenerate features measured as the geometry they are: a line of one point repeated is
// that point (7 m above the port side from t = 10, as the buoy), and a file that holds fewer
// points than the configuration names is measured on the points it holds, never on a line
// on to the grid origin that would cross the hull.
TEST_F(Clearances, LinesOfOnePointAndShortFiles) {
    struct Case {
        const char *name, *line, *content, *crossed;
    };
    const Case cases[] = {
        {"two coincident points", "chart/twin.txt 2 5\r\n", "500105 6000010\r\n500105 6000010\r\n",
         ""},
        // Held relative to 408568.434 6098705.486.
        {"four equal points, type 1", "chart/twin.txt 4 1\r\n",
         "91536.566 -98695.486\r\n91536.566 -98695.486\r\n91536.566 -98695.486\r\n"
         "91536.566 -98695.486\r\n",
         ""},
        {"two of three points, then the end of the file", "chart/twin.txt 3 5\r\n",
         "500105 6000010\r\n500105 6000020\r\n", "no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(study_ / "Results");
        WriteChannel(study_, c.line);
        study_.Write("chart/twin.txt", c.content);
        ASSERT_NO_THROW(Run());
        const std::string csv = study_.Read("Results/clearances.csv");
        EXPECT_EQ(FieldOf(csv, 9, "feature[-]"), "9");
        EXPECT_EQ(FieldOf(csv, 9, "clearance[m]"), "7.000");
        EXPECT_EQ(FieldOf(csv, 9, "step[-]"), "11");
        EXPECT_EQ(FieldOf(csv, 9, "feature_x[m]"), "500105.00");
        EXPECT_EQ(FieldOf(csv, 9, "feature_y[m]"), "6000010.00");
        EXPECT_EQ(FieldOf(csv, 9, "track_crossed[-]"), c.crossed);
        EXPECT_EQ(FieldOf(csv, 18, "clearance[m]"), "5.000"); // passage 2, 2 m further north
        const std::string summary = study_.Read("Results/clearance_summary.csv");
        EXPECT_EQ(FieldOf(summary, 9, "status[-]"), "measured");
    }
}

// A coordinate that is no number or lies beyond any grid is refused before any file is
// written, naming the point file and its line (blank lines counted).
TEST_F(Clearances, CoordinatesBeyondAnyGridAreRefused) {
    struct Case {
        const char *name, *content, *expected;
    };
    const Case cases[] = {
        {"a point at 1e300", "1e300 6000010\r\n", "far.txt, line 1 (chart feature 9"},
        {"1e300 named", "1e300 6000010\r\n", "coordinate 1e+300 m lies beyond"},
        {"beyond 1e8", "500105 6000010\r\n\r\n500105 -1.5e8\r\n", "far.txt, line 3"},
        {"nan", "500105 6000010\r\nnan 6000010\r\n", "far.txt, line 2"},
        {"nan is no number", "500105 nan\r\n", "not a number"},
        {"beyond a double", "500105 6000010\r\n500105 6000010\r\n1e400 5\r\n", "line 3"},
        {"inf", "inf 6000010\r\n", "not a number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(study_ / "Results");
        WriteChannel(study_, "chart/far.txt 3 3\r\n");
        study_.Write("chart/far.txt", c.content);
        try {
            Run();
            ADD_FAILURE() << "not refused";
        } catch (const RunError &e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        EXPECT_FALSE(study_.Exists("Results/nazwy.txt"));
        EXPECT_FALSE(study_.Exists("Results/clearances.csv"));
    }
}

// A line to cross that each passage crosses twice: up x = 500050 from 5999960 to 6000040,
// then down to 500150 5999960. The hulls lie over the first leg at t = 4 .. 6; passage 1
// (y 5999997 .. 6000003) lies over the second where it spans x 500096.25 .. 500103.75, at
// t = 9 .. 11, passage 2 at t = 9 .. 11, passage 3 (y 5999973 .. 5999979, the leg at x
// 500126.25 .. 500133.75) at t = 12 .. 14; in between the hull is clear of both legs.
constexpr const char *Zigzag = "500050 5999960\r\n500050 6000040\r\n500150 5999960\r\n";

TEST_F(Clearances, LinesToCrossCountCrossingsAndNeverAContact) {
    WriteChannel(study_, "chart/zigzag.txt 3 5\r\n");
    study_.Write("chart/zigzag.txt", Zigzag);
    ASSERT_NO_THROW(Run());
    const std::string csv = study_.Read("Results/clearances.csv");
    for (std::size_t p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const std::size_t row = 9 * p;
        EXPECT_EQ(FieldOf(csv, row, "feature[-]"), "9");
        EXPECT_EQ(FieldOf(csv, row, "role[-]"), "line");
        EXPECT_EQ(FieldOf(csv, row, "crossings[-]"), "2");
        EXPECT_EQ(FieldOf(csv, row, "clearance[m]"), "0.000");
        EXPECT_EQ(FieldOf(csv, row, "step[-]"), "5");
        EXPECT_EQ(FieldOf(csv, row, "contact[-]"), "no");
        EXPECT_EQ(FieldOf(csv, row, "first_contact_step[-]"), "");
        EXPECT_EQ(FieldOf(csv, row, "track_crossed[-]"), "yes");
    }
    const std::string summary = study_.Read("Results/clearance_summary.csv");
    EXPECT_EQ(FieldOf(summary, 9, "role[-]"), "line");
    EXPECT_EQ(FieldOf(summary, 9, "passages_crossed[-]"), "3");
    EXPECT_EQ(FieldOf(summary, 9, "passages_in_contact[-]"), "");
    EXPECT_EQ(FieldOf(summary, 4, "passages_crossed[-]"), "");
}

// The roles given on the command line: the zigzag and the covered short line as
// obstacles are contacts again (passage 3 over the zigzag at t = 4 .. 14), the buoy as a
// line to cross is crossed by no hull, the quay left out has no rows and says so.
TEST_F(Clearances, RolesGivenByFileNameInTheBatchRunner) {
    WriteChannel(study_, "chart/zigzag.txt 3 5\r\n");
    study_.Write("chart/zigzag.txt", Zigzag);
    study_.Enter();
    const testing::BatchOutcome run = testing::RunBatch(
        "--quiet --clearances --ship ship.txt --coordinates utm --feature-role "
        "chart/zigzag.txt=obstacle --feature-role chart/inside.txt=line --feature-role "
        "chart/inside.txt=obstacle --feature-role chart\\\\buoy.txt=line --feature-role "
        "chart/quay.txt=off Trials/run1.txt Trials/run2.txt Trials/run3.txt");
    study_.Leave();
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string csv = study_.Read("Results/clearances.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 3 * 8);
    // Passage 1, features 1 .. 6, 8, 9 in rows 1 .. 8.
    EXPECT_EQ(FieldOf(csv, 4, "feature[-]"), "4");
    EXPECT_EQ(FieldOf(csv, 4, "role[-]"), "line");
    EXPECT_EQ(FieldOf(csv, 4, "crossings[-]"), "0");
    EXPECT_EQ(FieldOf(csv, 7, "feature[-]"), "8");
    EXPECT_EQ(FieldOf(csv, 7, "role[-]"), "obstacle");
    EXPECT_EQ(FieldOf(csv, 7, "contact[-]"), "yes");
    EXPECT_EQ(FieldOf(csv, 7, "first_contact_step[-]"), "15");
    EXPECT_EQ(FieldOf(csv, 7, "last_contact_step[-]"), "16");
    EXPECT_EQ(FieldOf(csv, 7, "crossings[-]"), "");
    EXPECT_EQ(FieldOf(csv, 24, "feature[-]"), "9");
    EXPECT_EQ(FieldOf(csv, 24, "first_contact_step[-]"), "5");
    EXPECT_EQ(FieldOf(csv, 24, "last_contact_step[-]"), "15");
    const std::string summary = study_.Read("Results/clearance_summary.csv");
    EXPECT_EQ(FieldOf(summary, 7, "role[-]"), "off");
    EXPECT_EQ(FieldOf(summary, 7, "status[-]"), "left out");
    EXPECT_EQ(FieldOf(summary, 7, "passages[-]"), "0");
    EXPECT_EQ(FieldOf(summary, 9, "passages_in_contact[-]"), "3");

    // A name that is no feature's file is refused before anything is written; a role that
    // is none is an unusable argument.
    std::filesystem::remove_all(study_ / "Results");
    study_.Enter();
    const testing::BatchOutcome unknown =
        testing::RunBatch("--quiet --clearances --ship ship.txt --coordinates utm --feature-role "
                          "chart/lead.txt=line Trials/run1.txt");
    const testing::BatchOutcome noRole = testing::RunBatch(
        "--quiet --clearances --ship ship.txt --feature-role chart/quay.txt=wall Trials/run1.txt");
    study_.Leave();
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("chart/lead.txt=line: no chart feature of viewer_Rirar10.cfg "
                                  "has the point file chart/lead.txt"),
              std::string::npos)
        << unknown.output;
    EXPECT_FALSE(study_.Exists("Results/nazwy.txt"));
    EXPECT_EQ(noRole.status, 2);
    EXPECT_NE(noRole.output.find("--feature-role takes FILE=obstacle, FILE=line or FILE=off"),
              std::string::npos)
        << noRole.output;
}

// The report's first page: a line to cross is reported as crossed, never as touched, and
// no least clearance is its 0 m; as an obstacle it is a contact again.
TEST_F(Clearances, ReportCountsOnlyObstaclesAndEdgesAsContacts) {
    WriteChannel(study_, "chart/zigzag.txt 3 5\r\n");
    study_.Write("chart/zigzag.txt", Zigzag);
    const auto firstPage = [this](const std::string &roles) {
        study_.Enter();
        const testing::BatchOutcome run = testing::RunBatch(
            "--quiet --clearances --report report.pdf --ship ship.txt --coordinates utm " + roles +
            " Trials/run1.txt Trials/run2.txt Trials/run3.txt");
        const testing::BatchOutcome text =
            testing::RunBatch("-layout -f 1 -l 1 report.pdf -", "pdftotext");
        study_.Leave();
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(text.status, 0) << text.output;
        return text.output;
    };
    const std::string lines = firstPage("");
    const std::size_t crossedAt = lines.find("Lines to cross that passages crossed");
    const std::size_t leastAt = lines.find("The three least clearances");
    ASSERT_NE(crossedAt, std::string::npos) << lines;
    ASSERT_NE(leastAt, std::string::npos) << lines;
    EXPECT_NE(lines.find("3 of 3 passages touched an obstacle or a fairway edge. 3 crossed a "
                         "line to cross."),
              std::string::npos)
        << lines;
    // The contacts (the edges) come before the crossings, and name neither line.
    EXPECT_NE(lines.find("chart/cross.txt"), std::string::npos);
    EXPECT_GT(lines.find("chart/zigzag.txt"), crossedAt);
    EXPECT_GT(lines.find("chart/inside.txt"), crossedAt);
    EXPECT_EQ(lines.find("chart/zigzag.txt", leastAt), std::string::npos);
    EXPECT_EQ(lines.find("chart/inside.txt", leastAt), std::string::npos);

    const std::string obstacles = firstPage(
        "--feature-role chart/zigzag.txt=obstacle --feature-role chart/inside.txt=obstacle");
    EXPECT_EQ(obstacles.find("Lines to cross"), std::string::npos) << obstacles;
    EXPECT_NE(obstacles.find("3 of 3 passages touched an obstacle or a fairway edge."),
              std::string::npos);
    EXPECT_NE(obstacles.find("chart/zigzag.txt"), std::string::npos);
    EXPECT_NE(obstacles.find("5 to 15"), std::string::npos) << obstacles; // passage 3
}

// The crossings by a second route: every time step's placed hull against every line by
// the geometry library's intersection test, the runs of steps counted, on passages that
// wander and turn, with every feature of the study a line to cross.
// A small study of its own: the channel's axis (x = 500000 .. 500200 at y = 6000000), the
// given feature lines, ship and trials; the clearances of its run.
const ClearanceResults &RunStudy(StudyFolder &study, const std::vector<std::string> &features,
                                 const std::string &ship, const std::vector<std::string> &trials) {
    std::string config = "small\r\n\r\n\r\n\r\n499900 500400 5999900\r\n\r\n\r\n\r\n1\r\n\r\n"
                         "500000 500200 6000000 6000000 50\r\n\r\n\r\n\r\n\r\n\r\n" +
                         std::to_string(features.size()) + "\r\n";
    for (const std::string &f : features)
        config += f + "\r\n";
    study.Write("viewer_Rirar10.cfg", config);
    study.Write("ship.txt", "ship\r\nx y\r\n" + ship);
    const ExtraOptionSettings saved = ExtraOptions;
    State.TrialCount = 0;
    ExtraOptions.Clearances = true;
    SetClearanceComputation(RunClearances);
    TestHost host;
    host.Coordinates = 0; // UTM
    host.Ship = {true, {study / "ship.txt"}};
    host.Trials = {true, {}};
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const std::string name = "Trials/run" + std::to_string(i + 1) + ".txt";
        study.Write(name, "Time Heading Easting Northing\r\n" + trials[i]);
        host.Trials.Files.push_back(study / name);
    }
    study.Enter();
    EXPECT_NO_THROW(StartClick(host));
    study.Leave();
    ExtraOptions = saved;
    SetClearanceComputation(nullptr);
    return LastClearances();
}

// Records t = 0 .. last every 10 m from (e0, n0) along heading 90 (de = 10) or 0 (dn = 10).
std::string Straight(int last, double e0, double n0, int heading) {
    std::string text;
    for (int t = 0; t <= last; ++t) {
        char row[100];
        std::snprintf(row, sizeof row, "%d %d %.2f %.2f\r\n", t, heading,
                      e0 + (heading == 90 ? 10 * t : 0), n0 + (heading == 0 ? 10 * t : 0));
        text += row;
    }
    return text;
}

// The placed hull is an area whatever its contour file holds: three points make a
// triangle, closed onto its first point, and a contour not closed by its file is closed,
// also when its first and last points share a grid coordinate (heading 0, where the bow
// corners lie on one northing). Worked by hand in the ship frame (x ahead, y to port).
TEST(ClearancesOfHullShapes, ThreePointsAndUnclosedContoursAreAreas) {
    {
        SCOPED_TRACE("a triangle over a buoy");
        // Bow (10, 0), stern corners (-10, +-5); the buoy at E 500105 N 5999999 lies at
        // (5, -1) at t = 10 and (-5, -1) at t = 11: inside the triangle (its sides there
        // at y = -1.25 and -3.75), 2.18 m from the open line of the three points.
        // Its file's name holds a comma and quotes, written as one quoted CSV field.
        StudyFolder study;
        study.Write("chart/buoy,\"red\".txt", "500105 5999999\r\n");
        const ClearanceResults &r =
            RunStudy(study, {"chart/buoy,\"red\".txt 1 3"}, "10 0\r\n-10 5\r\n-10 -5\r\n",
                     {Straight(20, 500000, 6000000, 90)});
        ASSERT_EQ(r.Rows.size(), 1u);
        EXPECT_EQ(r.Rows[0].Distance, 0);
        EXPECT_TRUE(r.Rows[0].Contact);
        EXPECT_EQ(r.Rows[0].FirstContact, 11);
        EXPECT_EQ(r.Rows[0].LastContact, 12);
        EXPECT_NE(
            study.Read("Results/clearances.csv").find(",1,\"chart/buoy,\"\"red\"\".txt\",3,0.000,"),
            std::string::npos)
            << study.Read("Results/clearances.csv");
    }
    {
        SCOPED_TRACE("an unclosed box heading north");
        // E - 3 .. E + 3 and N - 10 .. N + 10 at heading 0; the buoy 8 m east of the track
        // is 5 m from the hull's side at t = 4, 5 and 6, the first of them step 5.
        StudyFolder study;
        study.Write("chart/buoy.txt", "500108 6000000\r\n");
        const ClearanceResults &r =
            RunStudy(study, {"chart/buoy.txt 1 3"}, "10 3\r\n-10 3\r\n-10 -3\r\n10 -3\r\n",
                     {Straight(10, 500100, 5999950, 0)});
        ASSERT_EQ(r.Rows.size(), 1u);
        EXPECT_DOUBLE_EQ(r.Rows[0].Distance, 5);
        EXPECT_EQ(r.Rows[0].Step, 5);
        EXPECT_FALSE(r.Rows[0].Contact);
    }
}

// The summary over the passages: the least clearance names the first passage that reached
// it, a line to cross counts the passages whose hull went over it, the standard deviation
// needs two passages; a track of two records that crosses a line is found crossing it.
// A 20 m x 6 m box eastward past a buoy at E 500150 N 6000020 (17 m, 10 m, 10 m and
// hypot(20, 17) m away) and a line to cross at E 500100 from N 5999990 to 6000010.
TEST(ClearancesOfPassages, SummaryOverThePassagesAndCrossings) {
    const std::string box = "10 3\r\n-10 3\r\n-10 -3\r\n10 -3\r\n10 3\r\n";
    // A line to cross whose file is missing is not measured, and a feature of a type that
    // is not drawn (7) is not listed.
    const std::vector<std::string> features = {"chart/gate.txt 2 5", "chart/buoy.txt 1 3",
                                               "chart/missing.txt 2 5", "chart/other.txt 1 7"};
    const auto write = [](StudyFolder &study) {
        study.Write("chart/gate.txt", "500100 5999990\r\n500100 6000010\r\n");
        study.Write("chart/buoy.txt", "500150 6000020\r\n");
        study.Write("chart/other.txt", "500150 6000000\r\n");
    };
    StudyFolder study;
    write(study);
    const ClearanceResults &r = RunStudy(
        study, features, box,
        {Straight(20, 500000, 6000000, 90), Straight(20, 500000, 6000007, 90),
         Straight(20, 500000, 6000033, 90), "0 90 500080 6000000\r\n1 90 500120 6000000\r\n"});
    ASSERT_EQ(r.Rows.size(), 8u);
    const int crossings[] = {1, 1, 0, 0};
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE("passage " + std::to_string(p + 1));
        const Clearance &gate = r.Rows[static_cast<std::size_t>(2 * p)];
        ASSERT_EQ(gate.Role, FeatureRole::Line);
        EXPECT_EQ(gate.Crossings, crossings[p]);
        EXPECT_FALSE(gate.Contact);
        // The fourth's reference point passes the line between its two records, its hull
        // at neither.
        EXPECT_EQ(gate.Crossed, p != 2);
    }
    const std::string summary = study.Read("Results/clearance_summary.csv");
    EXPECT_NE(summary.find("\r\n1,chart/gate.txt,5,4,"), std::string::npos) << summary;
    EXPECT_NE(summary.find(",line,measured,2\r\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\r\n3,chart/missing.txt,5,0,,,,,,,line,file not found,\r\n"),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("chart/other.txt"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\r\n2,chart/buoy.txt,3,4,10.000,2,run2.txt,15.812,7.701,0,obstacle,"
                           "measured,\r\n"),
              std::string::npos)
        << summary;

    StudyFolder one;
    write(one);
    RunStudy(one, features, box, {Straight(20, 500000, 6000000, 90)});
    EXPECT_NE(one.Read("Results/clearance_summary.csv")
                  .find("\r\n2,chart/buoy.txt,3,1,17.000,1,run1.txt,17.000,,0,obstacle,"
                        "measured,\r\n"),
              std::string::npos)
        << one.Read("Results/clearance_summary.csv");
}

// The bound of a time step is the least over every piece of a line, not the last piece's:
// a line of 16 segments (two pieces) whose first eight run 7 m beside the track at
// N 6000010 from E 500000 to 500080; the last eight go on to E 500400, turn south and
// come back west at N 5999900, their box around the track but their segments no nearer
// than point 8 until E 500070. The hull (N - 3 .. N + 3, E - 10 .. E + 10 at
// E = 499900 + 10 t) is 7 m from the line from t = 9, step 10, the first step at that
// distance.
TEST(ClearancesCulling, TheFirstStepBesideALineOfSeveralPieces) {
    std::string line;
    for (int i = 0; i <= 8; ++i)
        line += std::to_string(500000 + 10 * i) + " 6000010\r\n";
    line += "500400 6000010\r\n500400 5999900\r\n";
    for (int i = 11; i <= 16; ++i)
        line += std::to_string(500300 - 100 * (i - 11)) + " 5999900\r\n";
    StudyFolder study;
    study.Write("chart/lead.txt", line);
    const ClearanceResults &r =
        RunStudy(study, {"chart/lead.txt 17 5"}, "10 3\r\n-10 3\r\n-10 -3\r\n10 -3\r\n10 3\r\n",
                 {Straight(30, 499900, 6000000, 90)});
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0].Distance, 7);
    EXPECT_EQ(r.Rows[0].Step, 10);
}

// The last of the 5000 chart feature points the run holds is measured: a multipoint of 4998
// points far away, then a red mark of two points whose second, point 5000, lies 13 m north
// of the track, 10 m from the hull's side.
TEST(ClearancesOfFeatures, TheLastOfTheFeaturePointsIsMeasured) {
    std::string far;
    for (int i = 0; i < 4998; ++i)
        far += "400000 6100000\r\n";
    StudyFolder study;
    study.Write("chart/far.txt", far);
    study.Write("chart/red,mark.txt", "499000 6000000\r\n500100 6000013\r\n");
    const ClearanceResults &r = RunStudy(study, {"chart/far.txt 4998 3", "chart/red,mark.txt 2 4"},
                                         "10 3\r\n-10 3\r\n-10 -3\r\n10 -3\r\n10 3\r\n",
                                         {Straight(20, 500000, 6000000, 90)});
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_EQ(r.Rows[1].Feature, 2);
    EXPECT_EQ(r.Rows[1].Distance, 10);
    EXPECT_EQ(r.Rows[1].FeaturePoint.x, 500100);
    // A file name with a comma is one quoted CSV field.
    EXPECT_NE(study.Read("Results/clearances.csv").find(",2,\"chart/red,mark.txt\",4,10.000,"),
              std::string::npos)
        << study.Read("Results/clearances.csv");
}

// The widths of a station need what they are made of: with one passage no spread, with
// one edge no available width or margin, at a station no passage reached no swept width
// or margin, and a hull of no beam no beam. The beam is the contour's
// extent across, its last point too (the triangle's stern corners span 10 m).
TEST_F(Clearances, WidthsOfOnePassageOneEdgeUnreachedStationsAndNoBeam) {
    const std::string edges = "499900 5999975\r\n500400 5999975\r\n";
    {
        SCOPED_TRACE("one passage, the right edge only, a triangle");
        StudyFolder study;
        study.Write("chart/south.txt", edges);
        RunStudy(study, {"chart/south.txt 2 2"}, "10 0\r\n-10 5\r\n-10 -5\r\n",
                 {Straight(20, 500000, 6000000, 90)});
        const std::string csv = study.Read("Results/station_statistics.csv");
        EXPECT_EQ(FieldOf(csv, 1, "edge_right[m]"), "25.000");
        EXPECT_EQ(FieldOf(csv, 1, "edge_left[m]"), "");
        EXPECT_EQ(FieldOf(csv, 1, "available_width[m]"), "");
        EXPECT_EQ(FieldOf(csv, 1, "beam[m]"), "10.000");
        // Of one passage the outermost and the mean boundaries are the same, and apart.
        EXPECT_EQ(FieldOf(csv, 1, "width_outermost[m]"), FieldOf(csv, 1, "width_mean[m]"));
        EXPECT_GT(std::stod(FieldOf(csv, 1, "width_mean[m]")), 0);
        EXPECT_EQ(FieldOf(csv, 1, "width_2sd[m]"), "");
        EXPECT_EQ(FieldOf(csv, 1, "width_tolerance[m]"), "");
        EXPECT_EQ(FieldOf(csv, 1, "margin[m]"), "");
    }
    {
        SCOPED_TRACE("both edges, stations 2 to 4 not reached");
        StudyFolder study;
        study.Write("chart/south.txt", edges);
        study.Write("chart/north.txt", "499900 6000030\r\n500400 6000030\r\n");
        RunStudy(study, {"chart/south.txt 2 2", "chart/north.txt 2 2"},
                 "10 3\r\n-10 3\r\n-10 -3\r\n10 -3\r\n10 3\r\n",
                 {Straight(8, 500000, 6000000, 90), Straight(8, 500000, 6000002, 90)});
        const std::string csv = study.Read("Results/station_statistics.csv");
        EXPECT_EQ(FieldOf(csv, 1, "margin[m]"), "47.000"); // 55 m less -3 .. 5
        EXPECT_EQ(FieldOf(csv, 3, "available_width[m]"), "55.000");
        EXPECT_EQ(FieldOf(csv, 3, "width_outermost[m]"), "");
        EXPECT_EQ(FieldOf(csv, 3, "margin[m]"), "");
    }
    {
        SCOPED_TRACE("a hull of no beam");
        StudyFolder study;
        study.Write("chart/south.txt", edges);
        RunStudy(study, {"chart/south.txt 2 2"}, "10 0\r\n-10 0\r\n",
                 {Straight(20, 500000, 6000000, 90)});
        const std::string csv = study.Read("Results/station_statistics.csv");
        EXPECT_EQ(FieldOf(csv, 1, "beam[m]"), "");
    }
}

// The chart feature of a clearance row as the run placed it in the grid, in well-known text:
// a line, or the points of a feature that is none.
std::string FeatureWkt(const Clearance &c) {
    std::size_t first = 1;
    for (int f = 1; f < c.Feature; ++f)
        first += State.FeatureTable[static_cast<std::size_t>(f)].PointCount;
    const TFeature &feature = State.FeatureTable[static_cast<std::size_t>(c.Feature)];
    std::string wkt = c.Line ? "LINESTRING(" : "MULTIPOINT(";
    for (std::size_t i = first; i < first + feature.PointCount; ++i) {
        const TPoint g = FeatureGridPoint(feature.TypeCode, State.FeaturePoints[i]);
        char point[64];
        std::snprintf(point, sizeof point, "%s%.17g %.17g", i == first ? "" : ",", g.x, g.y);
        wkt += point;
    }
    return wkt + ")";
}

TEST(ClearancesCrossings, AreTheRunsOfStepsWhoseHullMeetsTheLine) {
    const ExtraOptionSettings saved = ExtraOptions;
    perfstudy::StudyShape shape = perfstudy::SmallShape();
    shape.passages = 4;
    shape.records = 300;
    StudyFolder study;
    perfstudy::WrittenStudy written;
    std::string message;
    ASSERT_TRUE(perfstudy::WriteStudy(study.Path(), shape, written, message)) << message;
    TestHost host;
    host.Coordinates = 0;
    host.Ship = {true, {study / written.shipFile}};
    host.Trials = {true, {}};
    for (const std::string &trial : written.trialFiles)
        host.Trials.Files.push_back(study / trial);
    std::vector<ConfiguredFeature> features;
    ASSERT_TRUE(ReadConfiguredFeatures(study / "viewer_Rirar10.cfg", features));
    ExtraOptions.FeatureRoles.clear();
    for (const ConfiguredFeature &feature : features)
        ExtraOptions.FeatureRoles.push_back({feature.FileName, FeatureRole::Line});
    State.TrialCount = 0;
    study.Enter();
    EXPECT_NO_THROW(StartClick(host));
    study.Leave();
    ClearanceResults results;
    std::string error;
    ASSERT_TRUE(ComputeClearances(results, error)) << error;
    ExtraOptions = saved;
    ASSERT_FALSE(results.Rows.empty());

    GeosContext geos;
    GEOSContextHandle_t h = geos.Handle();
    int crossings = 0, again = 0;
    for (const Clearance &c : results.Rows) {
        SCOPED_TRACE("passage " + std::to_string(c.Passage) + ", feature " +
                     std::to_string(c.Feature));
        ASSERT_EQ(c.Role, FeatureRole::Line);
        EXPECT_FALSE(c.Contact);
        GeosGeometry line(geos, GEOSGeomFromWKT_r(h, FeatureWkt(c).c_str()));
        ASSERT_TRUE(line);
        int runs = 0;
        bool over = false;
        const auto p = static_cast<std::size_t>(c.Passage);
        for (std::size_t r = 1; r <= State.RecordCount[p]; ++r) {
            std::string hull = "POLYGON((";
            const std::size_t points = State.HullCount;
            for (std::size_t i = 1; i <= points + 1; ++i) {
                const TPoint &q = State.PositionHistory[i > points ? 1 : i][r][p];
                char point[64];
                std::snprintf(point, sizeof point, "%s%.17g %.17g", i == 1 ? "" : ",", q.x, q.y);
                hull += point;
            }
            GeosGeometry polygon(geos, GEOSGeomFromWKT_r(h, (hull + "))").c_str()));
            ASSERT_TRUE(polygon);
            const bool meets = GEOSIntersects_r(h, polygon.get(), line.get()) == 1;
            runs += meets && !over ? 1 : 0;
            over = meets;
        }
        EXPECT_EQ(c.Crossings, runs);
        crossings += runs;
        again += runs >= 2 ? 1 : 0;
    }
    // The passages of the study cross lines, some more than once.
    EXPECT_GT(crossings, 0);
    EXPECT_GT(again, 0);
}

// Every time step measured against every feature by the general distance routine: the
// least distance and its first time step must be those that the culled search finds, on
// passages that wander and turn, with the contacts and the north orientation.
TEST(ClearancesCulling, FindWhatMeasuringEveryStepFinds) {
    perfstudy::StudyShape shape = perfstudy::SmallShape();
    shape.passages = 4;
    shape.records = 300;
    StudyFolder study;
    perfstudy::WrittenStudy written;
    std::string message;
    ASSERT_TRUE(perfstudy::WriteStudy(study.Path(), shape, written, message)) << message;
    TestHost host;
    host.Coordinates = 0;
    host.NorthText = "7";
    host.Ship = {true, {study / written.shipFile}};
    host.Trials = {true, {}};
    for (const std::string &trial : written.trialFiles)
        host.Trials.Files.push_back(study / trial);
    State.TrialCount = 0;
    study.Enter();
    EXPECT_NO_THROW(StartClick(host));
    study.Leave();

    ClearanceResults results;
    std::string error;
    ASSERT_TRUE(ComputeClearances(results, error)) << error;
    ASSERT_FALSE(results.Rows.empty());

    GeosContext geos;
    GEOSContextHandle_t h = geos.Handle();
    const std::size_t hull = State.HullCount;
    int contacts = 0;
    for (const Clearance &c : results.Rows) {
        SCOPED_TRACE("passage " + std::to_string(c.Passage) + ", feature " +
                     std::to_string(c.Feature));
        GeosGeometry featureGeometry(geos, GEOSGeomFromWKT_r(h, FeatureWkt(c).c_str()));
        ASSERT_TRUE(featureGeometry);
        double least = INFINITY;
        int step = 0, firstContact = 0, lastContact = 0;
        const auto p = static_cast<std::size_t>(c.Passage);
        for (std::size_t r = 1; r <= State.RecordCount[p]; ++r) {
            std::vector<double> ring;
            for (std::size_t i = 1; i <= hull; ++i) {
                ring.push_back(State.PositionHistory[i][r][p].x);
                ring.push_back(State.PositionHistory[i][r][p].y);
            }
            if (ring[0] != ring[ring.size() - 2] || ring[1] != ring.back()) {
                ring.push_back(ring[0]);
                ring.push_back(ring[1]);
            }
            GeosGeometry polygon(
                geos, GEOSGeom_createPolygon_r(
                          h,
                          GEOSGeom_createLinearRing_r(
                              h, GEOSCoordSeq_copyFromBuffer_r(
                                     h, ring.data(), static_cast<unsigned>(ring.size() / 2), 0, 0)),
                          nullptr, 0));
            double d = 0;
            ASSERT_EQ(GEOSDistance_r(h, featureGeometry.get(), polygon.get(), &d), 1);
            if (d < least) {
                least = d;
                step = static_cast<int>(r);
            }
            if (d == 0) {
                firstContact = firstContact == 0 ? static_cast<int>(r) : firstContact;
                lastContact = static_cast<int>(r);
            }
        }
        EXPECT_EQ(c.Distance, least);
        EXPECT_EQ(c.Step, step);
        EXPECT_EQ(c.Contact, firstContact != 0);
        EXPECT_EQ(c.FirstContact, firstContact);
        EXPECT_EQ(c.LastContact, lastContact);
        contacts += c.Contact ? 1 : 0;
    }
    // Some passages of the study touch features, so that the contacts are compared too.
    EXPECT_GT(contacts, 0);
}

} // namespace
} // namespace navorel
