// navorel-import: trial files for the run from the data users already have.
//   navorel-import csv --columns time=Time,east=X,north=Y,heading=HDG [options] FILE...
//   navorel-import ais --gate LAT,LON,LAT,LON [options] LOG...

#include "import/AisCommand.h"
#include "import/CsvCommand.h"
#include "io/TextReader.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <string>

namespace {

using navorel::CsvOptions;

// "E,N" as two reals.
bool ParsePair(const std::string &text, navorel::Extended &a, navorel::Extended &b) {
    // Split at the first comma: "500000,5800000" gives a = 500000 and b = 5800000. A further comma
    // stays in the second part, for ParseRealToken to judge. The second number is read only when
    // the first was accepted.
    const auto comma = text.find(',');
    return comma != std::string::npos && navorel::ParseRealToken(text.substr(0, comma), a) &&
           navorel::ParseRealToken(text.substr(comma + 1), b);
}

// "A,B-C,..." of whole numbers, each item handed over as a range; false for anything else
// or when the handler refuses an item.
template <typename Handler> bool ParseList(const std::string &text, Handler handle) {
    // An option left out arrives as empty text and is accepted without calling the handler. An
    // empty item within a list, as in "70,,80" or after a closing comma, is refused by the digit
    // test instead.
    if (text.empty())
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // For the last item comma is npos; the count is then larger than what is left, and substr
        // stops at the end of the text.
        const std::string item = text.substr(start, comma - start);
        // Searched from the second character, so a leading dash is not taken for a range: "-5" is
        // tested as a single number and refused for its dash.
        const std::size_t dash = item.find('-', 1);
        long long a = 0, b = 0;
        // With digits only, and at most ten of them, stoll can neither throw nor overflow a long
        // long.
        const auto whole = [](const std::string &s, long long &v) {
            if (s.empty() || s.size() > 10 ||
                s.find_first_not_of("0123456789") != std::string::npos)
                return false;
            v = std::stoll(s);
            return true;
        };
        // "70-79" gives a = 70 and b = 79. "70-" fails on its empty second half, and "1-2-3"
        // because the second half, "2-3", still holds a dash.
        if (dash == std::string::npos
                ? !whole(item, a)
                : !whole(item.substr(0, dash), a) || !whole(item.substr(dash + 1), b))
            return false;
        // A single number becomes a range of itself, so "80" reaches the handler as 80, 80.
        if (dash == std::string::npos)
            b = a;
        // Earlier items have already been handed over when a later one is refused, so a caller
        // must not use what it collected after a false result.
        if (!handle(a, b))
            return false;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

} // namespace

int main(int argc, char **argv) {
    CLI::App app{"navorel-import: trial files for navorel from simulator exports"};
    // Exactly one subcommand must be given; none at all ends as a parse error below.
    app.require_subcommand(1);

    navorel::CsvImportRequest csv;
    // The choices are bound as words and turned into option values after parsing; each default is
    // one of the words its check accepts.
    std::string columns, delimiter = "auto", decimal = "auto", time = "auto", angles = "degrees",
                         convention = "compass", origin, header = "auto";
    CLI::App *csvCommand =
        app.add_subcommand("csv", "delimited simulator exports, one trial file per export");
    csvCommand
        ->add_option("--columns", columns,
                     "KEY=COLUMN,... with keys time, heading, east, north, lat, lon, "
                     "port-east, port-north, port-lat, port-lon; a column by header name "
                     "or number from 1")
        ->required();
    csvCommand->add_option("--delimiter", delimiter, "auto, comma, semicolon, tab, bar, space")
        ->check(CLI::IsMember({"auto", "comma", "semicolon", "tab", "bar", "space"}));
    csvCommand->add_option("--decimal", decimal, "decimal mark: auto, point, comma")
        ->check(CLI::IsMember({"auto", "point", "comma"}));
    csvCommand->add_option("--time", time, "auto, seconds, iso (ISO 8601 date and time)")
        ->check(CLI::IsMember({"auto", "seconds", "iso"}));
    csvCommand
        ->add_option("--angles", angles,
                     "headings and geographic positions in degrees "
                     "or radians")
        ->check(CLI::IsMember({"degrees", "radians"}));
    csvCommand
        ->add_option("--heading-convention", convention,
                     "compass (clockwise from north) or math (counter-clockwise from east)")
        ->check(CLI::IsMember({"compass", "math"}));
    csvCommand->add_option("--origin", origin,
                           "E,N: UTM easting and northing of a local grid's origin");
    csvCommand->add_option("--header", header, "auto, yes, no")
        ->check(CLI::IsMember({"auto", "yes", "no"}));
    csvCommand->add_option("--study", csv.Study, "the study folder (default: here)");
    csvCommand->add_option("--ship", csv.Ship, "the ship file, for the printed commands");
    csvCommand->add_option("--scenario", csv.Scenario,
                           "the scenario's name in the printed "
                           "study file snippet");
    csvCommand->add_flag("--overwrite", csv.Overwrite, "replace trial files with other content");
    csvCommand->add_flag("--strict", csv.Strict, "refuse an export with any unreadable row");
    csvCommand->add_option("FILE", csv.Inputs, "the exports")->required();

    navorel::AisImportRequest ais;
    navorel::AisGateText gates;
    std::string format = "auto", mmsiList, shipTypes;
    // A negative value means that no direction was given. Zero cannot serve for that, being the
    // bearing of due north.
    double direction = -1;
    CLI::App *aisCommand = app.add_subcommand(
        "ais", "AIS logs (NMEA or CSV exports): passages through a gate, ships, a study file");
    aisCommand
        ->add_option("--gate", gates.Gate,
                     "the gate line: LAT,LON,LAT,LON, or E,N,E,N in the grid of --zone")
        ->required();
    aisCommand->add_option("--gate-in", gates.GateIn,
                           "a line where passages begin or end (with --gate-out)");
    aisCommand->add_option("--gate-out", gates.GateOut, "the other bounding line");
    aisCommand
        ->add_option("--gate-coordinates", gates.Coordinates,
                     "auto (grid when a number is beyond 180), latlon, utm")
        ->check(CLI::IsMember({"auto", "latlon", "utm"}));
    aisCommand->add_option("--zone", gates.Zone, "the UTM zone, such as 32N (grid lines)");
    // The option objects are kept because only their counts can tell a value that was typed from a
    // default.
    CLI::Option *before =
        aisCommand->add_option("--before", ais.Passages.BeforeSeconds,
                               "seconds of track before the crossing (default 600)");
    CLI::Option *after = aisCommand->add_option(
        "--after", ais.Passages.AfterSeconds, "seconds of track after the crossing (default 600)");
    aisCommand->add_option("--max-gap", ais.Passages.MaxGapSeconds,
                           "a longer gap between reports ends a track (seconds, default 120)");
    aisCommand->add_option("--dt", ais.Passages.StepSeconds,
                           "the trials' time step (seconds, default 1)");
    aisCommand->add_option("--mmsi", mmsiList, "only these ships: MMSI,MMSI,...");
    aisCommand->add_option("--ship-type", shipTypes,
                           "only these ship types: 70-79,80,... (ranges inclusive)");
    aisCommand->add_option("--min-length", ais.Passages.MinLength, "metres, bow to stern");
    aisCommand->add_option("--max-length", ais.Passages.MaxLength, "metres, bow to stern");
    aisCommand->add_option("--direction", direction,
                           "only crossings whose course lies within 90 degrees of this bearing");
    aisCommand->add_option("--format", format, "auto, nmea, csv")
        ->check(CLI::IsMember({"auto", "nmea", "csv"}));
    aisCommand->add_option("--study", ais.Study, "the study folder (default: here)");
    aisCommand->add_option("--study-file", ais.StudyFile,
                           "the study file's name in the study folder (default ais.toml)");
    aisCommand->add_flag("--overwrite", ais.Overwrite, "replace files with other content");
    aisCommand->add_option("FILE", ais.Inputs, "the logs or exports")->required();

    // Help requests are exceptions derived from ParseError, so they must be caught first;
    // otherwise asking for help would be reported as an error with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        // Mistakes on the command line end with status 2 here and in both usage helpers below, in
        // place of the library's own exit codes.
        std::cerr << "navorel-import: " << e.what() << "\n"
                  << "usage: navorel-import csv --columns KEY=COLUMN,... [options] FILE...\n"
                  << "       navorel-import ais --gate LAT,LON,LAT,LON [options] LOG...\n"
                  << "       navorel-import --help\n";
        return 2;
    }

