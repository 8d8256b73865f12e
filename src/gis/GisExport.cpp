/*
 * Writes layers held in grid coordinates to one GIS file through GDAL. Both forms of ExportGis end
 * in WriteGisLayers, the shorter one after computing the swept areas. There the file name chooses
 * the driver, and WriteGeoPackage or WriteGeoJson fills a dataset that lives in memory. The order
 * of the last steps matters: the dataset is closed before its bytes are read, and the bytes are
 * handed to WholeFile before the memory file is removed. Error texts quote the library's last
 * message, so they are put together before anything clears it.
 */
#include "gis/GisExport.h"

#include "gis/StudyLayers.h"
#include "io/WholeFile.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace navorel {

namespace {

// Keeps the library's messages off the terminal while it works; its last one becomes
// the error text.
class QuietErrors {
  public:
    // The handler stack belongs to the calling thread, so the push here and the pop in the
    // destructor must happen on the same thread and in nested order. The reset clears any message
    // left by earlier work, which LibraryMessage would otherwise quote as the reason for a new
    // failure.
    QuietErrors() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietErrors() { CPLPopErrorHandler(); }
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;
};

std::string LibraryMessage() {
    const char *message = CPLGetLastErrorMsg();
    return message != nullptr && *message != '\0' ? message : "no reason given";
}

OGRwkbGeometryType GeometryTypeOf(GisGeometryKind kind) {
    switch (kind) {
    case GisGeometryKind::Point:
        return wkbPoint;
    case GisGeometryKind::LineString:
        return wkbLineString;
    case GisGeometryKind::MultiPolygon:
        return wkbMultiPolygon;
    }
    return wkbUnknown;
}

OGRFieldType FieldTypeOf(GisFieldType type) {
    switch (type) {
    case GisFieldType::Integer:
        return OFTInteger64;
    case GisFieldType::Real:
        return OFTReal;
    case GisFieldType::Text:
        return OFTString;
    }
    return OFTString;
}

// The caller receives a bare pointer and must pass it on to an owner. GeometryOf does so with
// addRingDirectly, which takes the ring over without copying it.
OGRLinearRing *RingOf(const GisRing &points) {
    auto *ring = new OGRLinearRing();
    ring->setNumPoints(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        ring->setPoint(static_cast<int>(i), points[i].x, points[i].y);
    return ring;
}

std::unique_ptr<OGRGeometry> GeometryOf(const GisFeature &feature, GisGeometryKind kind) {
    switch (kind) {
    case GisGeometryKind::Point:
        // A point feature without a point gives no geometry, and WriteFeatures then writes its
        // values alone.
        if (feature.Points.empty())
            return nullptr;
        return std::make_unique<OGRPoint>(feature.Points[0].x, feature.Points[0].y);
    case GisGeometryKind::LineString: {
        auto line = std::make_unique<OGRLineString>();
        line->setNumPoints(static_cast<int>(feature.Points.size()));
        for (std::size_t i = 0; i < feature.Points.size(); ++i)
            line->setPoint(static_cast<int>(i), feature.Points[i].x, feature.Points[i].y);
        return line;
    }
    case GisGeometryKind::MultiPolygon: {
        auto parts = std::make_unique<OGRMultiPolygon>();
        for (const GisPolygon &polygon : feature.Polygons) {
            auto part = std::make_unique<OGRPolygon>();
            part->addRingDirectly(RingOf(polygon.Exterior));
            for (const GisRing &hole : polygon.Holes)
                part->addRingDirectly(RingOf(hole));
            parts->addGeometryDirectly(part.release());
        }
        return parts;
    }
    }
    return nullptr;
}

// The variant's alternatives are tried in turn. What is left over is the empty alternative,
// written as an explicit null, so that an unknown value stays distinct from 0 or an empty text.
void SetValue(OGRFeature &feature, int field, const GisValue &value) {
    if (const auto *n = std::get_if<long long>(&value))
        feature.SetField(field, static_cast<GIntBig>(*n));
    else if (const auto *x = std::get_if<double>(&value))
        feature.SetField(field, *x);
    else if (const auto *text = std::get_if<std::string>(&value))
        feature.SetField(field, text->c_str());
    else
        feature.SetFieldNull(field);
}

// Adds the fields to the layer; returns false when one cannot be made.
bool CreateFields(OGRLayer &layer, const std::vector<GisField> &fields) {
    for (const GisField &field : fields) {
        OGRFieldDefn definition(field.Name.c_str(), FieldTypeOf(field.Type));
        if (layer.CreateField(&definition) != OGRERR_NONE)
            return false;
    }
    return true;
}

// Writes the features of one layer of the study into an output layer; layerField is the
// output field that names the study layer (-1: none).
bool WriteFeatures(OGRLayer &out, const GisLayer &layer, int layerField, std::string &error) {
    OGRFeatureDefn *definition = out.GetLayerDefn();
    for (const GisFeature &feature : layer.Features) {
        OGRFeature written(definition);
        if (layerField >= 0)
            written.SetField(layerField, layer.Name.c_str());
        // The output field is looked up by name because its position can differ from the one in
        // the study layer. In GeoJSON the fields of all layers are merged behind "layer": with the
        // study's layers, "station" is field 1 of its own layer but field 5 of the output, after
        // layer, axis, discretization_m, bearing_deg and stations. The double bound stops at the
        // shorter list, so a feature with fewer values than fields leaves the rest unset.
        for (std::size_t i = 0; i < layer.Fields.size() && i < feature.Values.size(); ++i)
            SetValue(written, definition->GetFieldIndex(layer.Fields[i].Name.c_str()),
                     feature.Values[i]);
        std::unique_ptr<OGRGeometry> geometry = GeometryOf(feature, layer.Kind);
        // The feature takes ownership here, hence the release: keeping the pointer as well would
        // destroy the geometry twice.
        if (geometry)
            written.SetGeometryDirectly(geometry.release());
        if (out.CreateFeature(&written) != OGRERR_NONE) {
            error =
                "a feature of layer " + layer.Name + " could not be written: " + LibraryMessage();
            return false;
        }
    }
    return true;
}

bool WriteGeoPackage(GDALDataset &data, OGRSpatialReference &grid,
                     const std::vector<GisLayer> &layers, std::string &error) {
    for (const GisLayer &layer : layers) {
        OGRLayer *out =
            data.CreateLayer(layer.Name.c_str(), &grid, GeometryTypeOf(layer.Kind), nullptr);
        if (out == nullptr || !CreateFields(*out, layer.Fields)) {
            error = "layer " + layer.Name + " could not be created: " + LibraryMessage();
            return false;
        }
        // One transaction per layer: a GeoPackage writes its features far faster so.
        const bool transaction = out->StartTransaction() == OGRERR_NONE;
        if (!WriteFeatures(*out, layer, -1, error))
            return false;
        // A commit is due only if the transaction was started. Its failure counts as a failed
        // layer, since features accepted earlier may be refused only now.
        if (transaction && out->CommitTransaction() != OGRERR_NONE) {
            error = "layer " + layer.Name + " could not be written: " + LibraryMessage();
            return false;
        }
    }
    return true;
}

bool WriteGeoJson(GDALDataset &data, OGRSpatialReference &grid, const std::string &name,
                  const std::vector<GisLayer> &layers, std::string &error) {
    // RFC 7946: longitude and latitude on WGS 84, reprojected by the driver, polygons wound
    // by the right-hand rule; nine decimals of a degree keep a tenth of a millimetre.
    char **options = nullptr;
    options = CSLSetNameValue(options, "RFC7946", "YES");
    options = CSLSetNameValue(options, "COORDINATE_PRECISION", "9");
    // All study layers share this one output layer, which therefore mixes points, lines and
    // polygons and cannot declare a single geometry type.
    OGRLayer *out = data.CreateLayer(name.c_str(), &grid, wkbUnknown, options);
    CSLDestroy(options);
    // "layer" must stay first: WriteFeatures is called below with field 0 as the one that names
    // the study layer. Of several fields with the same name only the first is kept, and its type
    // holds for all of them, so layers that share a field name must agree on its type.
    std::vector<GisField> fields = {{"layer", GisFieldType::Text}};
    for (const GisLayer &layer : layers)
        for (const GisField &field : layer.Fields)
            if (std::none_of(fields.begin(), fields.end(),
                             [&](const GisField &f) { return f.Name == field.Name; }))
                fields.push_back(field);
    if (out == nullptr || !CreateFields(*out, fields)) {
        error = "the feature collection could not be created: " + LibraryMessage();
        return false;
    }
    for (const GisLayer &layer : layers)
        if (!WriteFeatures(*out, layer, 0, error))
            return false;
    return true;
}

// The file in memory and the journals the library may keep beside it.
void RemoveFile(const std::string &path) {
    // The suffixes are those SQLite gives its side files, a GeoPackage being an SQLite database.
    // Unlinking one that does not exist does no harm.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        VSIUnlink((path + suffix).c_str());
}

// Names the GeoJSON collection after the file: "/data/run.7.geojson" gives "run.7", as only the
// last extension goes. A path without a slash is taken whole, because npos + 1 wraps to 0. A dot
// in first place does not count as the start of an extension.
std::string StemOf(const std::string &path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name.empty() ? "navorel" : name;
}

// Whether a file of this name can be written for the zone.
bool CheckTarget(const std::string &path, const UtmZone &zone, std::string &error) {
    if (GisFormatOf(path) == GisFormat::Unknown) {
        error = path + ": a GIS file is a GeoPackage (.gpkg) or GeoJSON (.geojson)";
        return false;
    }
    if (!zone.Known()) {
        error = "the UTM zone of the grid is not known";
        return false;
    }
    return true;
}

} // namespace

bool ExportGis(const std::string &path, const UtmZone &zone, const SweptAreas &areas,
               std::string &error) {
    if (!CheckTarget(path, zone, error))
        return false;
    std::vector<GisLayer> layers;
    if (!StudyLayers(areas, layers, error))
        return false;
    return WriteGisLayers(path, zone, layers, error);
}

bool WriteGisLayers(const std::string &path, const UtmZone &zone,
                    const std::vector<GisLayer> &layers, std::string &error) {
    if (!CheckTarget(path, zone, error))
        return false;
    const GisFormat format = GisFormatOf(path);
    static std::once_flag registered;
    // Drivers are registered once per process, on the first export, and an export running at the
    // same time waits here until that is done.
    std::call_once(registered, [] { GDALAllRegister(); });
    QuietErrors quiet;
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(
        format == GisFormat::GeoPackage ? "GPKG" : "GeoJSON");
    if (driver == nullptr) {
        error = "the GDAL library of this system cannot write this format";
        return false;
    }
    OGRSpatialReference grid;
    if (grid.importFromEPSG(UtmEpsgCode(zone)) != OGRERR_NONE) {
        error = "the grid EPSG:" + std::to_string(UtmEpsgCode(zone)) +
                " is not known to the projection library: " + LibraryMessage();
        return false;
    }
    // Fixes x as easting and y as northing, the order in which the layers hold their points,
    // whatever order the EPSG definition gives.
    grid.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

    // The library writes the file into memory; from there it goes whole into its place or
    // not at all, so that a failure leaves no half-written study behind and what was
    // there before stays.
    static std::atomic<unsigned long> exports{0};
    // The counter gives each export in the process its own memory file, so that two running at
    // once cannot write into the same one.
    const std::string memory = "/vsimem/navorel-" + std::to_string(++exports) +
                               (format == GisFormat::GeoPackage ? ".gpkg" : ".geojson");
    GDALDataset *data = driver->Create(memory.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (data == nullptr) {
        error = path + " could not be created: " + LibraryMessage();
        RemoveFile(memory);
        return false;
    }
    const bool written = format == GisFormat::GeoPackage
                             ? WriteGeoPackage(*data, grid, layers, error)
                             : WriteGeoJson(*data, grid, StemOf(path), layers, error);
    // Closing can still write data, and errors may appear only then. Clearing the error state just
    // before the close makes a failure seen after it one of the closing itself; a mere warning
    // does not spoil the file. When the writing had already failed, the reason is in error by now
    // and is not lost by the reset.
    CPLErrorReset();
    GDALClose(data);
    if (written && CPLGetLastErrorType() >= CE_Failure) {
        error = path + " could not be completed: " + LibraryMessage();
        RemoveFile(memory);
        return false;
    }
    if (!written) {
        RemoveFile(memory);
        return false;
    }
    vsi_l_offset length = 0;
    // FALSE leaves the buffer with the memory file, so the pointer is good only until RemoveFile
    // below.
    const GByte *bytes = VSIGetMemFileBuffer(memory.c_str(), &length, FALSE);
    WholeFile file(path, WholeFile::Durability::Synced);
    if (bytes == nullptr)
        file.Abandon();
    else
        file.Write(std::string_view(reinterpret_cast<const char *>(bytes),
                                    static_cast<std::size_t>(length)));
    const bool committed = file.Commit();
    // Done before the result is looked at, so that the memory is released whether or not the
    // commit succeeded.
    RemoveFile(memory);
    if (!committed) {
        error = "cannot write " + file.Error();
        return false;
    }
    return true;
}

bool ExportGis(const std::string &path, const UtmZone &zone, std::string &error) {
    // Checked here as well as in the calls that follow, so that a wrong name or an unknown zone is
    // reported before the swept areas are computed.
    if (!CheckTarget(path, zone, error))
        return false;
    SweptAreas areas;
    if (!ComputeSweptAreas(areas, error))
        return false;
    return ExportGis(path, zone, areas, error);
}

} // namespace navorel
