/*
 * Converts grid points of one zone to degrees through a transformation that the constructor builds
 * once and keeps behind Impl, which spares the header the GDAL types. If any part of the set-up
 * fails, impl_ stays null and both conversions return false.
 */
#include "gis/GridGeographic.h"

#include "geo/GridConvergence.h"

#include <cpl_error.h>
#include <ogr_spatialref.h>

#include <cmath>

namespace navorel {

struct GridGeographic::Impl {
    OGRSpatialReference grid, geographic;
    std::unique_ptr<OGRCoordinateTransformation> toGeographic;
};

GridGeographic::GridGeographic(const UtmZone &zone) : zone_(zone) {
    if (!zone.Known())
        return;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    auto impl = std::make_unique<Impl>();
    const bool known = impl->grid.importFromEPSG(UtmEpsgCode(zone)) == OGRERR_NONE &&
                       impl->geographic.importFromEPSG(4326) == OGRERR_NONE;
    if (known) {
        // Easting then northing in, longitude then latitude out, whatever the EPSG order.
        impl->grid.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        impl->geographic.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        impl->toGeographic.reset(OGRCreateCoordinateTransformation(&impl->grid, &impl->geographic));
    }
    CPLPopErrorHandler();
    if (impl->toGeographic != nullptr)
        impl_ = std::move(impl);
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
GridGeographic::~GridGeographic() = default;

bool GridGeographic::ToGeographic(double easting, double northing, double &latitudeDeg,
                                  double &longitudeDeg) const {
    if (impl_ == nullptr || !std::isfinite(easting) || !std::isfinite(northing))
        return false;
    double x = easting, y = northing;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const bool done = impl_->toGeographic->Transform(1, &x, &y) != 0;
    CPLPopErrorHandler();
    // Points that cannot be projected may come back as infinite values, so the result is tested
    // too, and the outputs are set only once it has passed.
    if (!done || !std::isfinite(x) || !std::isfinite(y) || std::fabs(y) > 90)
        return false;
    longitudeDeg = x;
    latitudeDeg = y;
    return true;
}

bool GridGeographic::ConvergenceDeg(double easting, double northing, double &convergenceDeg) const {
    double latitude = 0, longitude = 0;
    if (!ToGeographic(easting, northing, latitude, longitude))
        return false;
    // Zones are 6 degrees wide and zone 1 is centred on 177 west: zone 33 gives 6 * 33 - 183 = 15
    // degrees east.
    const Extended centralMeridian = 6 * static_cast<Extended>(zone_.Number) - 183;
    convergenceDeg =
        static_cast<double>(MeridianConvergenceDeg(latitude, longitude, centralMeridian));
    return std::isfinite(convergenceDeg);
}

} // namespace navorel
