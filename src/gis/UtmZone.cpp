/*
 * Converts between UTM zones, their texts and EPSG codes, and picks the zone for positions in
 * degrees. The text parser and the extent check fill the caller's zone as their last step, so a
 * failed call leaves it as it was. The extent check looks up the zone of its west and east limits
 * through the longitude function, whose 0 marks a longitude out of range.
 */
#include "gis/UtmZone.h"

#include <cmath>

namespace navorel {

bool ParseUtmZone(const std::string &text, UtmZone &zone) {
    if (text.size() < 2 || text.size() > 3)
        return false;
    const char hemisphere = text.back();
    if (hemisphere != 'N' && hemisphere != 'n' && hemisphere != 'S' && hemisphere != 's')
        return false;
    int number = 0;
    // With the length limited above, at most two digits get here, so the number cannot overflow;
    // "07S" gives 7.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
    }
    if (number < 1 || number > 60)
        return false;
    zone.Number = number;
    zone.South = hemisphere == 'S' || hemisphere == 's';
    return true;
}

std::string UtmZoneText(const UtmZone &zone) {
    if (!zone.Known())
        return "";
    return std::to_string(zone.Number) + (zone.South ? "S" : "N");
}

int UtmEpsgCode(const UtmZone &zone) {
    if (!zone.Known())
        return 0;
    return (zone.South ? 32700 : 32600) + zone.Number;
}

int UtmZoneOfLongitude(Extended longitudeDeg) {
    // Written as a negated range test because NaN fails both comparisons and so ends here too.
    if (!(longitudeDeg >= -180 && longitudeDeg <= 180))
        return 0;
    // The central meridian the conversion puts under the longitude, as a zone number
    // (central meridian 6 * zone - 183 degrees).
    int zone;
    if (longitudeDeg > -6 && longitudeDeg <= 0)
        zone = 30;
    else if (longitudeDeg > 0 && longitudeDeg < 6)
        zone = 31;
    else {
        // Truncation toward zero: 13 degrees gives k = 2 and zone 33, while -6 and -7 both give k
        // = -1 and zone 29.
        const int k = static_cast<int>(std::trunc(longitudeDeg / 6));
        zone = k > 0 ? k + 31 : k + 30;
    }
    // On the antimeridian the central meridian lies 3 degrees beyond it: +183 degrees is
    // zone 1's -177, -183 degrees zone 60's +177.
    if (zone == 61)
        zone = 1;
    else if (zone == 0)
        zone = 60;
    return zone;
}

bool UtmZoneOfExtent(Extended minLatitudeDeg, Extended maxLatitudeDeg, Extended minLongitudeDeg,
                     Extended maxLongitudeDeg, UtmZone &zone, std::string &error) {
    if (!(std::isfinite(minLatitudeDeg) && std::isfinite(maxLatitudeDeg)) || minLatitudeDeg < -90 ||
        maxLatitudeDeg > 90) {
        error = "the trial positions have latitudes outside -90 to 90 degrees";
        return false;
    }
    const int west = UtmZoneOfLongitude(minLongitudeDeg);
    const int east = UtmZoneOfLongitude(maxLongitudeDeg);
    if (west == 0 || east == 0) {
        error = "the trial positions have longitudes outside -180 to 180 degrees";
        return false;
    }
    if (west != east) {
        error = "the trial positions lie in more than one UTM zone (" + std::to_string(west) +
                " to " + std::to_string(east) + "), so they share no grid";
        return false;
    }
    // Latitude 0 counts as north, so an extent from -1 to 0 is refused and one from 0 to 1 passes.
    if (minLatitudeDeg < 0 && maxLatitudeDeg >= 0) {
        error = "the trial positions lie on both sides of the equator, in two UTM grids";
        return false;
    }
    zone.Number = west;
    zone.South = maxLatitudeDeg < 0;
    return true;
}

} // namespace navorel
