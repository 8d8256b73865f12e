#pragma once
// The comparison of scenarios drawn and reported: every scenario's outermost boundaries
// overlaid on the grid, each in its colour of a palette that stays apart for colour-blind
// readers (ScenarioColour), the area between the baseline's outermost boundaries veiled;
// and the report, a PDF with that picture, a page per axis with the widths of every
// scenario along the stations and the table of their changes, and the manifests of all
// sets with their inputs' SHA-256.

#include "compare/ResultSet.h"

#include <QRectF>

#include <string>
#include <vector>

class QPainter;

namespace navorel {

// Draws the overlaid boundaries into area, with the grid and a legend of one entry per
// scenario.
void DrawComparison(QPainter &painter, const QRectF &area, const std::vector<TResultSet> &sets);

// The picture as PNG, SVG or PDF, by the file's extension.
bool WriteComparisonPicture(const std::string &path, const std::vector<TResultSet> &sets,
                            std::string &error);

bool WriteComparisonReport(const std::string &path, const std::vector<TResultSet> &sets,
                           std::string &error);

} // namespace navorel
