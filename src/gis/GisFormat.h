#pragma once
// The kinds of GIS file the study can be written to, told apart by the file's name alone:
// no GIS library is needed to check a name.

#include <string>

namespace navorel {

enum class GisFormat { Unknown, GeoPackage, GeoJson };

// By the name's extension: .gpkg, or .geojson / .json (any case).
GisFormat GisFormatOf(const std::string &path);

} // namespace navorel
