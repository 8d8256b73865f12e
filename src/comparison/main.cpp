// navorel-compare: result sets of two to eight scenarios compared station by station with
// the first, the baseline.

#include "compare/Comparison.h"
#include "comparison/ComparisonGis.h"
#ifdef NAVOREL_COMPARE_PICTURES
#include "comparison/ComparisonOutput.h"
#endif
#include "gis/GisFormat.h"
#include "io/NumberWriter.h"
#include "io/ResultFiles.h"
#include "io/Utf8Text.h"
#include "io/WholeFile.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char *Usage =
    "usage: navorel-compare NAME=RESULTS_DIR NAME=RESULTS_DIR [... up to 8] [--table FILE]\n"
    "                       [--plot FILE] [--report FILE.pdf] [--gis FILE --utm-zone ZONE]\n"
    "                       [--quiet]\n";

// Ends the program with status 2 for a wrong command line, where other failures give 1. As it
// never returns, the checks in main need no else branch after it.
[[noreturn]] void UsageError(const std::string &message) {
    std::fprintf(stderr, "navorel-compare: %s\n%s", message.c_str(), Usage);
    std::exit(2);
}

// Written whole beside its place, synced, and renamed in, so that a table is never half
// written and a failure leaves the earlier one.
bool WriteWhole(const std::string &path, const std::string &text) {
    navorel::WholeFile file(path, navorel::WholeFile::Durability::Synced);
    file.Write(text);
    return file.Commit();
}

} // namespace

// Runs in a fixed order: check the command line, read the sets, check that they can be compared,
// print the changes, check the output paths, then write. The order keeps the earlier files
// untouched when one of those checks fails. Returns 0 on success and 1 when a set cannot be read
// or compared, an output is refused or a file cannot be written.
int main(int argc, char **argv) {
    std::vector<std::string> named;
    std::string table = "comparison.csv", plot, report, gis, zoneText;
    bool quiet = false;
    CLI::App app{"Compares the results of two to eight scenarios station by station with the "
                 "first, the baseline: each set is NAME=RESULTS_DIR, a result folder of "
                 "navorel-batch (its pasy.txt, run.json and, where present, "
                 "station_statistics.csv).",
                 "navorel-compare"};
    app.add_option("NAME=RESULTS_DIR", named, "the sets, the baseline first")->required();
    app.add_option("--table", table,
                   "the comparison table (default comparison.csv); its "
                   "per-axis summary goes beside it as *_summary.csv")
        ->type_name("FILE");
    app.add_option("--plot", plot, "every scenario's boundaries overlaid: .png, .svg or .pdf")
        ->type_name("FILE");
    app.add_option("--report", report, "the report: a page per axis and the sets' manifests")
        ->type_name("FILE.pdf");
    app.add_option("--gis", gis,
                   "the boundaries of every scenario as one layer: .gpkg or "
                   ".geojson")
        ->type_name("FILE");
    app.add_option("--utm-zone", zoneText, "the UTM zone of the grid, such as 33N, for --gis")
        ->type_name("ZONE");
    app.add_flag("-q,--quiet", quiet, "print only warnings and errors");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        // A call for help is itself a kind of ParseError in CLI11, so it has to be caught first.
        // Otherwise --help would end as a usage error.
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        UsageError(e.what());
    }
    // The positional option takes a list of any length, so the count is checked here.
    if (named.size() < 2 || named.size() > 8)
        UsageError("give two to eight sets, not " + std::to_string(named.size()));
    // The table is a CSV file: a name of another kind is most likely a file of the study.
    if (!navorel::EndsWithIgnoringCase(table, ".csv"))
        UsageError("--table takes a .csv file name, not '" + table + "'");
#ifndef NAVOREL_COMPARE_PICTURES
    // Asking for a picture in a build that cannot draw one is refused before any set is read. With
    // both options given, the message names --plot.
    if (!plot.empty() || !report.empty()) {
        std::fprintf(stderr,
                     "navorel-compare: %s: this build has no windows and draws no "
                     "pictures or reports\n",
                     plot.empty() ? "--report" : "--plot");
        return 1;
    }
