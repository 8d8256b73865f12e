#pragma once
// The study of the completed run as one GIS file: a GeoPackage with one layer per kind of
// feature in the run's UTM grid (WGS 84 / UTM, EPSG 326zz north and 327zz south), or an RFC
// 7946 GeoJSON file, one feature collection in WGS 84 longitude and latitude (reprojected
// from the grid, exterior rings counter-clockwise) whose features name their layer in the
// property "layer". The layers are those of StudyLayers. Nothing of Results is touched.

#include "gis/GisFormat.h"
#include "gis/StudyLayers.h"
#include "gis/SweptArea.h"
#include "gis/UtmZone.h"

#include <string>

namespace navorel {

// Writes the file for the given grid zone, replacing a file of that name only once the new
// one is complete. Returns false with the reason in error (nothing is left behind then).
bool ExportGis(const std::string &path, const UtmZone &zone, const SweptAreas &areas,
               std::string &error);

// Any layers in the grid zone, written as the study's are: the file complete or not at all.
bool WriteGisLayers(const std::string &path, const UtmZone &zone,
                    const std::vector<GisLayer> &layers, std::string &error);

// The same after computing the swept areas of the run.
bool ExportGis(const std::string &path, const UtmZone &zone, std::string &error);

} // namespace navorel
