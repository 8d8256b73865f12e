#pragma once
// The colours that tell scenarios apart in pictures of several result sets: Okabe and
// Ito's palette, distinct under every common colour vision deficiency, the yellow last as
// it shows least on white.

#include <QColor>

#include <cstddef>

namespace navorel {

inline QColor ScenarioColour(std::size_t index) {
    static const QColor Palette[] = {
        QColor(0, 114, 178), QColor(213, 94, 0),   QColor(0, 158, 115), QColor(204, 121, 167),
        QColor(230, 159, 0), QColor(86, 180, 233), QColor(0, 0, 0),     QColor(240, 228, 66)};
    return Palette[index % (sizeof Palette / sizeof Palette[0])];
}

inline constexpr std::size_t ScenarioColours = 8;

} // namespace navorel
