/*
 * Computes displacements from the library's extended sine and cosine, as a pair or one product at
 * a time, and retries chosen products by the screened fast route first.
 */
#include "area/Displacement.h"

namespace navorel {

// Out of line: the library's route is the rare case of the placement loop.

TDisplacement LibraryDisplacement(double radius, Extended betaRad) {
    return {static_cast<double>(radius * std::sin(betaRad)),
            static_cast<double>(radius * std::cos(betaRad))};
}

namespace displacement {

double LibrarySinProduct(double radius, Extended betaRad) {
    return static_cast<double>(radius * std::sin(betaRad));
}

double LibraryCosProduct(double radius, Extended betaRad) {
    return static_cast<double>(radius * std::cos(betaRad));
}

TDisplacement RetryDisplacement(double radius, Extended betaRad, TDisplacement d, bool redoX,
                                bool redoY) {
    TSinCos sc;
    // A refused bearing or radius leaves sc unset; testing fast first below keeps it from being
    // read.
    const bool fast = std::isless(std::fabs(radius), MaxRadius) && FastSinCos(betaRad, sc);
    // ScreenedProduct writes d.dx even when it fails, so the library's product must then replace
    // it.
    if (redoX && !(fast && ScreenedProduct(radius, sc.sin, d.dx)))
        d.dx = LibrarySinProduct(radius, betaRad);
    if (redoY && !(fast && ScreenedProduct(radius, sc.cos, d.dy)))
        d.dy = LibraryCosProduct(radius, betaRad);
    return d;
}

} // namespace displacement

} // namespace navorel
