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

// The plot's colours, in the window, the pictures, the figures and their legends: the
// grid, the chart features by type, the axes, the outermost boundaries and the tolerance
// bounds.
inline const QColor GridGrey{128, 128, 128};
inline const QColor Type1White{255, 255, 255};
inline const QColor Type2Aqua{0, 255, 255};
inline const QColor Type3Red{255, 0, 0};
inline const QColor Type4Lime{0, 255, 0};
inline const QColor Type5Brown{216, 140, 76};
inline const QColor AxisSilver{192, 192, 192};
inline const QColor BoundaryRed{255, 0, 0};
inline const QColor ToleranceGreen{0, 255, 0};

// The colour of a chart feature of type 1 to 5 (any other type has none).
inline QColor FeatureColour(int type) {
    switch (type) {
    case 1:
        return Type1White;
    case 2:
        return Type2Aqua;
    case 3:
        return Type3Red;
    case 4:
        return Type4Lime;
    case 5:
        return Type5Brown;
    default:
        return QColor();
    }
}

} // namespace navorel
