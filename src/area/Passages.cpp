#include "area/Passages.h"

#include "area/HullContour.h"
#include "area/Stations.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "io/TrialFiles.h"
#include "state/FloatingPoint.h"
#include "stats/GridConvergence.h"

#include <cmath>
#include <string>

namespace navorel {

namespace {

// pi/180 in extended precision: degrees to radians.
constexpr Extended RadiansPerDegree = 0.017453292519943295769L;

template <std::size_t N>
void PlacePoints(const Table<TContourPoint, N> &contour, std::uint16_t count,
                 const TTrackRecord &record, std::int16_t northOrientation) {
    std::size_t n = count;
    if (n > N)
        n = N;
    if (n > MaxDensePoints)
        n = MaxDensePoints;
    const TContourPoint *point = contour.begin();
    TPoint *placed = State.PlacedContour.begin();
    for (std::size_t i = 0; i < n; ++i) {
        // Grid bearing from the reference point to the contour point, clockwise from
        // north; the north orientation turns the whole contour about the reference point.
        const Extended betaDeg = record.Heading - point[i].angle + northOrientation;
        const Extended betaRad = betaDeg * RadiansPerDegree;
        // Each displacement is rounded to a double before it is added to the position.
        const double dx = static_cast<double>(point[i].radius * std::sin(betaRad));
        const double dy = static_cast<double>(point[i].radius * std::cos(betaRad));
        placed[i].x = static_cast<double>(record.Easting + dx);
        placed[i].y = static_cast<double>(record.Northing + dy);
    }
}

} // namespace

void PlaceContour(const Table<TContourPoint, MaxDensePoints> &contour, std::uint16_t count,
                  const TTrackRecord &record, std::int16_t northOrientation) {
    PlacePoints(contour, count, record, northOrientation);
}

void PlaceContour(const Table<TContourPoint, MaxHullPoints> &contour, std::uint16_t count,
                  const TTrackRecord &record, std::int16_t northOrientation) {
    PlacePoints(contour, count, record, northOrientation);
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
    if (!State.RunOptions.SaveExtraFiles)
        return;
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
    std::size_t hullCount = State.HullCount;
    if (hullCount > MaxHullPoints)
        hullCount = MaxHullPoints;
    for (std::size_t i = 1; i <= hullCount; ++i) {
        TContourPoint &point = State.HullContour[i];
        ContourToPolar(point.x, point.y, point.radius, point.angle);
    }
    DensifyContour();
    WriteDenseContourFile();
    CheckFloatingPointFaults();

    const std::size_t passages = State.TrialCount < MaxPassages ? State.TrialCount : MaxPassages;
    const std::int16_t northOrientation = State.RunOptions.NorthOrientation;
    std::string status;
    for (std::size_t p = 1; p <= passages; ++p) {
        const std::string &trial = State.TrialList[p];
        OpenTrial(trial);
        host.ShowPassage("Passage computed: " + NamePart(trial));
        host.RepaintPassage();

        std::uint16_t n = 0;
        // A record cut short by the end of the file ends the passage and does not count.
        while (n < MaxRecords && !EndOfTrial() && ReadTrackRecord()) {
            ApplyGridConvergence(); // a true heading turned to grid, when asked
            ++n;
            status = "Lines calculated: ";
            AppendInteger(status, n);
            host.ShowStatus(status);
            host.RepaintStatus();

            PlaceContour(State.HullContour, State.HullCount, State.CurrentTrack, northOrientation);
            StorePassagePositions(n, static_cast<std::uint8_t>(p), axis);
            AppendTrackLine(trial);

            PlaceContour(State.DenseContour, State.DenseCount, State.CurrentTrack,
                         northOrientation);
            const TPoint *placed = State.PlacedContour.begin();
            const std::size_t denseCount =
                State.DenseCount < MaxDensePoints ? State.DenseCount : MaxDensePoints;
            for (std::size_t k = 0; k < denseCount; ++k)
                UpdateStationExtents(axis, placed[k].x, placed[k].y);
        }

        StorePassageExtents(static_cast<std::uint8_t>(p), axis);
        SetUpStations(axis); // the stations start empty for the next passage
        CloseTrial();
        State.RecordCount[p] = n;
        CheckFloatingPointFaults();
    }
}

} // namespace navorel
