/*
 * Turns the result sets into two line layers, the baseline's axes and every set's boundaries, and
 * hands both to WriteGisLayers in one call. There must be at least one set, since front() supplies
 * the axes. Each feature lists its values in the order of its layer's fields, so the two lists
 * have to change together.
 */
#include "comparison/ComparisonGis.h"

#include "gis/GisExport.h"

namespace navorel {

bool WriteComparisonGis(const std::string &path, const UtmZone &zone,
                        const std::vector<TResultSet> &sets, std::string &error) {
    GisLayer axes{"axes",
                  GisGeometryKind::LineString,
                  {{"axis", GisFieldType::Integer},
                   {"discretization_m", GisFieldType::Real},
                   {"stations", GisFieldType::Integer}},
                  {}};
    const std::vector<TComparedAxis> &baseAxes = sets.front().Axes;
    for (std::size_t a = 0; a < baseAxes.size(); ++a) {
        const TComparedAxis &axis = baseAxes[a];
        // Axes are numbered from 1 here and in the boundaries layer, so the axis attribute links
        // the two layers.
        axes.Features.push_back({{static_cast<long long>(a + 1), axis.Discretization,
                                  static_cast<long long>(axis.Stations.size())},
                                 {{axis.StartX, axis.StartY}, {axis.StopX, axis.StopY}},
                                 {}});
    }
    GisLayer boundaries{"boundaries",
                        GisGeometryKind::LineString,
                        {{"scenario", GisFieldType::Text},
                         {"axis", GisFieldType::Integer},
                         {"kind", GisFieldType::Text},
                         {"side", GisFieldType::Text}},
                        {}};
    // One side can give several lines, or none where the kind is nowhere known. The vector that
    // BoundaryLines returns lives until its loop ends, so the points can be moved out of it.
    for (const TResultSet &set : sets)
        for (std::size_t a = 0; a < set.Axes.size(); ++a)
            for (int kind = 0; kind < BoundaryKinds; ++kind)
                for (const bool right : {true, false})
                    for (std::vector<TPoint> &line :
                         BoundaryLines(set.Axes[a], static_cast<BoundaryKind>(kind), right))
                        boundaries.Features.push_back({{set.Name, static_cast<long long>(a + 1),
                                                        std::string(BoundaryKindNames[kind]),
                                                        std::string(right ? "right" : "left")},
                                                       std::move(line),
                                                       {}});
    return WriteGisLayers(path, zone, {axes, boundaries}, error);
}

} // namespace navorel
