#pragma once
// The swept areas drawn over the plot: the union over all passages filled with a light
// veil and outlined in white, and every passage's own swept area outlined in the colour of
// its contours, dashed. Holes stay open.

#include "gis/SweptArea.h"
#include "plot/PlotView.h"

class QPainter;

namespace navorel {

inline const char *const SweptAreaCaption = "Swept area";

void DrawSweptAreas(QPainter &painter, const PlotView &view, const SweptAreas &areas);

} // namespace navorel
