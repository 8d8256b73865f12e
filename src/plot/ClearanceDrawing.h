#pragma once
// The closest approaches of one passage to the chart features, drawn over the plot: for each
// feature a short magenta line from the feature's closest point to the hull's closest point,
// with the distance in metres beside its middle. A contact (distance 0) is a ring around the
// point of contact.

#include "plot/PlotView.h"

#include <vector>

class QPainter;

namespace navorel {

inline const char *const ClosestApproachCaption = "Closest approach:";

// How many of a passage's features are drawn, the nearest first: more lines than these
// crowd the plot around the passage's track, and the clearance files hold them all.
inline constexpr std::size_t ClosestApproachesDrawn = 5;

struct ClosestApproachLine {
    TPoint FeaturePoint{}; // grid coordinates
    TPoint HullPoint{};
    double Distance = 0; // metres
};

void DrawClosestApproaches(QPainter &painter, const PlotView &view,
                           const std::vector<ClosestApproachLine> &lines);

} // namespace navorel
