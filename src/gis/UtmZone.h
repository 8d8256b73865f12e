#pragma once
// UTM zones of WGS 84 as a GIS names them: a zone number 1..60 and a hemisphere, the
// EPSG code of the grid (32601..32660 north, 32701..32760 south) and the text "33N".

#include "state/Numeric.h"

#include <string>

namespace navorel {

struct UtmZone {
    int Number = 0; // 1..60; 0 when no zone is known
    bool South = false;

    bool Known() const { return Number >= 1 && Number <= 60; }
    bool operator==(const UtmZone &) const = default;
};

// "33N", "33n", "7S", "07s": the zone number and N or S, nothing else. Returns false (and
// leaves zone alone) for any other text.
bool ParseUtmZone(const std::string &text, UtmZone &zone);

// "33N" or "33S"; "" for an unknown zone.
std::string UtmZoneText(const UtmZone &zone);

// 32600 + zone in the north, 32700 + zone in the south; 0 for an unknown zone.
int UtmEpsgCode(const UtmZone &zone);

// The zone whose central meridian the grid conversion of the trial positions uses for a
// longitude in degrees east: the standard 6-degree zone, except that a multiple of 6
// degrees west of Greenwich belongs to the zone on its west side (-6 lies in zone 29,
// central meridian -9), as the conversion takes it. 0 outside -180..180 or for NaN.
int UtmZoneOfLongitude(Extended longitudeDeg);

// The grid zone of geographic positions with this extent (degrees): the zone of both
// longitude limits, north when no latitude is negative (the conversion adds the false
// northing of the south below the equator only). Returns false, with the reason in
// error, when the positions lie in more than one zone or on both sides of the equator.
bool UtmZoneOfExtent(Extended minLatitudeDeg, Extended maxLatitudeDeg, Extended minLongitudeDeg,
                     Extended maxLongitudeDeg, UtmZone &zone, std::string &error);

} // namespace navorel
