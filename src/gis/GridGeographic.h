#pragma once
// Grid coordinates of a UTM zone of WGS 84 back to latitude and longitude, by the
// projection library of GDAL (PROJ's exact transverse Mercator): for the coordinates shown
// under the pointer and the meridian convergence at a figure's centre.

#include "gis/UtmZone.h"

#include <memory>

namespace navorel {

class GridGeographic {
  public:
    // The conversion of the zone's grid; not Usable for an unknown zone, or when the
    // projection library does not know the grid.
    explicit GridGeographic(const UtmZone &zone);
    ~GridGeographic();
    GridGeographic(const GridGeographic &) = delete;
    GridGeographic &operator=(const GridGeographic &) = delete;

    bool Usable() const { return impl_ != nullptr; }
    const UtmZone &Zone() const { return zone_; }

    // Latitude (north) and longitude (east) in degrees of a grid point; false when the
    // point has none (far outside the zone, or not finite).
    bool ToGeographic(double easting, double northing, double &latitudeDeg,
                      double &longitudeDeg) const;

    // The meridian convergence in degrees at a grid point: the bearing of grid north
    // clockwise from true north, positive east of the central meridian in the north.
    bool ConvergenceDeg(double easting, double northing, double &convergenceDeg) const;

  private:
    struct Impl;
    UtmZone zone_;
    std::unique_ptr<Impl> impl_;
};

} // namespace navorel
