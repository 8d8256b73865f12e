// navorel-import: trial files for the run from the data users already have.
//   navorel-import csv --columns time=Time,east=X,north=Y,heading=HDG [options] FILE...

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
    const auto comma = text.find(',');
    return comma != std::string::npos && navorel::ParseRealToken(text.substr(0, comma), a) &&
           navorel::ParseRealToken(text.substr(comma + 1), b);
}

} // namespace

int main(int argc, char **argv) {
    CLI::App app{"navorel-import: trial files for navorel from simulator exports"};
    app.require_subcommand(1);

    navorel::CsvImportRequest csv;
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        std::cerr << "navorel-import: " << e.what() << "\n"
                  << "usage: navorel-import csv --columns KEY=COLUMN,... [options] FILE...\n"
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
        if (!navorel::ParseColumnSpec(columns, o, error))
            return usage(error);
        navorel::TrialLayout layout;
        if (!navorel::LayoutOfColumns(o, layout, error))
            return usage(error);
        const std::map<std::string, char> delimiters = {{"auto", 0},        {"comma", ','},
                                                        {"semicolon", ';'}, {"tab", '\t'},
                                                        {"bar", '|'},       {"space", ' '}};
        o.Delimiter = delimiters.at(delimiter);
        o.DecimalMark = decimal == "point"   ? CsvOptions::Decimal::Point
                        : decimal == "comma" ? CsvOptions::Decimal::Comma
                                             : CsvOptions::Decimal::Auto;
        if (o.DecimalMark == CsvOptions::Decimal::Comma && o.Delimiter == ',')
            return usage("a decimal comma needs another delimiter than the comma");
        o.TimeFormat = time == "seconds" ? CsvOptions::Time::Seconds
                       : time == "iso"   ? CsvOptions::Time::Iso
                                         : CsvOptions::Time::Auto;
        o.HeaderLine = header == "yes"  ? CsvOptions::Header::Yes
                       : header == "no" ? CsvOptions::Header::No
                                        : CsvOptions::Header::Auto;
        o.Radians = angles == "radians";
        o.MathAngles = convention == "math";
        if (!origin.empty() && !ParsePair(origin, o.OriginEast, o.OriginNorth))
            return usage("--origin: '" + origin + "' is not E,N");
        return navorel::RunCsvImport(csv, std::cout, std::cerr);
    }
    return 2;
}
