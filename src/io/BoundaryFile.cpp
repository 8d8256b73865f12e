/*
 * Parses the text row by row into two parallel tables of the run state, where one index means the
 * same row.
 */
#include "io/BoundaryFile.h"

#include "io/ResultFileNames.h"
#include "io/TextReader.h"
#include "state/Variables_graph.h"

namespace navorel {

void ReadBoundaryFile() {
    TextReader file(BoundaryFilePath());
    file.SkipLine();
    std::uint16_t rows = 0;
    while (!file.AtEnd() && rows < MaxBoundaryRows) {
        TPoint first{}, second{};
        first.x = file.ReadDouble();
        first.y = file.ReadDouble();
        second.x = file.ReadDouble();
        second.y = file.ReadDouble();
        // Blank lines at the end of the file hold no further row.
        if (!file.LastNumberFromToken())
            break;
        file.SkipLine();
        // Raised before storing, so the first row lands at index 1.
        ++rows;
        State.BoundaryLine1[rows] = first;
        State.BoundaryLine2[rows] = second;
    }
    // Table entries past this count are not cleared.
    State.BoundaryRowCount = rows;
}

} // namespace navorel
