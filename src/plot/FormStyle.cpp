/*
 * Builds the shared form font from families in order of preference, with a sans-serif hint for
 * when none of them is installed.
 */
#include "plot/FormStyle.h"

#include <QStringList>

namespace navorel {

QFont FormFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

} // namespace navorel
