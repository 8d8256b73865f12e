#pragma once
// The study of the completed run as layers of features in grid coordinates, ready to be
// written to a GIS file: the axes, their stations, the area boundaries, the swept areas,
// the reference-point tracks and the chart features by type. Plain data, no GIS library.

#include "gis/SweptArea.h"

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace navorel {

enum class GisGeometryKind { Point, LineString, MultiPolygon };
enum class GisFieldType { Integer, Real, Text };

struct GisField {
    std::string Name;
    GisFieldType Type;
};

// std::monostate: a value that does not apply, written as null.
using GisValue = std::variant<long long, double, std::string, std::monostate>;

struct GisFeature {
    std::vector<GisValue> Values;     // one per field of the layer, in field order
    std::vector<TPoint> Points;       // the point, or the points of the line string
    std::vector<GisPolygon> Polygons; // the parts of a multipolygon (none: empty)
};

struct GisLayer {
    std::string Name;
    GisGeometryKind Kind;
    std::vector<GisField> Fields;
    std::vector<GisFeature> Features;
};

// The layers, in this order:
//  - "axes": one line per axis, start to stop (axis, discretization_m, bearing_deg,
//    stations);
//  - "stations": the reported stations on their axes (axis, station, distance_m);
//  - "boundaries": per axis six lines from the boundary file, the outermost, mean and
//    two-standard-deviation boundaries towards the right-hand and the left-hand side seen
//    from the axis start (axis, kind "outermost" | "mean" | "two_sd", side "right" |
//    "left"); an axis with fewer than two stations has none; with
//    ExtraOptions.ToleranceLines also the kind "tolerance", the tolerance bounds of the
//    chosen coverage and confidence, a line per side for every run of two or more stations
//    that two passages or more reached;
//  - "swept_area_passages": per passage its swept area (passage, trial, records, area_m2);
//  - "swept_area": the union over all passages (passages, area_m2);
//  - "tracks": per passage the line of its reference point, from its track file
//    (passage, trial, records); a passage of fewer than two records has none;
//  - "chart_type_1" .. "chart_type_5": the chart features, lines for types 1, 2 and 5
//    (feature, file, points; type 1 moved from its relative coordinates into the grid),
//    points for types 3 and 4 (feature, file, point); with the clearances of the run they
//    are named by what they draw: "coast", "fairway_edge", "red_marks", "green_marks" and
//    "lines_type_5", and each feature carries its role in the clearances and whether it was
//    measured (role "obstacle" | "edge" | "line" | "off", status "measured" | "file not
//    found" | "no points" | "left out");
//  - with the clearances of the run: "clearances", per passage and chart feature the line
//    from the feature's closest point to the hull's (passage, trial, feature, file,
//    clearance_m, step, time_s, contact, track_crossed, role, crossings: for a line to
//    cross how often the hull crossed it, else null); and "station_widths", per station
//    of every axis its cross-section from the right-hand edge to the left-hand one (or,
//    without both, across the outermost extents), with the edges, the probabilities of
//    reaching them and the swept widths (null where a value does not apply); and
//    "track_segments", each passage's reference-point track from one time step to the
//    next (passage, step, time_s, duration_s, speed_mps, speed_kn).
// Reads the boundary file and the track files of the completed run; returns false with a
// message naming the file that could not be read, or when no run has completed.
bool StudyLayers(const SweptAreas &areas, std::vector<GisLayer> &layers, std::string &error);

// The rows of the boundary file of the completed run, each with its six points as the file
// orders them: the outermost, the mean and the two-standard-deviation boundary, each a
// pair of the first-side and the second-side point. False with a message naming the file
// when it cannot be read or its readable rows are not the stations the run reported.
bool ReadBoundaryRows(std::vector<std::array<TPoint, 6>> &rows, std::string &error);

} // namespace navorel
