#pragma once
// The boundaries of every scenario as one GIS layer, "boundaries", with the attribute
// "scenario": per scenario, axis, kind (outermost, mean, mean_2sd, tolerance) and side
// (right, left seen from the axis start) a line along every run of stations that passages
// reached. With it the layer "axes", the baseline's axes.

#include "compare/ResultSet.h"
#include "gis/UtmZone.h"

#include <string>
#include <vector>

namespace navorel {

bool WriteComparisonGis(const std::string &path, const UtmZone &zone,
                        const std::vector<TResultSet> &sets, std::string &error);

} // namespace navorel
