// navorel-batch: one run of the manoeuvring-area computation without windows, in the
// current directory, writing the same Results files as a START with the same choices.

#include "app/RunSequence.h"
#include "batch/BatchHost.h"
#include "batch/BatchOutput.h"
#include "gis/GisFormat.h"
#include "state/RunError.h"
#include "state/Threads.h"
#include "stats/RunExtras.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <unistd.h>

namespace {

using navorel::BatchOptions;

constexpr const char *Usage =
    "usage: navorel-batch [--ship FILE] [--extra-files yes|no] [--heading compass|positions]\n"
    "                     [--coordinates utm|latlon] [--collision yes|no]\n"
    "                     [--north-orientation TEXT] [--plot FILE] [--zoom 1..10]\n"
    "                     [--interval 1..100] [--gis FILE] [--utm-zone ZONE] [--quiet]\n"
    "                     [--station-stats] [--coverage P] [--confidence P]\n"
    "                     [--tolerance-lines] [--grid-headings] [--report FILE.pdf]\n"
    "                     [--clearances] [--threads N] [--figure]\n"
    "                     [--extent study|axes|E1,N1,E2,N2] [--size WxH] [--dpi N]\n"
    "                     [TRIAL ...]\n";

constexpr const char *Help =
    "\n"
    "Computes the manoeuvring area swept by a ship's hull over a series of simulator\n"
    "trials, as the START button of the main window does, and writes the result files\n"
    "into the folder Results of the current directory (created when missing).\n"
    "\n"
    "The current directory must hold the area configuration viewer_Rirar10.cfg and the\n"
    "chart feature files it names.\n"
    "\n"
    "  --ship FILE              the ship's parameter file (waterline contour); without it\n"
    "                           the run has no contour and is refused\n"
    "  --extra-files yes|no     also write the passage contour files and the station\n"
    "                           files (default no)\n"
    "  --heading compass|positions\n"
    "                           heading from a column of the trial file (default), or\n"
    "                           from a starboard and a port antenna: name the starboard\n"
    "                           files; each port file is found by replacing every S of\n"
    "                           the name by P\n"
    "  --coordinates utm|latlon positions as UTM easting and northing, or as latitude\n"
    "                           and longitude (default latlon)\n"
    "  --collision yes|no       the probability of reaching the fairway edge (default no)\n"
    "  --north-orientation TEXT whole degrees added to every heading (default 0)\n"
    "  --plot FILE              after the run, draw the plotter's picture into FILE:\n"
    "                           .png, .svg or .pdf\n"
    "  --zoom 1..10             zoom of the picture (default 1)\n"
    "  --interval 1..100        draw every n-th time step of each passage (default 1)\n"
    "  --figure                 draw the --plot picture as a figure for a report: the\n"
    "                           study framed whole, legend, scale bar, north arrow, grid\n"
    "                           labels, datum and zone, title and date\n"
    "  --extent study|axes|E1,N1,E2,N2\n"
    "                           what the figure frames: every track, axis and boundary\n"
    "                           (default), the axes, or two corners in grid metres\n"
    "  --size WxH               the figure's size: pixels for .png (default 904x602),\n"
    "                           millimetres for .svg and .pdf (default 180x120)\n"
    "  --dpi N                  the figure's resolution, 24 to 2400 dots per inch\n"
    "                           (default 96, 300 for .pdf)\n"
    "  --gis FILE               after the run, write the study for a GIS into FILE: a\n"
    "                           GeoPackage (.gpkg) in the UTM grid, or GeoJSON (.geojson)\n"
    "                           in longitude and latitude\n"
    "  --utm-zone ZONE          the UTM zone of the grid, such as 33N or 33S: needed by\n"
    "                           --gis with utm coordinates; latlon trials name it\n"
    "  --station-stats          also write Results/station_statistics.csv: per station\n"
    "                           of every axis its passages, means and standard\n"
    "                           deviations, outermost extents, quantiles, tolerance\n"
    "                           bounds and, with --collision yes, the edge and P(edge)\n"
    "  --coverage P             proportion of passages that the tolerance bounds contain,\n"
    "                           between 0 and 1 (default 0.95)\n"
    "  --confidence P           confidence of the tolerance bounds, between 0 and 1\n"
    "                           (default 0.95)\n"
    "  --tolerance-lines        draw the tolerance bounds as a further pair of boundary\n"
    "                           lines in the --plot picture and the --gis file\n"
    "  --grid-headings          with latlon trials, turn every true heading by the\n"
    "                           meridian convergence at its position into a grid heading\n"
    "                           (the track files then show the grid heading)\n"
    "  --report FILE.pdf        after the run, write its report into FILE.pdf and the run\n"
    "                           manifest into FILE.json beside it\n"
    "  --clearances             also write Results/clearances.csv (per passage and chart\n"
    "                           feature the least distance of the hull, where and when)\n"
    "                           and Results/clearance_summary.csv (per feature), and\n"
    "                           write Results/station_statistics.csv with the fairway\n"
    "                           edges on both sides and the swept widths in metres and\n"
    "                           in beams\n"
    "  --threads N              process the passages on at most N threads (default: the\n"
    "                           environment variable NAVOREL_THREADS, else one per\n"
    "                           processor); the results are the same for every N\n"
    "  --quiet                  print no progress on standard error\n"
    "  --help                   this text\n"
    "  TRIAL ...                the trial files, passage 1 first\n"
    "\n"
    "Exit status: 0 after a completed run, 1 when the run ended with an error or was\n"
    "refused (the message is printed on standard error), 2 for unusable arguments.\n";

[[noreturn]] void UsageError(const std::string &message) {
    std::fprintf(stderr, "navorel-batch: %s\n%s", message.c_str(), Usage);
    std::exit(2);
}

bool YesNo(const std::string &option, const std::string &value) {
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    UsageError(option + " takes yes or no, not '" + value + "'");
}

double Proportion(const std::string &option, const std::string &value) {
    std::size_t used = 0;
    double p = 0;
    try {
        p = std::stod(value, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used == 0 || used != value.size() || !(p > 0 && p < 1))
        UsageError(option + " takes a proportion between 0 and 1, such as 0.95, not '" + value +
                   "'");
    return p;
}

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

// The framing and size of a figure, checked as given.
void FigureOption(const std::string &option, const std::string &value,
                  navorel::FigureRequest &figure) {
    std::string error;
    if (option == "--extent" && !navorel::ParseFigureExtent(value, figure.Extent, error))
        UsageError(error);
    if (option == "--size" && !navorel::ParseFigureSize(value, figure.Width, figure.Height, error))
        UsageError(error);
    if (option == "--dpi")
        figure.Dpi = Bounded(option, value, 24, 2400);
}

BatchOptions ParseArguments(int argc, char **argv) {
    BatchOptions options;
    std::string framing; // the last of --extent, --size and --dpi given
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.Trials.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            std::fputs(Help, stdout);
            std::exit(0);
        }
        if (arg == "--quiet" || arg == "-q") {
            options.Quiet = true;
            continue;
        }
        if (arg == "--figure") {
            options.Figure.Figure = true;
            continue;
        }
        if (arg == "--station-stats" || arg == "--tolerance-lines" || arg == "--grid-headings" ||
            arg == "--clearances") {
            options.Extra.StationStatistics |= arg == "--station-stats";
            options.Extra.Clearances |= arg == "--clearances";
            options.Extra.ToleranceLines |= arg == "--tolerance-lines";
            options.Extra.GridHeadings |= arg == "--grid-headings";
            continue;
        }
        std::string value;
        const auto equals = arg.find('=');
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            UsageError(arg + " needs a value");
        }
        if (arg == "--ship")
            options.Ship = value;
        else if (arg == "--extra-files")
            options.ExtraFiles = YesNo(arg, value);
        else if (arg == "--heading") {
            if (value != "compass" && value != "positions")
                UsageError("--heading takes compass or positions, not '" + value + "'");
            options.HeadingFromCompass = value == "compass";
        } else if (arg == "--coordinates") {
            if (value != "utm" && value != "latlon")
                UsageError("--coordinates takes utm or latlon, not '" + value + "'");
            options.LatLonInput = value == "latlon";
        } else if (arg == "--collision")
            options.Collision = YesNo(arg, value);
        else if (arg == "--north-orientation")
            options.NorthOrientation = value;
        else if (arg == "--plot") {
            if (value.empty())
                UsageError("--plot needs a file name");
            options.PlotFile = value;
        } else if (arg == "--zoom")
            options.Zoom = Bounded(arg, value, 1, 10);
        else if (arg == "--threads")
            navorel::SetPassageThreads(Bounded(arg, value, 1, 1024));
        else if (arg == "--interval")
            options.Interval = Bounded(arg, value, 1, 100);
        else if (arg == "--gis") {
            if (navorel::GisFormatOf(value) == navorel::GisFormat::Unknown)
                UsageError("--gis takes a .gpkg or .geojson file name, not '" + value + "'");
            options.GisFile = value;
        } else if (arg == "--utm-zone") {
            if (!navorel::ParseUtmZone(value, options.Zone))
                UsageError("--utm-zone takes a zone such as 33N or 33S, not '" + value + "'");
        } else if (arg == "--coverage")
            options.Extra.Coverage = Proportion(arg, value);
        else if (arg == "--confidence")
            options.Extra.Confidence = Proportion(arg, value);
        else if (arg == "--report")
            options.ReportFile = value;
        else if (arg == "--extent" || arg == "--size" || arg == "--dpi") {
            FigureOption(arg, value, options.Figure);
            framing = arg;
        } else
            UsageError("unknown option " + arg);
    }
    if (!framing.empty() && !options.Figure.Figure)
        UsageError(framing + " applies to --plot with --figure");
    if (options.Figure.Figure && options.PlotFile.empty())
        UsageError("--figure needs --plot FILE");
    options.Figure.Zone = options.Zone;
    return options;
}

} // namespace

