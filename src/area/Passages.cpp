/*
 * Moves ship contours through the passages of one axis. The placing functions share one template
 * that bounds the point count and leaves the geometry to PlaceRotatedContour; two of them write to
 * the shared State.PlacedContour, the third to the caller's buffer. StorePassagePositions reads
 * that shared contour back, so the hull must be placed there first. The axis run works through
 * SweepPassages instead and raises a noted fault at its end.
 */
#include "area/Passages.h"

#include "area/ContourRotation.h"
#include "area/GridHeadings.h"
#include "area/HullContour.h"
#include "area/PassageFiles.h"
#include "area/PassageSweep.h"
#include "area/Stations.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "io/TrialFiles.h"
#include "state/FloatingPoint.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace navorel {

namespace {

template <std::size_t N>
void PlacePoints(const Table<TContourPoint, N> &contour, std::uint16_t count,
                 const TTrackRecord &record, std::int16_t northOrientation, TPoint *placed) {
    std::size_t n = count;
    // N is the capacity of the source table, so a larger count cannot read past it; placed must
    // have room for n points.
    if (n > N)
        n = N;
    PlaceRotatedContour(contour.begin(), n, record, northOrientation, placed);
}

} // namespace

void PlaceContour(const Table<TContourPoint, MaxDensePoints> &contour, std::uint16_t count,
                  const TTrackRecord &record, std::int16_t northOrientation) {
    PlacePoints(contour, count, record, northOrientation, State.PlacedContour.begin());
}

void PlaceContour(const Table<TContourPoint, MaxHullPoints> &contour, std::uint16_t count,
                  const TTrackRecord &record, std::int16_t northOrientation) {
    PlacePoints(contour, count, record, northOrientation, State.PlacedContour.begin());
}

void PlaceContourInto(const Table<TContourPoint, MaxDensePoints> &contour, std::uint16_t count,
                      const TTrackRecord &record, std::int16_t northOrientation, TPoint *placed) {
    PlacePoints(contour, count, record, northOrientation, placed);
}

void StorePassagePositions(std::uint16_t n, std::uint8_t p, std::uint8_t axis) {
    std::size_t hullCount = State.HullCount;
    if (hullCount > MaxHullPoints)
        hullCount = MaxHullPoints;
    // The placed positions do not depend on the axis: the plotter's history is taken
    // while the first axis is processed.
    if (axis == 1 && n >= 1 && n <= MaxRecords && p >= 1 && p <= MaxPassages) {
        for (std::size_t i = 1; i <= hullCount; ++i)
            State.PositionHistory[i][n][p] = State.PlacedContour[i];
    }
    // The history above is filled whether or not extra files are saved.
    if (!State.RunOptions.SaveExtraFiles)
        return;
    // Each call adds two lines, all x and then all y: points (1, 2) and (3, 4) give "1.000 3.000"
    // and "2.000 4.000". A zero hull count gives two empty lines.
    std::string text;
    for (std::size_t i = 1; i <= hullCount; ++i) {
        if (i > 1)
            text += ' ';
        AppendFixed(text, State.PlacedContour[i].x, 3);
    }
    text += LineEnd;
    for (std::size_t i = 1; i <= hullCount; ++i) {
        if (i > 1)
            text += ' ';
        AppendFixed(text, State.PlacedContour[i].y, 3);
    }
    text += LineEnd;
    AppendResultFile(PassageContourFileName(p), text);
}

void obliczenia_wodnic(RunHost &host, std::uint8_t axis) {
    PassageSweep sweep;
    SweepPassages(host, axis, axis, sweep);
    WriteAxisPassageFiles(axis, sweep);
    // The sweep only notes a fault, and ThrowSweepFault does not return, so the files must be
    // written before it.
    if (sweep.faultAxis != 0)
        ThrowSweepFault(sweep);
}

} // namespace navorel
