#pragma once
// Passage processing: the ship moved through every passage for one axis.

#include "app/RunHost.h"
#include "state/Variables_graph.h"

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

// Stores the placed hull contour of time step n of passage p (PositionHistory on the first
// axis; the passage contour file when extra files are saved).
void StorePassagePositions(std::uint16_t n, std::uint8_t p, std::uint8_t axis);

} // namespace navorel
