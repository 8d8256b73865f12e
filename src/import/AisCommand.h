#pragma once
// navorel-import ais: AIS logs (NMEA 0183 sentences, or the common CSV exports of AIS
// positions) read once, the passages through a gate cut out and resampled, and written
// into the study: one trial file per passage (Trials/), one ship file per ship and set
// of dimensions (Ships/), a study file with one scenario per ship and dimension set (at
// most 20 passages each, split over further scenarios beyond), and a summary of every
// ship and passage taken or left with the reason. All or nothing: nothing is written
// when an input is refused, and the files are moved into place only when all are
// written.
//
// AIS CSV exports are read by their header: the columns of time, MMSI, latitude and
// longitude (required), speed and course over ground, true heading, name, ship type and
// the antenna's distances A, B, C, D (or length and width, the antenna then taken on the
// centre line amidships), by the names the common exports use, case and blanks aside.
// Times are seconds since 1970, ISO 8601 date and time, or "DD/MM/YYYY HH:MM:SS" (UTC).

#include "import/AisPassages.h"

#include <ostream>
#include <string>
#include <vector>

namespace navorel {

struct AisImportRequest {
    AisPassageOptions Passages;
    std::vector<std::string> Inputs;
    enum class Format { Auto, Nmea, Csv } InputFormat = Format::Auto;
    std::string Study = ".";            // the study folder
    std::string StudyFile = "ais.toml"; // in the study folder; further ones "ais-2.toml"...
    bool Overwrite = false;
};

// A line "A,B,C,D": latitude, longitude of both ends (geographic) or easting, northing
// (grid). With geographic coordinates the zone and hemisphere are those of the line's
// middle unless a zone was given; grid coordinates need the zone ("32N", "33S").
struct AisGateText {
    std::string Gate, GateIn, GateOut;
    std::string Coordinates = "auto"; // auto, latlon, utm
    std::string Zone;                 // "32N"; empty: from the gate
};
// Fills the gate lines, zone and hemisphere of the options; false with a message for an
// unusable line.
bool ResolveAisGates(const AisGateText &text, AisPassageOptions &options, std::string &error);

// Exit status 0 when the study was written, 1 when an input was refused or no passage
// is taken (nothing is written then). The summary and commands go to out, messages to err.
int RunAisImport(const AisImportRequest &request, std::ostream &out, std::ostream &err);

} // namespace navorel
