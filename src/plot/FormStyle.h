#pragma once
// The look that both windows share: the form font and the colours of the plot and of the
// forms.

#include <QColor>
#include <QFont>

namespace navorel {

// The forms' font: a sans-serif face at 11 pixels (8 points on a 96 dpi screen), fixed in
// pixels so that the controls' texts fit their designed sizes whatever the screen's text
// scaling. Liberation Sans first, with the usual sans-serif faces after it.
QFont FormFont();

inline const QColor FormBlue{0, 0, 255};       // background of both windows and the plot
inline const QColor LabelWhite{255, 255, 255}; // texts of the main window's labels
inline const QColor LabelGrey{128, 128, 128};  // texts of the plotter's labels

} // namespace navorel
