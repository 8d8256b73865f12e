#include "area/GridHeadings.h"

#include "geo/GridConvergence.h"
#include "io/NumberWriter.h"
#include "state/ExtraOptions.h"
#include "state/RunRecords.h"
#include "state/Variables_graph.h"

#include <cfenv>
#include <cmath>

namespace navorel {

void ApplyGridConvergence() {
    if (!ExtraOptions.GridHeadings || !State.RunOptions.LatLonInput)
        return;
    TCurrentTrack &t = State.CurrentTrack;
    // The position as the trial reader converts it: decimal degrees in the degree cells
    // with a compass, degrees and minutes (added as they stand) with two antennas.
    Extended latitude = t.StarboardLatDeg;
    Extended longitude = t.StarboardLonDeg;
    if (!State.RunOptions.HeadingFromCompass) {
        latitude = static_cast<Extended>(t.StarboardLatDeg) + t.StarboardLatMin / 60.0L;
        longitude = static_cast<Extended>(t.StarboardLonDeg) + t.StarboardLonMin / 60.0L;
    }
    // A position that the projection cannot take (beyond a pole, or not a number) leaves
    // the heading as read; the run's floating-point checks see none of this.
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    const Extended gammaDeg = GridConvergenceDeg(latitude, longitude);
    const bool usable = std::isfinite(gammaDeg) && std::fabs(latitude) <= 90;
    if (usable) {
        const Extended heading = t.Heading;
        Extended grid = heading - gammaDeg;
        if (heading >= 0 && heading < 360) {
            if (grid < 0)
                grid += 360;
            else if (grid >= 360)
                grid -= 360;
            if (grid >= 360) // a tiny negative value that the turn carried onto 360
                grid = 0;
        }
        t.Heading = grid;
        ConvergenceRange.MinDeg =
            ConvergenceRange.Records == 0 ? gammaDeg : std::fmin(ConvergenceRange.MinDeg, gammaDeg);
        ConvergenceRange.MaxDeg =
            ConvergenceRange.Records == 0 ? gammaDeg : std::fmax(ConvergenceRange.MaxDeg, gammaDeg);
        ++ConvergenceRange.Records;
    }
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
}

std::string ConvergenceRangeText() {
    if (ConvergenceRange.Records == 0)
        return "Grid headings: no geographic positions, headings used as read.";
    std::string text = "Headings turned from true to grid north by ";
    AppendFixed(text, ConvergenceRange.MinDeg, 3);
    text += " to ";
    AppendFixed(text, ConvergenceRange.MaxDeg, 3);
    text += " deg (";
    AppendInteger(text, ConvergenceRange.Records);
    text += " records).";
    return text;
}

} // namespace navorel
