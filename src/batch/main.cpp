// navorel-batch: one run of the manoeuvring-area computation without windows, in the
// current directory, writing the same Results files as a START with the same choices.

#include "app/InputChecks.h"
#include "app/ResultsLock.h"
#include "app/RunSequence.h"
#include "batch/BatchHost.h"
#include "batch/BatchOutput.h"
#include "gis/GisFormat.h"
#include "publish/ResultsManifest.h"
#include "publish/ResultsPublication.h"
#include "state/ExtraOptions.h"
#include "state/RunError.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"
#include "stats/RunExtras.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using navorel::BatchOptions;

// This text is kept by hand. Nothing derives it from the add_option calls in ParseArguments, so an
// option that is added, renamed or given another range there has to be changed here as well.
constexpr const char *Usage =
    "usage: navorel-batch [--ship FILE] [--extra-files yes|no] [--heading compass|positions]\n"
    "                     [--coordinates utm|latlon] [--collision yes|no]\n"
    "                     [--north-orientation TEXT] [--plot FILE] [--zoom 1..10]\n"
    "                     [--interval 1..100] [--gis FILE] [--utm-zone ZONE] [--quiet]\n"
    "                     [--station-stats] [--coverage P] [--confidence P]\n"
    "                     [--tolerance-lines] [--grid-headings] [--report FILE.pdf]\n"
    "                     [--clearances] [--feature-role FILE=obstacle|line|off ...]\n"
    "                     [--threads N] [--strict] [--check] [--wait]\n"
    "                     [--recover] [--results DIR] [--study DIR] [--version] [--figure]\n"
    "                     [--extent study|axes|E1,N1,E2,N2] [--size WxH] [--dpi N]\n"
    "                     [TRIAL ...]\n";

constexpr const char *Description =
    "Computes the manoeuvring area swept by a ship's hull over a series of simulator\n"
    "trials, as the START button of the main window does, and writes the result files\n"
    "into the folder Results of the study folder (created when missing), with the run's\n"
    "manifest Results/run.json. The run writes into Results/.staging/ and publishes its\n"
    "files when it has finished: files that the previous run wrote and this run does not\n"
    "write again are then moved into Results/earlier/.\n"
    "\n"
    "The study folder (the current directory, or --study DIR) must hold the area\n"
    "configuration viewer_Rirar10.cfg and the chart feature files it names.\n";

// Status 2 comes only from UsageError; main, CheckOnly and RecoverOnly return 0 or 1. Scripts can
// rely on these numbers, so a new way to end the program should keep to them.
constexpr const char *Footer =
    "Exit status: 0 after a completed run (or a --check without refusal), 1 when the run\n"
    "ended with an error or was refused (the message is printed on standard error), 2 for\n"
    "unusable arguments. Warnings are printed on standard error, also with --quiet.\n";

// The usage line above in place of the parser's own, so that the help and every argument
// error show the same one.
// Each option's description is wrapped into lines that fit 100 columns beside the option
// names.
class UsageFormatter : public CLI::Formatter {
  public:
    // Together with the name column of 30 that ParseArguments sets, 68 gives lines of 98 columns.
    // The two numbers have to be changed together.
    static constexpr std::size_t DescriptionWidth = 68;

    std::string make_usage(const CLI::App *, std::string) const override {
        return std::string("\n") + Usage;
    }

    // Wraps greedily: words are gathered into line until the next one would pass the width, then
    // the line is moved to wrapped. The last line is returned without a line break, and an empty
    // description gives an empty text.
    std::string make_option_desc(const CLI::Option *option) const override {
        std::string wrapped, line;
        std::size_t start = 0;
        const std::string &text = option->get_description();
        while (start < text.size()) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string word = text.substr(start, end - start);
            // The 1 counts the joining space: a line of 60 characters still takes a word of 7 (60
            // + 1 + 7 = 68) but not one of 8. An empty line takes a word of any length, so a word
            // wider than the column stands alone, uncut.
            if (!line.empty() && line.size() + 1 + word.size() > DescriptionWidth) {
                wrapped += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            // After the last word end is text.size(), so start passes the size and the loop ends.
            start = end + 1;
        }
        return wrapped + line;
    }
};

