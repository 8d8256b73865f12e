/*
 * Turns a list of CSV exports into trial files in two phases, so that one refused export leaves
 * the study folder as it was. The loop reads each input with ReadCsvTrial and gathers paths and
 * texts in memory; WriteAllOrNothing is called once after it, and only when nothing was refused.
 * The same list of relative names then feeds the printed batch command and the scenario snippet.
 * Row messages and refusals go to err, the summary and the commands to out.
 */
#include "import/CsvCommand.h"

#include "import/ImportOutput.h"
#include "io/TrialFiles.h"
#include "io/Utf8Text.h"

#include <filesystem>

namespace navorel {

int RunCsvImport(const CsvImportRequest &request, std::ostream &out, std::ostream &err) {
    namespace fs = std::filesystem;
    if (request.Inputs.empty()) {
        err << "navorel-import csv: no input file\n";
        return 1;
    }
    if (request.Inputs.size() > MaxPassages)
        err << "navorel-import csv: warning: " << request.Inputs.size()
            << " trials; a run takes at most " << MaxPassages << "\n";

    std::vector<OutputFile> files;
    std::vector<std::string> trials; // relative to the study folder
    TrialLayout layout = TrialLayout::CompassUtm;
    bool refused = false;
    InputFiles exports;
    for (const std::string &input : request.Inputs)
        exports.Add("the export", input);
    for (const std::string &input : request.Inputs) {
        const CsvTrial trial = ReadCsvTrial(input, request.Options);
        for (const std::string &s : trial.Skipped)
            err << s << "\n";
        // SkippedRows counts every row passed over while Skipped names only the first of them:
        // with 25 counted and 20 named, this reports 5 more.
        if (trial.SkippedRows > static_cast<long long>(trial.Skipped.size()))
            err << input << ": " << trial.SkippedRows - static_cast<long long>(trial.Skipped.size())
                << " more rows passed over\n";
        if (!trial.Refusal.empty()) {
            err << trial.Refusal << "\n";
            // A refusal is remembered rather than returned at once, so one run reports the
            // problems of all the inputs.
            refused = true;
            continue;
        }
        if (request.Strict && trial.SkippedRows > 0) {
            err << input << ": " << trial.SkippedRows
                << " rows cannot be read; refused under --strict\n";
            refused = true;
            continue;
        }
        // The layout follows from the column choice alone, which all inputs share, so each pass
        // sets the same value.
        layout = trial.Layout;
        // The name stands in the printed study file, which holds UTF-8 only.
        const std::string name =
            TrialFileNameFor(Utf8Text(fs::path(input).stem().string()), layout);
        const std::string relative = "Trials/" + name;
        const std::string path = (fs::path(request.Study) / relative).string();
        const TrialText text = WriteTrialText(layout, trial.Records);
        files.push_back({path, text.Starboard});
        if (!LayoutHasCompass(layout))
            files.push_back({PortFileName(path), text.Port});
        trials.push_back(relative);
        out << input << ": " << trial.Records.size() << " records";
        if (trial.SkippedRows > 0)
            out << ", " << trial.SkippedRows << " rows passed over";
        out << " -> " << relative << "\n";
    }
    if (refused) {
        err << "navorel-import csv: nothing written\n";
        return 1;
    }
    std::string error;
    if (!WriteAllOrNothing(files, request.Overwrite, error, exports)) {
        err << error << "\nnavorel-import csv: nothing written\n";
        return 1;
    }
    out << "\nRun them in " << request.Study << " with:\n  "
        << BatchCommand(layout, trials, request.Ship) << "\n\nor as a scenario of a study file:\n\n"
        << ScenarioSnippet(request.Scenario, layout, trials, request.Ship);
    return 0;
}

} // namespace navorel
