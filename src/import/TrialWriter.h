#pragma once
// Trial files written for the run: the four layouts it reads (heading from a compass
// column or from two antennas, positions in the UTM grid or as latitude and longitude),
// with every number in the shortest text that reads back to the same value in the cell
// the trial reader puts it in (times and geographic degrees as doubles, headings and grid
// positions as extended). A written trial therefore gives the run exactly the records it
// was made of.

#include "state/Variables_graph.h"

#include <string>
#include <vector>

namespace navorel {

enum class TrialLayout { CompassUtm, CompassLatLon, PositionsUtm, PositionsLatLon };

inline bool LayoutHasCompass(TrialLayout layout) {
    return layout == TrialLayout::CompassUtm || layout == TrialLayout::CompassLatLon;
}
inline bool LayoutIsLatLon(TrialLayout layout) {
    return layout == TrialLayout::CompassLatLon || layout == TrialLayout::PositionsLatLon;
}
// The values of navorel-batch's --heading and --coordinates that read the layout.
inline const char *HeadingOption(TrialLayout layout) {
    return LayoutHasCompass(layout) ? "compass" : "positions";
}
inline const char *CoordinatesOption(TrialLayout layout) {
    return LayoutIsLatLon(layout) ? "latlon" : "utm";
}

// One time step of a trial. The layout says which fields are used: the heading with a
// compass; the grid or the geographic position of the reference point (the starboard
// antenna with two antennas); the port antenna's position with two antennas.
struct ImportedRecord {
    double Time = 0;                    // seconds
    Extended Heading = 0;               // degrees clockwise from north
    Extended Easting = 0, Northing = 0; // metres
    double Latitude = 0, Longitude = 0; // decimal degrees, positive north and east
    Extended PortEasting = 0, PortNorthing = 0;
    double PortLatitude = 0, PortLongitude = 0;
};

struct TrialText {
    std::string Starboard; // the single file with a compass
    std::string Port;      // with two antennas only
};

// The file text of a trial: a title line, then one line per record, lines ending in CR LF.
// Geographic positions of two antennas go into the degree columns as decimal degrees with
// 0 minutes, so that the run reads the very degrees it was given.
TrialText WriteTrialText(TrialLayout layout, const std::vector<ImportedRecord> &records);

// The shortest decimal text that reads back to the value (plain or with an exponent).
std::string ShortestText(double value);
std::string ShortestText(Extended value);

// The file name of a trial made from an input file's stem: "<stem>.txt" with a compass,
// "<stem>S.txt" for the starboard file with two antennas (its port file is found by the
// run's rule, every letter S replaced by P).
std::string TrialFileNameFor(const std::string &stem, TrialLayout layout);

} // namespace navorel
