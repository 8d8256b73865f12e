// The ship's parameter file, then what a run makes of a contour that the input checks
// accept: the contour filled every 2 m must have exactly the points that the checks
// counted, and it is placed and written out. A contour the checks refuse still fills no
// more than the table holds.
//
// Input: the ship file.

#include "FuzzSupport.h"

#include "app/Options.h"
#include "area/HullContour.h"
#include "area/Passages.h"
#include "io/ShipContour.h"
#include "state/Variables_graph.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace navorel;
    using fuzz::Expect;

    fuzz::EnterScratchFolder();
    fuzz::WriteScratchFile("ship.txt",
                           std::string_view(reinterpret_cast<const char *>(data), size));
    State.BaseDir = fuzz::ScratchFolder();
    RadioGroup1Click(1); // makes Results
    State.ShipFile = fuzz::ScratchFolder() + "/ship.txt";

    ReadShipContour();
    const long long points = LastShipContourPointCount();
    Expect(points >= 0, "a negative number of contour points");
    Expect(State.HullCount == std::min<long long>(points, MaxHullPoints),
           "HullCount is not the points read, cut to the table");
    if (points < 2)
        return 0;

    const long long dense = DenseContourPointCount();
    DensifyContour();
    Expect(State.DenseCount <= MaxDensePoints, "the dense contour passed its table");
    if (points > static_cast<long long>(MaxHullPoints) ||
        dense > static_cast<long long>(MaxDensePoints))
        return 0;
    Expect(State.DenseCount == dense, "the dense contour is not the one the checks counted");

    WriteDenseContourFile();
    TTrackRecord record{};
    record.Heading = data[0] * 1.5L;
    record.Easting = 408703.133L;
    record.Northing = 6098400.239L;
    PlaceContour(State.DenseContour, State.DenseCount, record, static_cast<std::int16_t>(data[1]));
    PlaceContour(State.HullContour, State.HullCount, record, 0);
    return 0;
}