// Ends the program from wherever it is called, without returning through the callers. The noreturn
// mark is what lets YesNo finish on this call without a return value, and the code after a failed
// check may count on never being reached.
[[noreturn]] void UsageError(const std::string &message) {
    std::fprintf(stderr, "navorel-batch: %s\n%s", message.c_str(), Usage);
    std::exit(2);
}

// Only the exact lower-case words pass: "Yes", "y" and an empty value are refused with the
// option's name in the message.
bool YesNo(const std::string &option, const std::string &value) {
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    UsageError(option + " takes yes or no, not '" + value + "'");
}

// Converts the value and refuses it unless the whole text is a number strictly between 0 and 1.
// The conversion stops at the first character it cannot use, so used is compared with the length:
// "0.95x" uses 4 of 5 characters and is refused.
double Proportion(const std::string &option, const std::string &value) {
    std::size_t used = 0;
    double p = 0;
    try {
        p = std::stod(value, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    // The range is written as a negated "inside" test so that NaN, which std::stod accepts as
    // text, is refused too: both comparisons are false for it. With p <= 0 || p >= 1 it would
    // pass.
    if (used == 0 || used != value.size() || !(p > 0 && p < 1))
        UsageError(option + " takes a proportion between 0 and 1, such as 0.95, not '" + value +
                   "'");
    return p;
}

// Both limits are allowed: for --zoom, "1" and "10" pass and "11" does not. "2.5" is refused
// because the conversion uses 1 of its 3 characters. Text that is no number, or one too large for
// an int, throws and ends in the same message. The option name serves only for that message, so an
// environment variable can be checked the same way.
int Bounded(const std::string &option, const std::string &value, int low, int high) {
    std::size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(value, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used == 0 || used != value.size() || n < low || n > high)
        UsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not '" + value + "'");
    return n;
}

// The clang test has to come first, because clang defines __GNUC__ as well and would otherwise be
// reported as g++. The date is the day on which this source was compiled, not the day of the link.
std::string VersionText() {
    std::string text = std::string("navorel-batch ") + NAVOREL_VERSION + "\nbuilt with ";
#if defined(__clang__)
    text += "clang " __clang_version__;
#elif defined(__GNUC__)
    text += "g++ " __VERSION__;
#else
    text += "an unnamed compiler";
#endif
    text += " on " __DATE__;
    return text;
}

// The option name of a parser error about it ("--ship: 1 required TEXT missing").
std::string OptionNamed(const std::string &what) {
    // The example above gives "--ship". A message without a colon is returned whole, so the caller
    // still has something to print.
    const auto colon = what.find(':');
    return colon == std::string::npos ? what : what.substr(0, colon);
}

// The values that need checking are taken as text and checked below, so that every
// message says what the option takes.
struct RawOptions {
    // An empty text here can mean an option that was not given or one given an empty value.
    // ParseArguments tells the two apart by the parser's count, not by looking at the text.
    std::string extraFiles, heading, coordinates, collision, zoom, interval, threads, gis, zone,
        coverage, confidence, plot, extent, size, dpi;
    std::vector<std::string> featureRoles;
    bool plotGiven = false;
};

// Works in three stages: the options are bound to fields of options or raw, the parser fills
// these, and the raw texts are then checked and converted. The first unusable argument ends the
// program through UsageError, so the caller needs no error path. Besides returning the options it
// sets the thread count of the program, which is not part of BatchOptions.
BatchOptions ParseArguments(int argc, char **argv) {
    // The count includes the program's own name, so 1 means a bare call. No option is marked as
    // required, so the parser itself would accept that.
    if (argc <= 1)
        UsageError("no arguments: name at least the ship file and the trials, or --help");
    BatchOptions options;
    RawOptions raw;
    CLI::App app{Description, "navorel-batch"};
    app.formatter(std::make_shared<UsageFormatter>());
    app.footer(Footer);
    // Arguments the parser does not know are collected instead of being refused by it, so that the
    // loop after the parse can name the unknown option in this program's own words.
    app.allow_extras();
    app.get_formatter()->column_width(30);
    app.set_help_flag("-h,--help", "this text");
    app.set_version_flag("--version", VersionText(), "the program's version and build");

    // The group names are headings in the help text; they have no effect on how the arguments are
    // read.
    const std::string study = "Study";
    app.add_option("--ship", options.Ship,
                   "the ship's parameter file (waterline contour); without it the run has "
                   "no contour and is refused")
        ->type_name("FILE")
        ->group(study);
    app.add_option("--study", options.StudyDir,
                   "run in the study folder DIR, as if started there: the other file names "
                   "are taken from it (default: the current directory)")
        ->type_name("DIR")
        ->group(study);
    app.add_option("--results", options.ResultsDir,
                   "write the result files into DIR, relative to the study folder, in place "
                   "of Results")
        ->type_name("DIR")
        ->group(study);
    // The missing dashes make this a positional argument, and the vector takes any number of
    // names. Their order is kept, and it decides the passage numbers.
    app.add_option("TRIAL", options.Trials, "the trial files, passage 1 first")->group(study);

    const std::string run = "The run";
    app.add_option("--extra-files", raw.extraFiles,
                   "also write the passage contour files and the station files (default no)")
        ->type_name("yes|no")
        ->group(run);
    app.add_option("--heading", raw.heading,
                   "heading from a column of the trial file (default), or from a starboard "
                   "and a port antenna: name the starboard files; each port file is found by "
                   "replacing every S of the name by P")
        ->type_name("compass|positions")
        ->group(run);
    app.add_option("--coordinates", raw.coordinates,
                   "positions as UTM easting and northing, or as latitude and longitude "
                   "(default latlon)")
        ->type_name("utm|latlon")
        ->group(run);
    app.add_option("--collision", raw.collision,
                   "the probability of reaching the fairway edge (default no)")
        ->type_name("yes|no")
        ->group(run);
    app.add_option("--north-orientation", options.NorthOrientation,
                   "whole degrees added to every heading (default 0)")
        ->type_name("TEXT")
        ->group(run);
    app.add_flag("--grid-headings", options.Extra.GridHeadings,
                 "with latlon trials, turn every true heading by the meridian convergence at "
                 "its position into a grid heading (the track files then show it)")
        ->group(run);
    app.add_flag("--station-stats", options.Extra.StationStatistics,
                 "also write station_statistics.csv: per station of every axis its passages, "
                 "means and standard deviations, outermost extents, quantiles, tolerance "
                 "bounds and, with --collision yes, the edge and P(edge)")
        ->group(run);
    app.add_flag("--clearances", options.Extra.Clearances,
                 "also write clearances.csv (per passage and chart feature the least distance "
                 "of the hull, where and when) and clearance_summary.csv (per feature), and "
                 "station_statistics.csv with the fairway edges on both sides and the swept "
                 "widths in metres and in beams")
        ->group(run);
    // An option bound to a vector would otherwise go on taking the arguments behind it as further
    // values. With allow_extra_args(false) each --feature-role takes one, so in "--feature-role
    // a.dat=line t1.txt" the second name remains a trial.
    app.add_option("--feature-role", raw.featureRoles,
                   "give the chart features of point file FILE (as the area configuration "
                   "names it) a role in the clearances: obstacle (contacts count), line (a "
                   "line to cross: its crossings count, never a contact) or off (not "
                   "measured); repeatable. By default types 1, 3 and 4 are obstacles, type 2 "
                   "the fairway edge, type 5 lines to cross")
        ->type_name("FILE=ROLE")
        ->allow_extra_args(false)
        ->group(run);
    app.add_option("--coverage", raw.coverage,
                   "proportion of passages that the tolerance bounds contain, between 0 and "
                   "1 (default 0.95)")
        ->type_name("P")
        ->group(run);
    app.add_option("--confidence", raw.confidence,
                   "confidence of the tolerance bounds, between 0 and 1 (default 0.95)")
        ->type_name("P")
        ->group(run);
    app.add_option("--threads", raw.threads,
                   "process the passages on at most N threads (default: the environment "
                   "variable NAVOREL_THREADS, else one per processor); the results are the "
                   "same for every N")
        ->type_name("N")
        ->group(run);

    const std::string checks = "Checks";
    app.add_flag("--strict", options.Strict, "refuse the run on any warning")->group(checks);
    app.add_flag("--wait", options.Wait,
                 "when another run is writing the result folder, wait for it to end instead "
                 "of being refused")
        ->group(checks);
    app.add_flag("--recover", options.Recover,
                 "bring the result folder to a whole run and run nothing: finish publishing "
                 "a run that was interrupted after its files were complete, or remove the "
                 "files of one interrupted before")
        ->group(checks);
    app.add_flag("--check", options.Check,
                 "check the inputs and print a summary of the study; write nothing")
        ->group(checks);

    const std::string after = "After the run";
    app.add_option("--plot", raw.plot, "draw the plotter's picture into FILE: .png, .svg or .pdf")
        ->type_name("FILE")
        ->group(after);
    app.add_option("--zoom", raw.zoom, "zoom of the picture (default 1)")
        ->type_name("1..10")
        ->group(after);
    app.add_option("--interval", raw.interval,
                   "draw every n-th time step of each passage (default 1)")
        ->type_name("1..100")
        ->group(after);
    app.add_flag("--figure", options.Figure.Figure,
                 "draw the --plot picture as a figure for a report: the study framed whole, "
                 "with legend, scale bar, north arrow, grid labels, datum and zone, title and "
                 "date")
        ->group(after);
    app.add_option("--extent", raw.extent,
                   "what the figure frames: every track, axis and boundary (default), the "
                   "axes, or two corners in grid metres")
        ->type_name("study|axes|E1,N1,E2,N2")
        ->group(after);
    app.add_option("--size", raw.size,
                   "the figure's size: pixels for .png (default 904x602), millimetres for "
                   ".svg and .pdf (default 180x120)")
        ->type_name("WxH")
        ->group(after);
    app.add_option("--dpi", raw.dpi,
                   "the figure's resolution, 24 to 2400 dots per inch (default 96, 300 for "
                   ".pdf)")
        ->type_name("N")
        ->group(after);
    app.add_option("--gis", raw.gis,
                   "write the study for a GIS into FILE: a GeoPackage (.gpkg) in the UTM grid, "
                   "or GeoJSON (.geojson) in longitude and latitude")
        ->type_name("FILE")
        ->group(after);
    app.add_option("--utm-zone", raw.zone,
                   "the UTM zone of the grid, such as 33N or 33S: needed by --gis with utm "
                   "coordinates; latlon trials name it")
        ->type_name("ZONE")
        ->group(after);
    app.add_flag("--tolerance-lines", options.Extra.ToleranceLines,
                 "draw the tolerance bounds as a further pair of boundary lines in the --plot "
                 "picture and the --gis file")
        ->group(after);
    app.add_option("--report", options.ReportFile,
                   "write the run's report into FILE.pdf and the run manifest into FILE.json "
                   "beside it")
        ->type_name("FILE.pdf")
        ->group(after);
    app.add_flag("-q,--quiet", options.Quiet,
                 "print no progress on standard error (warnings and errors still)")
        ->group(after);

    try {
        // The parser reports help and version by exceptions that derive from ParseError, as
        // ArgumentMismatch does, so the general handler has to stay last. For help and version,
        // app.exit prints the text and gives status 0; the other two end with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        std::exit(app.exit(e));
    } catch (const CLI::CallForVersion &e) {
        std::exit(app.exit(e));
    } catch (const CLI::ArgumentMismatch &e) {
        UsageError(OptionNamed(e.what()) + " needs a value");
    } catch (const CLI::ParseError &e) {
        UsageError(e.what());
    }
    // What is left over with a leading dash is an option nobody claimed, shown without its value:
    // "--zom=3" is reported as "--zom". Other leftovers are added behind the trials that the
    // parser has already stored.
    for (const std::string &extra : app.remaining())
        if (!extra.empty() && extra.front() == '-')
            UsageError("unknown option " + extra.substr(0, extra.find('=')));
        else
            options.Trials.push_back(extra);

    // Counts how often the option stood on the command line. An option that was not given keeps
    // the default of BatchOptions, while one given an empty value still counts and goes through
    // its check.
    const auto given = [&app](const char *name) { return app.count(name) > 0; };
    if (given("--extra-files"))
        options.ExtraFiles = YesNo("--extra-files", raw.extraFiles);
    if (given("--heading")) {
        if (raw.heading != "compass" && raw.heading != "positions")
            UsageError("--heading takes compass or positions, not '" + raw.heading + "'");
        options.HeadingFromCompass = raw.heading == "compass";
    }
    if (given("--coordinates")) {
        if (raw.coordinates != "utm" && raw.coordinates != "latlon")
            UsageError("--coordinates takes utm or latlon, not '" + raw.coordinates + "'");
        options.LatLonInput = raw.coordinates == "latlon";
    }
    if (given("--collision"))
        options.Collision = YesNo("--collision", raw.collision);
    // An empty PlotFile means "no picture" in the rest of the program, so an empty name has to be
    // refused here; otherwise the request would be dropped without a word.
    if (given("--plot")) {
        if (raw.plot.empty())
            UsageError("--plot needs a file name");
        options.PlotFile = raw.plot;
    }
    if (given("--zoom"))
        options.Zoom = Bounded("--zoom", raw.zoom, 1, 10);
    if (given("--interval"))
        options.Interval = Bounded("--interval", raw.interval, 1, 100);
    // The command line wins: with --threads 2 and NAVOREL_THREADS=8 the run gets 2, and the
    // variable is not even read. The variable is held to the same range, and one that is set but
    // empty is refused, since it holds no number. With neither, no thread count is set here.
    if (given("--threads"))
        navorel::SetPassageThreads(Bounded("--threads", raw.threads, 1, 1024));
    else if (const char *threads = std::getenv("NAVOREL_THREADS"); threads != nullptr)
        navorel::SetPassageThreads(Bounded("NAVOREL_THREADS", threads, 1, 1024));
    if (given("--gis")) {
        if (navorel::GisFormatOf(raw.gis) == navorel::GisFormat::Unknown)
            UsageError("--gis takes a .gpkg or .geojson file name, not '" + raw.gis + "'");
        options.GisFile = raw.gis;
    }
    // The zone is parsed straight into options, so the copy for the figure further down and the
    // --gis check in main both see it.
    if (given("--utm-zone") && !navorel::ParseUtmZone(raw.zone, options.Zone))
        UsageError("--utm-zone takes a zone such as 33N or 33S, not '" + raw.zone + "'");
    for (const std::string &setting : raw.featureRoles) {
        // The last equals sign divides the setting, so a file name may itself contain one:
        // "a=b.dat=line" gives the file "a=b.dat" and the role "line".
        const auto equals = setting.rfind('=');
        navorel::FeatureRoleSetting role;
        // The test for a missing sign has to come first: npos + 1 wraps to 0, and the whole
        // setting would then be read as a role. A sign at position 0 means that the file name is
        // empty.
        if (equals == std::string::npos || equals == 0 ||
            !navorel::ParseFeatureRole(std::string_view(setting).substr(equals + 1), role.Role))
            UsageError("--feature-role takes FILE=obstacle, FILE=line or FILE=off, not '" +
                       setting + "'");
        role.File = setting.substr(0, equals);
        // Settings are kept in the order of the command line, and a file named twice is stored
        // twice.
        options.Extra.FeatureRoles.push_back(role);
    }
    if (given("--coverage"))
        options.Extra.Coverage = Proportion("--coverage", raw.coverage);
    if (given("--confidence"))
        options.Extra.Confidence = Proportion("--confidence", raw.confidence);
    // The framing and size of a figure, which the plain picture does not take.
    std::string figureError;
    // The parser of the extent runs only when the option was given, so the default framing stands
    // otherwise. It supplies its own message in figureError, as the parser of the size does.
    if (given("--extent") &&
        !navorel::ParseFigureExtent(raw.extent, options.Figure.Extent, figureError))
        UsageError(figureError);
    if (given("--size") && !navorel::ParseFigureSize(raw.size, options.Figure.Width,
                                                     options.Figure.Height, figureError))
        UsageError(figureError);
    // Without the option Dpi stays 0, which stands for the format's default. The lower limit of 24
    // keeps a given value from being taken for that.
    if (given("--dpi"))
        options.Figure.Dpi = Bounded("--dpi", raw.dpi, 24, 2400);
    // These settings reach the figure only, so without --figure the call is refused. As the values
    // were parsed before, an unusable --size is reported ahead of the missing --figure.
    for (const char *framing : {"--extent", "--size", "--dpi"})
        if (given(framing) && !options.Figure.Figure)
            UsageError(std::string(framing) + " applies to --plot with --figure");
    if (options.Figure.Figure && options.PlotFile.empty())
        UsageError("--figure needs --plot FILE");
    // Copied only now, because --utm-zone has to be parsed first. The figure request carries its
    // own zone for the datum note.
    options.Figure.Zone = options.Zone;
    // An empty ResultsDir stands for the usual Results folder and an empty StudyDir for the
    // current directory. An empty name given on purpose, perhaps from an unset shell variable,
    // would therefore quietly select the default, so both are refused.
    if (given("--results") && options.ResultsDir.empty())
        UsageError("--results needs a folder name");
    // The answer is the part of the path that clashes with a name the result folder uses inside
    // itself, or empty when there is none. It is quoted in the message, since a longer path may
    // hold it anywhere.
    if (const std::string reserved = navorel::ReservedResultsFolderPart(options.ResultsDir);
        !reserved.empty())
        UsageError("--results " + options.ResultsDir + ": " + reserved +
                   " is the name of a result folder's own folder; name another folder");
    if (given("--study") && options.StudyDir.empty())
        UsageError("--study needs a folder name");
    return options;
}

// A refusal as the batch runner words it: the options in place of the dialogs.
std::string BatchMessage(const std::string &message) {
    std::string text = navorel::ErrorBoxText(message);
    // rfind from position 0 is a "starts with" test. The two beginnings have to match the wording
    // of the messages as they are raised; if that wording changes, the refusal is still printed
    // but loses its hint about the option.
    if (text.rfind("No ship file was chosen", 0) == 0)
        text += " Name the ship file with --ship FILE.";
    if (text.rfind("another run is writing ", 0) == 0)
        text += "; start again when it has ended, or add --wait.";
    return text;
}

// --check: the input checks and the study's summary on standard output; nothing written.
int CheckOnly(const BatchOptions &options) {
    // The clearances are checked for their computation as a run checks them.
    if (options.Extra.Clearances) {
        std::string loadError;
        const navorel::BatchOutputFunctions *output = navorel::LoadBatchOutput(loadError);
        if (output == nullptr) {
            std::fprintf(stderr, "navorel-batch: %s\n", loadError.c_str());
            return 1;
        }
        // Registered before CheckStudy is called, so that the check finds the same setup as a run
        // does.
        navorel::SetClearanceComputation(output->RunClearances);
    }
    // No progress bar is asked for, even on a terminal, and with --quiet there is no progress
    // stream at all. The host gets no output functions, because nothing is written here.
    navorel::BatchHost host(options, options.Quiet ? nullptr : stderr, false);
    try {
        // The summary is returned as a whole and printed only afterwards, so a refused check
        // leaves standard output empty. Finish comes between the two, to end an open progress line
        // before the summary appears.
        const std::string summary = navorel::CheckStudy(host);
        host.Finish();
        std::fputs(summary.c_str(), stdout);
        // Gives "No warnings.", "1 warning." or "3 warnings.". The count does not change the exit
        // status: a check that is not refused returns 0 even with warnings.
        const std::size_t warnings = navorel::RunWarnings().size();
        std::printf("%s\n", warnings == 0 ? "No warnings."
                                          : (std::to_string(warnings) +
                                             (warnings == 1 ? " warning." : " warnings."))
                                                .c_str());
    } catch (const navorel::RunError &e) {
        host.Finish();
        std::fprintf(stderr, "navorel-batch: %s\n", BatchMessage(e.what()).c_str());
        return 1;
    }
    return 0;
}

// --recover: an interrupted run's publication finished, or its staging folder removed.
int RecoverOnly() {
    try {
        // Takes no arguments because the folder and the lock settings are program-wide values,
        // which main has to set before the call.
        navorel::RecoverResultsFolder();
    } catch (const navorel::RunError &e) {
        std::fprintf(stderr, "navorel-batch: %s\n", BatchMessage(e.what()).c_str());
        return 1;
    }
    // There is no host on this path to show the warnings, so they are printed here.
    for (const std::string &warning : navorel::RunWarnings())
        std::fprintf(stderr, "navorel-batch: warning: %s\n", warning.c_str());
    // Files of the run before left beside the published run's: no one run in the folder.
    if (const int left = navorel::EarlierFilesNotMoved(); left > 0) {
        std::fprintf(stderr,
                     "navorel-batch: Results holds files of two runs: %d of the run before "
                     "could not be moved into earlier/ (%s)\n",
                     left, navorel::FirstEarlierFileNotMoved().c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Goes from cheap refusals to the run itself: arguments, study folder, settings, output code and
// file names are dealt with before StartClick, so a refusal in these steps costs no computation.
// Unusable arguments end with status 2 through UsageError, other refusals with 1. After the run
// the failure, the result folder and the messages of the outputs are printed in that order.
int main(int argc, char **argv) {
    const BatchOptions options = ParseArguments(argc, argv);
    // The study folder is the working directory of the run: every file named is taken
    // from it.
    if (!options.StudyDir.empty() && ::chdir(options.StudyDir.c_str()) != 0) {
        std::fprintf(stderr, "navorel-batch: --study %s: %s\n", options.StudyDir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // An option that cannot apply to the trials refuses the run rather than being passed
    // over.
    if (options.Extra.GridHeadings && !options.LatLonInput) {
        std::fprintf(stderr, "navorel-batch: --grid-headings applies to latitude and longitude "
                             "trials only (--coordinates latlon), not to UTM coordinates.\n");
        return 1;
    }
    // This and the following settings are program-wide and have to stand before the check, the
    // recovery or the run begins, which is why they are set ahead of the two branches below.
    navorel::ResultsFolder = options.ResultsDir;
    navorel::StrictChecks = options.Strict;
    // The picture, report and GIS file written after the run belong to it: the result
    // folder stays locked until the program ends.
    navorel::ResultsLocking.Wait = options.Wait;
    navorel::ResultsLocking.KeepAfterRun = true;
    // When both are given, --check wins over --recover, so nothing is repaired in a call that
    // promises to write nothing.
    if (options.Check)
        return CheckOnly(options);
    if (options.Recover)
        return RecoverOnly();
    // The output code is loaded before the run, so that a run whose picture, report or
    // GIS file cannot be written is refused before anything is computed.
    const navorel::BatchOutputFunctions *output = nullptr;
    // Without one of these four requests output stays null. Each use of it below stands behind a
    // test of one of the same four options, so a further function called through the table needs
    // its option added to this condition.
    if (!options.PlotFile.empty() || !options.ReportFile.empty() || !options.GisFile.empty() ||
        options.Extra.Clearances) {
        std::string loadError;
        output = navorel::LoadBatchOutput(loadError);
        if (output == nullptr) {
            std::fprintf(stderr, "navorel-batch: %s\n", loadError.c_str());
            return 1;
        }
    }
    std::string plotError;
    // The name is checked through the loaded table, so a build without the plotter declines the
    // picture here, before the run. The refusal counts as an unusable argument and gives status 2,
    // unlike a module that cannot be loaded, which gives 1.
    if (!options.PlotFile.empty() && !output->CanRenderPlot(options.PlotFile, plotError))
        UsageError(plotError);
    std::string reportError;
    if (!options.ReportFile.empty() && !output->CanWriteReport(options.ReportFile, reportError))
        UsageError(reportError);
    // Grid positions do not name their zone, and none is ever guessed.
    if (!options.GisFile.empty() && !options.LatLonInput && !options.Zone.Known())
        UsageError("--gis needs --utm-zone with utm coordinates (such as --utm-zone 33N)");

    // The function has to be registered before StartClick. The pointer remains valid throughout
    // the run, because the output module is not unloaded.
    if (options.Extra.Clearances)
        navorel::SetClearanceComputation(output->RunClearances);

    // The files written after the run belong to it, in the result folder too.
    for (const std::string &file : {options.PlotFile, options.GisFile, options.ReportFile})
        if (!file.empty())
            navorel::PlanRunOutput(navorel::AbsolutePath(file));
    // A report brings a second file, the manifest beside it: --report out.pdf plans out.pdf and
    // out.json. Both have to be announced before the run starts.
    if (!options.ReportFile.empty())
        navorel::PlanRunOutput(navorel::AbsolutePath(navorel::ManifestPathFor(options.ReportFile)));

    // The moving progress bar is meant for a terminal; when standard error goes to a file or a
    // pipe, the host is told not to draw one.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    navorel::BatchHost host(options, options.Quiet ? nullptr : stderr, terminal);
    // The picture, the GIS file and the report are made before the run publishes its
    // files, so that those in the result folder are published with the others.
    host.SetOutputs(output);
    int status = 0;
    bool plotterShown = false;
    std::string failure;
    try {
        // The handlers only record what happened, so that the progress line can be ended before
        // anything else is printed. std::bad_alloc derives from std::exception, so its handler has
        // to stand before the general one. plotterShown tells a run that got through its
        // computation from one that was refused or broke off.
        navorel::StartClick(host);
        plotterShown = true;
    } catch (const navorel::ResultsWriteError &e) {
        // The run completed and showed its plot; some result files are missing.
        failure = BatchMessage(e.what());
        plotterShown = true;
    } catch (const navorel::RunError &e) {
        failure = BatchMessage(e.what());
    } catch (const std::bad_alloc &) {
        failure = navorel::OutOfMemoryMessage;
    } catch (const std::exception &e) {
        failure = e.what();
    }
    host.Finish();
    // The program does not return here. After a failed write of result files the run itself is
    // complete, so its folder and the messages of its outputs still follow, and only the status
    // records the failure.
    if (!failure.empty()) {
        std::fprintf(stderr, "navorel-batch: %s\n", failure.c_str());
        status = 1;
    }
    // Printed after a completed run, also when some result files are missing, but not after a
    // refusal, where there are no new results to point to.
    if (plotterShown && !options.Quiet)
        std::fprintf(stderr, "Results: %s\n", navorel::ResultsDir().c_str());
    for (const navorel::BatchHost::OutputMessage &message : host.OutputMessages()) {
        // A picture, GIS file or report that failed gives status 1 even though the run completed,
        // so a script notices the missing file. Its message is printed with --quiet too.
        if (message.error) {
            std::fprintf(stderr, "navorel-batch: %s\n", message.text.c_str());
            status = 1;
        } else if (!options.Quiet) {
            std::fprintf(stderr, "%s\n", message.text.c_str());
        }
    }
    // 0 means that StartClick threw nothing and that no output reported an error. The result
    // folder stays locked up to this point, because KeepAfterRun was set above.
    return status;
}