    if (csvCommand->parsed()) {
        const auto usage = [](const std::string &message) {
            std::cerr << "navorel-import csv: " << message << "\n";
            return 2;
        };
        std::string error;
        CsvOptions &o = csv.Options;
        // This must come before LayoutOfColumns, which works on the column list filled here.
        if (!navorel::ParseColumnSpec(columns, o, error))
            return usage(error);
        navorel::TrialLayout layout;
        // The layout itself is not used further; the call refuses a set of keys that makes no
        // trial before the import starts.
        if (!navorel::LayoutOfColumns(o, layout, error))
            return usage(error);
        const std::map<std::string, char> delimiters = {{"auto", 0},        {"comma", ','},
                                                        {"semicolon", ';'}, {"tab", '\t'},
                                                        {"bar", '|'},       {"space", ' '}};
        // The option's check admits only the six words in the map, so at() finds an entry for
        // each.
        o.Delimiter = delimiters.at(delimiter);
        o.DecimalMark = decimal == "point"   ? CsvOptions::Decimal::Point
                        : decimal == "comma" ? CsvOptions::Decimal::Comma
                                             : CsvOptions::Decimal::Auto;
        // With both set to a comma, "1,5" could be one number or two fields. Only an explicit
        // comma delimiter is refused here: with "auto" the delimiter is still 0 and is found later
        // from the file.
        if (o.DecimalMark == CsvOptions::Decimal::Comma && o.Delimiter == ',')
            return usage("a decimal comma needs another delimiter than the comma");
        // The check on the option leaves "auto" as the one word that can reach the last branch;
        // the header choice below works the same way.
        o.TimeFormat = time == "seconds" ? CsvOptions::Time::Seconds
                       : time == "iso"   ? CsvOptions::Time::Iso
                                         : CsvOptions::Time::Auto;
        o.HeaderLine = header == "yes"  ? CsvOptions::Header::Yes
                       : header == "no" ? CsvOptions::Header::No
                                        : CsvOptions::Header::Auto;
        o.Radians = angles == "radians";
        o.MathAngles = convention == "math";
        // Without --origin the origin stays at 0, 0, as the options set it.
        if (!origin.empty() && !ParsePair(origin, o.OriginEast, o.OriginNorth))
            return usage("--origin: '" + origin + "' is not E,N");
        return navorel::RunCsvImport(csv, std::cout, std::cerr);
    }
    if (aisCommand->parsed()) {
        const auto usage = [](const std::string &message) {
            std::cerr << "navorel-import ais: " << message << "\n";
            return 2;
        };
        // A reference to the request's own options, so the gates resolved next join the values the
        // parser has already stored there.
        navorel::AisPassageOptions &o = ais.Passages;
        std::string error;
        if (!navorel::ResolveAisGates(gates, o, error))
            return usage(error);
        // Counts are tested, not values: typing --before 600 conflicts with bounding lines even
        // though 600 is the default.
        if (o.HasBounds && (before->count() > 0 || after->count() > 0))
            return usage("--before/--after or --gate-in/--gate-out, not both");
        // Written as negated comparisons so that a NaN, for which every comparison is false, is
        // refused too; "StepSeconds <= 0" would let it pass. Zero is allowed before and after the
        // crossing but not for the step or the gap.
        if (!(o.StepSeconds > 0) || !(o.MaxGapSeconds > 0) || !(o.BeforeSeconds >= 0) ||
            !(o.AfterSeconds >= 0))
            return usage("--dt and --max-gap take seconds above 0, --before and --after 0 or "
                         "more");
        // Equal limits are accepted and leave a single length.
        if (!(o.MinLength <= o.MaxLength))
            return usage("--min-length is above --max-length");
        if (direction >= 0) {
            o.HasDirection = true;
            o.DirectionDeg = direction;
        }
        // Ranges are refused here, since a must equal b. The loop runs before that test, so its
        // bound on b - a keeps a wide range from filling the list before the refusal: "5-7" adds
        // three numbers and is refused, "200-2000" adds none. A ten-digit number passes ParseList
        // but exceeds the nine-digit limit.
        if (!ParseList(mmsiList, [&](long long a, long long b) {
                for (long long m = a; m <= b && b - a < 1000; ++m)
                    o.Mmsi.push_back(static_cast<std::uint32_t>(m));
                return a == b && a > 0 && a <= 999999999;
            }))
            return usage("--mmsi: '" + mmsiList + "' is not a list of MMSI");
        // Each item is kept as an inclusive pair: "70-79,80" gives (70, 79) and (80, 80). A pair
        // is stored before it is tested, but a refusal such as for "79-70" ends the program before
        // the import could use it.
        if (!ParseList(shipTypes, [&](long long a, long long b) {
                o.ShipTypes.emplace_back(static_cast<int>(a), static_cast<int>(b));
                return a >= 0 && a <= b && b <= 255;
            }))
            return usage("--ship-type: '" + shipTypes + "' is not a list of types 0..255");
        ais.InputFormat = format == "nmea"  ? navorel::AisImportRequest::Format::Nmea
                          : format == "csv" ? navorel::AisImportRequest::Format::Csv
                                            : navorel::AisImportRequest::Format::Auto;
        return navorel::RunAisImport(ais, std::cout, std::cerr);
    }
    // With one subcommand required, parsing fails before this point when none is given; the value
    // matches the other usage errors.
    return 2;
}