int main(int argc, char **argv) {
    const BatchOptions options = ParseArguments(argc, argv);
    // The output code is loaded before the run, so that a run whose picture, report or
    // GIS file cannot be written is refused before anything is computed.
    const navorel::BatchOutputFunctions *output = nullptr;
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
    if (!options.PlotFile.empty() && !output->CanRenderPlot(options.PlotFile, plotError))
        UsageError(plotError);
    std::string reportError;
    if (!options.ReportFile.empty() && !output->CanWriteReport(options.ReportFile, reportError))
        UsageError(reportError);
    // Grid positions do not name their zone, and none is ever guessed.
    if (!options.GisFile.empty() && !options.LatLonInput && !options.Zone.Known())
        UsageError("--gis needs --utm-zone with utm coordinates (such as --utm-zone 33N)");

    if (options.Extra.Clearances)
        navorel::SetClearanceComputation(output->RunClearances);

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    navorel::BatchHost host(options, options.Quiet ? nullptr : stderr, terminal);
    int status = 0;
    bool plotterShown = false;
    std::string failure;
    try {
        navorel::StartClick(host);
        plotterShown = true;
    } catch (const navorel::ResultsWriteError &e) {
        // The run completed and showed its plot; some result files are missing.
        failure = navorel::ErrorBoxText(e.what());
        plotterShown = true;
    } catch (const navorel::RunError &e) {
        failure = navorel::ErrorBoxText(e.what());
    } catch (const std::bad_alloc &) {
        failure = navorel::OutOfMemoryMessage;
    } catch (const std::exception &e) {
        failure = e.what();
    }
    host.Finish();
    if (!failure.empty()) {
        std::fprintf(stderr, "navorel-batch: %s\n", failure.c_str());
        status = 1;
    }
    if (plotterShown && !options.PlotFile.empty()) {
        const bool drawn =
            options.Figure.Figure
                ? output->RenderFigure(options.PlotFile, options.Figure, options.Interval,
                                       plotError)
                : output->RenderPlot(options.PlotFile, options.Zoom, options.Interval, plotError);
        if (!drawn) {
            std::fprintf(stderr, "navorel-batch: %s\n", plotError.c_str());
            status = 1;
        } else if (!options.Quiet) {
            std::fprintf(stderr, "Picture: %s\n", options.PlotFile.c_str());
        }
    }
    if (plotterShown && !options.GisFile.empty()) {
        navorel::UtmZone zone;
        std::string gisError;
        if (!output->ExportRunGis(options.GisFile, options.Zone, zone, gisError)) {
            std::fprintf(stderr, "navorel-batch: --gis: %s\n", gisError.c_str());
            status = 1;
        } else if (!options.Quiet) {
            std::fprintf(stderr, "GIS (UTM %s): %s\n", navorel::UtmZoneText(zone).c_str(),
                         options.GisFile.c_str());
        }
    }
    if (plotterShown && !options.ReportFile.empty()) {
        if (!output->WriteReportFile(options.ReportFile, reportError)) {
            std::fprintf(stderr, "navorel-batch: --report: %s\n", reportError.c_str());
            status = 1;
        } else if (!options.Quiet) {
            std::fprintf(stderr, "Report: %s\n", options.ReportFile.c_str());
        }
    }
    return status;
}
