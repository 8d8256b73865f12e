#pragma once
// The manifest of one run: its warnings, the files it writes into the result folder and its
// manifest "run.json" there. The manifest names every input with its size and SHA-256,
// the options, the counts, the warnings and every result file the run wrote with its
// digest, so that a folder of results can be told apart from another run's and checked
// against its inputs later. When a run publishes its files, those of the previous run's
// manifest that this run does not write again move into "earlier/" of the result folder:
// the folder then holds one run's files, and nothing is lost.

#include <string>
#include <utility>
#include <vector>

namespace navorel {

class WholeFile;

inline constexpr const char *RunManifestName = "run.json";

struct StudyFile {
    std::string Role; // "area configuration", "chart feature 2", "ship contour", "trial 1", ...
    std::string Path; // full path
    bool Found = false;
    long long Bytes = 0;
    std::string Sha256; // lower-case hexadecimal; empty when the file could not be read
};

// Size and SHA-256 of one file.
StudyFile DescribeFile(const std::string &role, const std::string &path);
// DescribeFile of each (role, path), in their order, the files read on the run's threads.
std::vector<StudyFile>
DescribeFiles(const std::vector<std::pair<std::string, std::string>> &rolesAndPaths);

// The files the last run read: the area configuration, the chart feature files, the ship
// file and the trial files (with two antennas their port files too), in that order.
std::vector<StudyFile> StudyInputs();

// The roles and paths of the files the last run read, in the order of StudyInputs.
std::vector<std::pair<std::string, std::string>> StudyInputPaths();

// Why a file saved after the run (a picture, a report, a GIS file) cannot go to output:
// it is one of the last run's inputs or result files (by device and inode; a link there is
// replaced, so only the path itself counts). Empty when it can.
std::string OutputOverStudyFile(const std::string &output);

// The warnings of the run in progress (or of the last run), in the order met.
const std::vector<std::string> &RunWarnings();
void AddRunWarning(const std::string &text);

// The error that ended the run in progress, kept in its manifest as "error".
void RecordRunError(const std::string &text);

// Starts the record of a run: no warnings, no files.
void StartResultsManifest();

// The files, full paths in the result folder, that a run of the chosen trials writes under
// the options set: the trial list, the contour, the boundaries, the track files and the
// files of the options (passage contours, station files, collision files, station
// statistics); without the track files when withTrackFiles is false.
std::vector<std::string> RunResultFiles(const std::vector<std::string> &trials,
                                        bool withTrackFiles = true);

// A further file that the runs write after their computation (a picture, a report), full
// path; counted as one of a run's files when it lies in the result folder. Kept for every
// later run of the process.
void PlanRunOutput(const std::string &path);
// The files planned so far with PlanRunOutput.
const std::vector<std::string> &PlannedRunOutputs();
// No further file planned: the runs after it write none.
void ForgetPlannedRunOutputs();

// A file written after the last run completed (a picture or report saved from the
// plotter): when it lies in the result folder it joins that run's files (as one the run
// wrote) and the manifest is written again, so that the next run sets it aside with the
// others.
void AddWrittenResult(const std::string &path);

// Finds the files that the result folder's manifest lists and that are not among planned
// (nor planned by PlanRunOutput): the earlier run's files that this run does not write
// again, which its publication moves into the "earlier" folder (EarlierResultNames). A
// file whose digest differs from the manifest's was changed after that run: it is named
// in a warning; with strict set such a warning is thrown as RunError. Without a manifest
// there are none. Returns their number.
int FindEarlierResults(const std::vector<std::string> &planned, bool strict = false);

// The names (in the result folder) that FindEarlierResults found, each once.
const std::vector<std::string> &EarlierResultNames();

// Whether name, a name of a file to set aside that a manifest or the publication's journal
// gives, is one plain file name: a file of the result folder itself, so that a file edited
// by hand cannot move a file from or into another folder.
bool PlainFileName(const std::string &name);

// A link at the place of a result file would lead the run's writes to its target,
// outside the result folder: each such link is removed, so that the run makes its own file
// there. Returns the number of links removed.
int ReplaceLinksAtResultPaths(const std::vector<std::string> &planned);

// Writes the manifest of the last run, JSON text, into file. reportName is the report's
// file name (empty for the result folder's own manifest).
void WriteRunManifest(WholeFile &file, const std::string &reportName = std::string());

// The manifest's path for a report: the report's name with ".json" in place of ".pdf"
// (or added, for another name).
std::string ManifestPathFor(const std::string &reportPath);

// Writes the manifest into the result folder; the run's files are those planned that the
// run wrote. Returns false when it could not be written.
bool WriteResultsManifest();

} // namespace navorel