#endif
    // Filled only when --gis is given, which is also the only case where it is used.
    navorel::UtmZone zone;
    if (!gis.empty()) {
        if (navorel::GisFormatOf(gis) == navorel::GisFormat::Unknown)
            UsageError("--gis takes a .gpkg or .geojson file name, not '" + gis + "'");
        if (!navorel::ParseUtmZone(zoneText, zone))
            UsageError("--gis needs --utm-zone, such as 33N or 33S");
    }

    std::vector<navorel::TResultSet> sets;
    for (const std::string &arg : named) {
        // The text is split at the first equals sign, so the folder may contain more of them:
        // base=runs/a=1 gives the name base and the folder runs/a=1. An empty name or an empty
        // folder is refused.
        const std::size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size())
            UsageError("a set is NAME=RESULTS_DIR, not '" + arg + "'");
        // The name goes into the table, the GIS file and the report as UTF-8 text.
        const std::string name = navorel::Utf8Text(arg.substr(0, eq));
        // Such characters would need quoting in a CSV field, so the name is refused instead.
        if (name.find_first_of(",\r\n\"") != std::string::npos)
            UsageError("a set's name holds no comma, quote or line end: '" + name + "'");
        // The name is all that tells the scenarios apart in the outputs. It is compared after the
        // conversion to UTF-8, in the form in which it will be written.
        for (const navorel::TResultSet &s : sets)
            if (s.Name == name)
                UsageError("two sets named '" + name + "'");
        navorel::TResultSet set;
        std::string error;
        if (!navorel::ReadResultSet(name, arg.substr(eq + 1), set, error)) {
            std::fprintf(stderr, "navorel-compare: set %s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        // Warnings are printed even with --quiet, as the option's help says.
        for (const std::string &w : set.Warnings)
            std::fprintf(stderr, "navorel-compare: warning: set %s: %s\n", name.c_str(), w.c_str());
        sets.push_back(std::move(set));
    }
    std::string error;
    // This has to come before AxisChanges and the writers, which go through the sets side by side.
    if (!navorel::CheckComparable(sets, error)) {
        std::fprintf(stderr, "navorel-compare: %s\n", error.c_str());
        return 1;
    }

    // The outermost boundaries' largest changes, axis by axis, for the reader at the terminal.
    if (!quiet)
        for (const navorel::TAxisChange &c : navorel::AxisChanges(sets)) {
            if (c.Kind != navorel::BoundaryKind::Outermost)
                continue;
            std::string line = "Axis " + std::to_string(c.Axis) + ", " + sets[c.Set].Name +
                               " against " + sets[0].Name + " (outermost width): ";
            line += c.Widening.Found ? "widened by " + navorel::FormatFixed(c.Widening.Metres, 2) +
                                           " m at station " + std::to_string(c.Widening.Station)
                                     : "no widening";
            // A narrowing is stored as a negative change, so its sign is turned for the sentence:
            // -3.5 reads "narrowed by 3.50 m".
            line += c.Narrowing.Found
                        ? "; narrowed by " + navorel::FormatFixed(-c.Narrowing.Metres, 2) +
                              " m at station " + std::to_string(c.Narrowing.Station)
                        : "; no narrowing";
            // The changes go to standard output and all other messages to standard error, so a
            // redirected result holds only these lines.
            std::printf("%s\n", line.c_str());
        }

    // Every output against every file the sets were read from and against each other,
    // before the first is written.
    const std::string summary = navorel::SummaryPathFor(table);
    {
        navorel::InputFiles inputs;
        for (const navorel::TResultSet &set : sets)
            navorel::AddInputsOf(set, inputs);
        // The summary's path is derived from the table's, so it could meet another output that the
        // user did name. It is therefore checked along with the rest.
        std::vector<std::string> outputs = {table, summary};
        for (const std::string *path : {&plot, &report, &gis})
            if (!path->empty())
                outputs.push_back(*path);
        if (const std::string refusal = navorel::OutputsOverInputs(outputs, inputs);
            !refusal.empty()) {
            std::fprintf(stderr, "navorel-compare: %s\n", refusal.c_str());
            return 1;
        }
    }

    int status = 0;
    // Reports one output and notes a failure in status without stopping, so one file that cannot
    // be written does not hold back the others.
    const auto written = [&](const char *what, const std::string &path, bool ok,
                             const std::string &why) {
        if (!ok) {
            std::fprintf(stderr, "navorel-compare: cannot write the %s %s%s%s\n", what,
                         path.c_str(), why.empty() ? "" : ": ", why.c_str());
            status = 1;
        } else if (!quiet) {
            std::fprintf(stderr, "Comparison %s: %s\n", what, path.c_str());
        }
    };
    written("table", table, WriteWhole(table, navorel::ComparisonTableText(sets)), "");
    written("summary", summary, WriteWhole(summary, navorel::ComparisonSummaryText(sets)), "");
#ifdef NAVOREL_COMPARE_PICTURES
    if (!plot.empty()) {
        // The writers share one error string, and its text is passed on only after a failure, so
        // that nothing left from an earlier one is shown.
        const bool ok = navorel::WriteComparisonPicture(plot, sets, error);
        written("picture", plot, ok, ok ? "" : error);
    }
    if (!report.empty()) {
        const bool ok = navorel::WriteComparisonReport(report, sets, error);
        written("report", report, ok, ok ? "" : error);
    }
#endif
    if (!gis.empty()) {
        const bool ok = navorel::WriteComparisonGis(gis, zone, sets, error);
        written("GIS file", gis, ok, ok ? "" : error);
    }
    return status;
}
