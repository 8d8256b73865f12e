#pragma once
// Passage processing: the ship moved through every passage for one axis.

#include "area/Displacement.h"
#include "geo/Angles.h"
#include "state/RunHost.h"
#include "state/Variables_graph.h"

#include <cmath>
#include <cstdint>

namespace navorel {

// Prepares the contours, then reads every trial record by record, places the contours and
// hands every dense point to the station update of the axis.
void obliczenia_wodnic(RunHost &host, std::uint8_t axis);

// Places points 1..count of a contour at the record's position and heading into
// PlacedContour.
void PlaceContour(const Table<TContourPoint, MaxDensePoints> &contour, std::uint16_t count,
                  const TTrackRecord &record, std::int16_t northOrientation);
// Overload for the hull contour's table.
void PlaceContour(const Table<TContourPoint, MaxHullPoints> &contour, std::uint16_t count,
                  const TTrackRecord &record, std::int16_t northOrientation);

// The same into placed[0 .. count - 1], for contours placed away from PlacedContour.
void PlaceContourInto(const Table<TContourPoint, MaxDensePoints> &contour, std::uint16_t count,
                      const TTrackRecord &record, std::int16_t northOrientation, TPoint *placed);

// One contour point placed at the record's position and heading.
inline TPoint PlacePoint(const TContourPoint &point, const TTrackRecord &record,
                         std::int16_t northOrientation) {
    // Grid bearing from the reference point to the contour point, clockwise from north;
    // the north orientation turns the whole contour about the reference point.
    const Extended betaDeg = record.Heading - point.angle + northOrientation;
    const Extended betaRad = betaDeg * DegToRad;
    // Each displacement, radius * sinl(beta) and radius * cosl(beta), is rounded to a double
    // before it is added to the position (computed by a faster route to the same doubles).
    const TDisplacement d = PlacedDisplacement(point.radius, betaRad);
    return {static_cast<double>(record.Easting + d.dx),
            static_cast<double>(record.Northing + d.dy)};
}

// Stores the placed hull contour of time step n of passage p (PositionHistory on the first
// axis; the passage contour file when extra files are saved).
void StorePassagePositions(std::uint16_t n, std::uint8_t p, std::uint8_t axis);

} // namespace navorel
