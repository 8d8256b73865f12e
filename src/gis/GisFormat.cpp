#include "gis/GisFormat.h"

#include <algorithm>
#include <cctype>

namespace navorel {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

GisFormat GisFormatOf(const std::string &path) {
    const std::string lower = Lower(path);
    if (EndsWith(lower, ".gpkg"))
        return GisFormat::GeoPackage;
    if (EndsWith(lower, ".geojson") || EndsWith(lower, ".json"))
        return GisFormat::GeoJson;
    return GisFormat::Unknown;
}

} // namespace navorel
