#pragma once
// The geographic trial positions that the trial reading has converted to the grid since
// the trial list of the run was written: how many, and their extent in degrees. The grid
// values carry no zone, so this is what names the UTM zone of a geographic run's grid.

#include "state/Variables_graph.h"

namespace navorel {

struct TConvertedPositions {
    long long Count;
    Extended MinLatitude, MaxLatitude;   // degrees north
    Extended MinLongitude, MaxLongitude; // degrees east
};

inline TConvertedPositions ConvertedPositions{};

inline void ForgetConvertedPositions() { ConvertedPositions = TConvertedPositions{}; }

// Widens the extent by one converted position.
inline void NoteConvertedPosition(Extended latitudeDeg, Extended longitudeDeg) {
    TConvertedPositions &c = ConvertedPositions;
    if (c.Count++ == 0) {
        c.MinLatitude = c.MaxLatitude = latitudeDeg;
        c.MinLongitude = c.MaxLongitude = longitudeDeg;
        return;
    }
    if (latitudeDeg < c.MinLatitude)
        c.MinLatitude = latitudeDeg;
    if (latitudeDeg > c.MaxLatitude)
        c.MaxLatitude = latitudeDeg;
    if (longitudeDeg < c.MinLongitude)
        c.MinLongitude = longitudeDeg;
    if (longitudeDeg > c.MaxLongitude)
        c.MaxLongitude = longitudeDeg;
}

} // namespace navorel
