/*
 * Turns trial records into the text of one or two files, held in memory. Each record adds a line
 * to the starboard text and, with two antennas, a line to the port text, so the two stay in step.
 * Numbers share one conversion and lines one joining routine, which keeps number form, separators
 * and line ends alike in both files.
 */
#include "import/TrialWriter.h"

#include <charconv>

namespace navorel {

namespace {

// Without a precision, to_chars gives the fewest digits that read back to the value in type T,
// whatever the locale: 0.1 stays "0.1". It writes no terminator, so the length comes from
// result.ptr.
template <typename T> void AppendShortest(std::string &out, T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendLine(std::string &out, std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string &f : fields) {
        if (!first)
            out += ' ';
        out += f;
        first = false;
    }
    out += "\r\n";
}

} // namespace

std::string ShortestText(double value) {
    std::string text;
    AppendShortest(text, value);
    return text;
}

// Converted in its own type; going through double first could lose digits.
std::string ShortestText(Extended value) {
    std::string text;
    AppendShortest(text, value);
    return text;
}

TrialText WriteTrialText(TrialLayout layout, const std::vector<ImportedRecord> &records) {
    TrialText text;
    // The title lines hold as many words as the layout has columns, so the reader passes
    // over them as one unreadable line.
    switch (layout) {
    case TrialLayout::CompassUtm:
        AppendLine(text.Starboard, {"Time[s]", "Hdg[deg]", "E[m]", "N[m]"});
        break;
    case TrialLayout::CompassLatLon:
        AppendLine(text.Starboard, {"Time[s]", "Hdg[deg]", "Lat[deg]", "Lon[deg]"});
        break;
    case TrialLayout::PositionsUtm:
        AppendLine(text.Starboard, {"Time[s]", "E[m]", "N[m]"});
        AppendLine(text.Port, {"Time[s]", "E[m]", "N[m]"});
        break;
    case TrialLayout::PositionsLatLon:
        AppendLine(text.Starboard, {"Time[s]", "Lat[deg]", "Lat[min]", "Lon[deg]", "Lon[min]"});
        AppendLine(text.Port, {"Time[s]", "Lat[deg]", "Lat[min]", "Lon[deg]", "Lon[min]"});
        break;
    }
    for (const ImportedRecord &r : records) {
        // Made once per record, so both antennas' lines carry the same time text.
        const std::string time = ShortestText(r.Time);
        switch (layout) {
        case TrialLayout::CompassUtm:
            AppendLine(text.Starboard, {time, ShortestText(r.Heading), ShortestText(r.Easting),
                                        ShortestText(r.Northing)});
            break;
        case TrialLayout::CompassLatLon:
            AppendLine(text.Starboard, {time, ShortestText(r.Heading), ShortestText(r.Latitude),
                                        ShortestText(r.Longitude)});
            break;
        case TrialLayout::PositionsUtm:
            AppendLine(text.Starboard, {time, ShortestText(r.Easting), ShortestText(r.Northing)});
            AppendLine(text.Port,
                       {time, ShortestText(r.PortEasting), ShortestText(r.PortNorthing)});
            break;
        case TrialLayout::PositionsLatLon:
            // Five fields, as in the title: a latitude of 54.5 is written as "54.5 0", the
            // fraction staying in the degrees.
            AppendLine(text.Starboard,
                       {time, ShortestText(r.Latitude), "0", ShortestText(r.Longitude), "0"});
            AppendLine(text.Port, {time, ShortestText(r.PortLatitude), "0",
                                   ShortestText(r.PortLongitude), "0"});
            break;
        }
    }
    return text;
}

// Only the name of the single or starboard file is made here: "run" gives "run.txt" or "runS.txt".
std::string TrialFileNameFor(const std::string &stem, TrialLayout layout) {
    return LayoutHasCompass(layout) ? stem + ".txt" : stem + "S.txt";
}

} // namespace navorel
