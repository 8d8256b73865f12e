#include "io/ShipContour.h"

#include "io/TextReader.h"
#include "state/Variables_graph.h"

namespace navorel {

namespace {

long long LastPointCount = 0;

} // namespace

void ReadShipContour() {
    TextReader ship(State.ShipFile, true); // never waits on a FIFO named as the ship file
    ship.SkipLine();
    ship.SkipLine();
    // A pair counts when both numbers are valid tokens: a line that does not begin with
    // two numbers ends the list, and so does the end of the file. Pairs beyond the table
    // are counted for the input checks but not stored.
    long long points = 0;
    for (;;) {
        const double x = ship.ReadDouble();
        const bool xFromToken = ship.LastNumberFromToken();
        const double y = ship.ReadDouble();
        const bool yFromToken = ship.LastNumberFromToken();
        ship.SkipLine();
        if (ship.TakeReadError() || !xFromToken || !yFromToken)
            break;
        ++points;
        if (points <= static_cast<long long>(MaxHullPoints)) {
            TContourPoint &p = State.HullContour[static_cast<std::size_t>(points)];
            p.x = x;
            p.y = y;
        }
    }
    State.HullCount = static_cast<std::uint16_t>(
        points <= static_cast<long long>(MaxHullPoints) ? points : MaxHullPoints);
    LastPointCount = points;
}

long long LastShipContourPointCount() { return LastPointCount; }

} // namespace navorel
