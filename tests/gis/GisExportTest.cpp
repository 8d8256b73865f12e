// The GIS export of a whole run: the GeoPackage opened again with GDAL (every layer, its
// feature count and its grid), the GeoJSON file (longitude and latitude, ring winding),
// the zone rules, and the batch runner's Results with and without the export.

#include "BatchProcess.h"
#include "GisStudy.h"

#include "app/RunSequence.h"
#include "gis/CompletedRun.h"
#include "gis/GisExport.h"
#include "io/WholeFile.h"
#include "state/Variables_graph.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace navorel {
namespace {

using testing::RunStudy;
using testing::StudyFolder;
using testing::WriteStudy;

struct Dataset {
    GDALDataset *data = nullptr;
    explicit Dataset(const std::string &path) {
        GDALAllRegister();
        data = static_cast<GDALDataset *>(
            GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    }
    ~Dataset() {
        if (data != nullptr)
            GDALClose(data);
    }
};

// Each layer's feature count in the study: 10 stations on each axis (301.5 m and 200 m at
// 30 m and 20 m), six boundary lines per axis, a line per passage and per line feature,
// a point per buoy and beacon.
const std::map<std::string, long long> ExpectedCounts = {
    {"axes", 2},         {"stations", 20},    {"boundaries", 12},  {"swept_area_passages", 2},
    {"swept_area", 1},   {"tracks", 2},       {"chart_type_1", 1}, {"chart_type_2", 1},
    {"chart_type_3", 2}, {"chart_type_4", 1}, {"chart_type_5", 1}};

TEST(GisExport, GeoPackageHoldsEveryLayerInTheUtmGrid) {
    StudyFolder study;
    WriteStudy(study, false);
    RunStudy(study, false);
    const std::string path = study / "study.gpkg";
    std::string error;
    // Written twice: the second file replaces the first and adds nothing to it.
    ASSERT_TRUE(ExportGis(path, {33, false}, error)) << error;
    ASSERT_TRUE(ExportGis(path, {33, false}, error)) << error;
    EXPECT_FALSE(study.Exists("study.gpkg.part"));

    Dataset gpkg(path);
    ASSERT_NE(gpkg.data, nullptr);
    EXPECT_STREQ(gpkg.data->GetDriver()->GetDescription(), "GPKG");
    std::map<std::string, long long> counts;
    for (OGRLayer *layer : gpkg.data->GetLayers()) {
        counts[layer->GetName()] = layer->GetFeatureCount();
        const OGRSpatialReference *grid = layer->GetSpatialRef();
        ASSERT_NE(grid, nullptr) << layer->GetName();
        EXPECT_STREQ(grid->GetAuthorityName(nullptr), "EPSG") << layer->GetName();
        EXPECT_STREQ(grid->GetAuthorityCode(nullptr), "32633") << layer->GetName();
    }
    EXPECT_EQ(counts, ExpectedCounts);

    // The track of passage 1 is its 30 records once, though the track file holds them
    // once per axis, starting at the first record's position.
    OGRLayer *tracks = gpkg.data->GetLayerByName("tracks");
    std::unique_ptr<OGRFeature> first(tracks->GetFeature(1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetFieldAsInteger("passage"), 1);
    EXPECT_STREQ(first->GetFieldAsString("trial"), "run1.txt");
    const auto *line = first->GetGeometryRef()->toLineString();
    ASSERT_EQ(line->getNumPoints(), 30);
    EXPECT_DOUBLE_EQ(line->getX(0), 424200);
    EXPECT_DOUBLE_EQ(line->getY(29), 6151090 + 0.5 * 29);

    // The coast comes back from its relative coordinates; the swept areas are valid and
    // carry their areas.
    std::unique_ptr<OGRFeature> coast(gpkg.data->GetLayerByName("chart_type_1")->GetFeature(1));
    const auto *coastLine = coast->GetGeometryRef()->toLineString();
    EXPECT_NEAR(coastLine->getX(0), 424168.434, 1e-6);
    EXPECT_NEAR(coastLine->getY(0), 6151105.486, 1e-6);
    OGRLayer *swept = gpkg.data->GetLayerByName("swept_area");
    std::unique_ptr<OGRFeature> overall(swept->GetNextFeature());
    ASSERT_TRUE(overall);
    const auto *area = overall->GetGeometryRef()->toMultiPolygon();
    EXPECT_TRUE(area->IsValid());
    EXPECT_GT(area->get_Area(), 30 * 12 * 6.0);
    EXPECT_NEAR(area->get_Area(), overall->GetFieldAsDouble("area_m2"), 1e-6);

    // Each boundary's right-hand line lies right of its left-hand line seen from the axis
    // start, station by station, also on the north-south axis, where the positive offsets
    // lie east.
    const TPoint axes[2][2] = {{{424200, 6151080}, {424500, 6151110}},
                               {{424550, 6151000}, {424550, 6151200}}};
    std::map<std::pair<long long, std::string>, const OGRLineString *> right, left;
    std::vector<std::unique_ptr<OGRFeature>> boundaries;
    for (auto &feature : *gpkg.data->GetLayerByName("boundaries")) {
        const auto key = std::make_pair(feature->GetFieldAsInteger64("axis"),
                                        std::string(feature->GetFieldAsString("kind")));
        const std::string side = feature->GetFieldAsString("side");
        (side == "right" ? right : left)[key] = feature->GetGeometryRef()->toLineString();
        boundaries.emplace_back(feature.release());
    }
    ASSERT_EQ(right.size(), 6u);
    ASSERT_EQ(left.size(), 6u);
    for (const auto &[key, line] : right) {
        const TPoint a = axes[key.first - 1][0], b = axes[key.first - 1][1];
        const auto sideOf = [&](const OGRLineString *l, int i) {
            return (b.x - a.x) * (l->getY(i) - a.y) - (b.y - a.y) * (l->getX(i) - a.x);
        };
        const OGRLineString *other = left.at(key);
        ASSERT_EQ(line->getNumPoints(), 10);
        ASSERT_EQ(other->getNumPoints(), 10);
        bool apart = false;
        for (int i = 0; i < 10; ++i) {
            EXPECT_LE(sideOf(line, i), sideOf(other, i) + 1e-6) << key.first << key.second << i;
            apart = apart || sideOf(line, i) < sideOf(other, i) - 1;
        }
        EXPECT_TRUE(apart) << key.first << " " << key.second;
    }
}

// Ring winding as seen with longitude to the right and latitude up.
double SignedArea(const OGRLinearRing &ring) {
    double sum = 0;
    for (int i = 0; i + 1 < ring.getNumPoints(); ++i)
        sum += (ring.getX(i) - ring.getX(0)) * (ring.getY(i + 1) - ring.getY(0)) -
               (ring.getX(i + 1) - ring.getX(0)) * (ring.getY(i) - ring.getY(0));
    return sum / 2;
}

TEST(GisExport, GeoJsonIsLongitudeLatitudeWithCounterClockwiseRings) {
    StudyFolder study;
    WriteStudy(study, true);
    RunStudy(study, true);
    UtmZone zone;
    std::string error;
    ASSERT_TRUE(ResolveRunZone({}, zone, error)) << error;
    EXPECT_EQ(zone, (UtmZone{33, false}));
    const std::string path = study / "study.geojson";
    ASSERT_TRUE(ExportGis(path, zone, error)) << error;

    const std::string text = study.Read("study.geojson");
    EXPECT_NE(text.find("\"FeatureCollection\""), std::string::npos);
    EXPECT_EQ(text.find("\"crs\""), std::string::npos); // RFC 7946 has no crs member

    Dataset json(path);
    ASSERT_NE(json.data, nullptr);
    ASSERT_EQ(json.data->GetLayerCount(), 1);
    OGRLayer *layer = json.data->GetLayer(0);
    std::map<std::string, long long> counts;
    int polygons = 0;
    for (auto &feature : *layer) {
        ++counts[feature->GetFieldAsString("layer")];
        const OGRGeometry *geometry = feature->GetGeometryRef();
        ASSERT_NE(geometry, nullptr);
        OGREnvelope box;
        geometry->getEnvelope(&box);
        if (geometry->IsEmpty())
            continue;
        // The study lies near 13.8 E 55.5 N: longitude first, then latitude.
        EXPECT_GT(box.MinX, 13.7);
        EXPECT_LT(box.MaxX, 13.9);
        EXPECT_GT(box.MinY, 55.4);
        EXPECT_LT(box.MaxY, 55.6);
        // A swept area of one part comes back as a polygon.
        std::vector<const OGRPolygon *> parts;
        if (wkbFlatten(geometry->getGeometryType()) == wkbPolygon)
            parts.push_back(geometry->toPolygon());
        else if (wkbFlatten(geometry->getGeometryType()) == wkbMultiPolygon)
            for (const OGRPolygon *polygon : *geometry->toMultiPolygon())
                parts.push_back(polygon);
        for (const OGRPolygon *polygon : parts) {
            ++polygons;
            EXPECT_GT(SignedArea(*polygon->getExteriorRing()), 0);
            for (int h = 0; h < polygon->getNumInteriorRings(); ++h)
                EXPECT_LT(SignedArea(*polygon->getInteriorRing(h)), 0);
        }
    }
    EXPECT_EQ(counts, ExpectedCounts);
    EXPECT_GE(polygons, 3);
}

// A full disk at the first write or at the flush: the export fails naming its file and
// the reason, and the earlier file stays as it was with no temporary beside it.
TEST(GisExport, AFullDiskLeavesTheEarlierFileWhole) {
    StudyFolder study;
    WriteStudy(study, false);
    RunStudy(study, false);
    const auto entries = [&study] {
        int n = 0;
        for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(study.Path()))
            ++n;
        return n;
    };
    const int before = entries();
    for (const char *name : {"study.gpkg", "study.geojson"}) {
        for (const bool atFlush : {false, true}) {
            study.Write(name, "earlier");
            InjectedFileFaults.FailWriteIn = atFlush ? 0 : 1;
            InjectedFileFaults.FailFlush = atFlush;
            std::string error;
            const bool written = ExportGis(study / name, {33, false}, error);
            InjectedFileFaults.Clear();
            EXPECT_FALSE(written) << name;
            EXPECT_EQ(error, "cannot write " + (study / name) + ": No space left on device");
            EXPECT_EQ(study.Read(name), "earlier") << name;
            EXPECT_EQ(entries(), before + 1) << name;
            std::remove((study / name).c_str());
        }
    }
}

TEST(GisExport, NeverWritesAGuessedZone) {
    StudyFolder utm, geographic;
    WriteStudy(utm, false);
    WriteStudy(geographic, true);
    UtmZone zone;
    std::string error;

    RunStudy(utm, false);
    EXPECT_FALSE(ResolveRunZone({}, zone, error));
    EXPECT_NE(error.find("give the zone"), std::string::npos) << error;
    EXPECT_FALSE(ExportGis(utm / "study.gpkg", {}, error));
    EXPECT_FALSE(utm.Exists("study.gpkg"));

    RunStudy(geographic, true);
    EXPECT_FALSE(ResolveRunZone({34, false}, zone, error));
    EXPECT_NE(error.find("zone 33N, not 34N"), std::string::npos) << error;
    // A grid run after a geographic one has its own, unnamed grid again.
    RunStudy(utm, false);
    EXPECT_FALSE(ResolveRunZone({}, zone, error));
}

TEST(GisExport, BatchRunnerLeavesResultsByteIdentical) {
    const std::string trials = " Trials/run1.txt Trials/run2.txt";
    StudyFolder plain, exported;
    WriteStudy(plain, true);
    WriteStudy(exported, true);
    plain.Enter();
    const testing::BatchOutcome without =
        testing::RunBatch("--quiet --ship ship.txt --extra-files yes" + trials);
    plain.Leave();
    exported.Enter();
    const testing::BatchOutcome with =
        testing::RunBatch("--quiet --ship ship.txt --extra-files yes --gis study.gpkg" + trials);
    const testing::BatchOutcome json =
        testing::RunBatch("--quiet --ship ship.txt --extra-files yes --gis study.geojson" + trials);
    exported.Leave();
    ASSERT_EQ(without.status, 0) << without.output;
    ASSERT_EQ(with.status, 0) << with.output;
    ASSERT_EQ(json.status, 0) << json.output;
    EXPECT_EQ(with.output, "");
    const auto expected = plain.Results();
    EXPECT_GE(expected.size(), 10u);
    EXPECT_EQ(exported.Results(), expected);
    EXPECT_TRUE(exported.Exists("study.gpkg"));
    EXPECT_TRUE(exported.Exists("study.geojson"));
}

TEST(GisExport, BatchRunnerRefusesGridTrialsWithoutAZone) {
    StudyFolder study;
    WriteStudy(study, false);
    study.Enter();
    const testing::BatchOutcome refused = testing::RunBatch(
        "--quiet --ship ship.txt --coordinates utm --gis study.gpkg Trials/run1.txt");
    const bool ran = study.Exists("Results/nazwy.txt");
    const testing::BatchOutcome badZone =
        testing::RunBatch("--quiet --coordinates utm --utm-zone 61N --gis a.gpkg");
    const testing::BatchOutcome badName =
        testing::RunBatch("--quiet --coordinates utm --utm-zone 33N --gis study.shp");
    const testing::BatchOutcome given =
        testing::RunBatch("--ship ship.txt --coordinates utm --utm-zone 33N --gis "
                          "study.gpkg Trials/run1.txt");
    study.Leave();
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("--gis needs --utm-zone"), std::string::npos);
    EXPECT_FALSE(ran); // refused before the run
    EXPECT_EQ(badZone.status, 2) << badZone.output;
    EXPECT_EQ(badName.status, 2) << badName.output;
    EXPECT_EQ(given.status, 0) << given.output;
    EXPECT_NE(given.output.find("GIS (UTM 33N): study.gpkg"), std::string::npos) << given.output;
    EXPECT_TRUE(study.Exists("study.gpkg"));
}

} // namespace
} // namespace navorel
