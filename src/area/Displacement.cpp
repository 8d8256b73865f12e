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

} // namespace displacement

} // namespace navorel
