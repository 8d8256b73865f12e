/*
 * Joins names to ResultsDir() with no separator between, so that string has to end in one.
 */
#include "io/ResultFileNames.h"

#include "io/NumberWriter.h"
#include "state/Variables_graph.h"

namespace navorel {

std::string BoundaryFilePath() { return ResultsDir() + BoundaryFileName; }

std::string PassageContourFileName(int passage) {
    // Passage 7 gives "passage  7.txt" with two blanks; 1000 lengthens the name, not cut.
    return ResultsDir() + "passage" + FormatInteger(passage, 3) + ".txt";
}

std::string StationExtentFileName(int axis, int station) {
    return ResultsDir() + "pasy" + FormatInteger(axis, 4) + "." + FormatInteger(station, 4);
}

std::string CollisionFileName(int axis) {
    return ResultsDir() + "p.c" + FormatInteger(axis, 4) + ".txt";
}

} // namespace navorel
