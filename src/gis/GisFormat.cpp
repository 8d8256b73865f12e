/*
 * Sorts a file name into an export format by its ending alone; other names come back as Unknown.
 */
#include "gis/GisFormat.h"

#include "io/ResultFiles.h"

namespace navorel {

GisFormat GisFormatOf(const std::string &path) {
    if (EndsWithIgnoringCase(path, ".gpkg"))
        return GisFormat::GeoPackage;
    if (EndsWithIgnoringCase(path, ".geojson") || EndsWithIgnoringCase(path, ".json"))
        return GisFormat::GeoJson;
    return GisFormat::Unknown;
}

} // namespace navorel
