#pragma once
// A run published whole. A run writes its result files into the staging folder
// ".staging" inside the result folder; the result folder itself keeps the previous run's
// files, complete and untouched, until the run has finished. Then the run publishes: the
// previous run's files that it does not write again move into "earlier/", and its own
// files, its manifest last, take their places in the result folder. "earlier/" then holds
// the run before only: its files that this run did not write again and its manifest, which
// lists every one of them; what an older run left there is removed at the same publication. A run
// whose files could not all be written is not published at all.
//
// The publication is tens of thousands of renames on a large study, and the process can
// be killed in the middle of them. The staging folder's journal (".publication") is its
// commit point: it is written whole and synced to disk, after the run's files and its
// manifest are complete in the staging folder and before the first rename, and it names
// the previous run's files to set aside. Every step of the publication can be done again
// from the journal and the folders as they stand, so a publication that was cut short is
// finished by the next run ("rolled forward"), never undone. A staging folder without a
// journal is a run that was stopped before its files were complete: the next run removes
// it, and the result folder holds the run before it, as it was. Both are said in a
// warning of that run (its messages and its manifest).
//
// The journal and the manifest are synced to disk; the result files themselves are not
// synced one by one (that would cost a large study many times its run time), so the
// promise covers a run that is killed or crashes, not the loss of the system's power.

#include <string>

namespace navorel {

// The journal's name in the staging folder.
inline constexpr const char *PublicationJournalName = ".publication";
// The staging folder's place for what an older run left in "earlier/", while the run before
// takes its place there; removed when the publication ends.
inline constexpr const char *OlderEarlierName = ".older-earlier";

// Finishes the publication of an interrupted run whose files were complete, or removes the
// staging folder of one that was not, each with a warning (AddRunWarning). Nothing is done
// when the result folder holds no staging folder. A journal that cannot be followed (one
// that cannot be read, or whose count or names are not those of a journal this program
// writes: a name must be a plain file name of the result folder) moves nothing: it is named
// in a warning and its staging folder is taken for that of a run stopped before its files
// were complete. To be called with the result folder locked, before the run looks at the
// earlier run's files.
void RecoverInterruptedRun();

// Makes the run's staging folder and sends the result files there (ResultsStaged).
// Returns false, staging nothing, when the folder cannot be made; the run then writes
// into the result folder directly and sets aside the earlier run's files at once.
bool StartStagingResults();

// Publishes the run's staged files: writes the run's manifest into the staging folder,
// the journal, and then moves the files as above. A file that cannot take its place is
// recorded as a write failure of the run. A run whose files or manifest could not all be
// written (WriteFailures) is not published: WithholdStagedResults. Without staging, writes
// the manifest into the result folder. Returns whether the manifest was written and
// published.
bool PublishStagedResults();

// Removes the staging folder of a run that is not to be published, whose files could not
// all be written, with a warning (AddRunWarning): the result folder keeps the run before it,
// byte for byte, and no half-written file of this run stays behind to be taken for a result.
void WithholdStagedResults();
// Whether the last run was withheld so.
bool RunWithheld();

// Moves the earlier run's files (EarlierResultNames) into "earlier/" of the result folder
// now, with its manifest; for a run that writes into the result folder directly.
void SetAsideEarlierResults();

// The earlier run's files, its manifest included, that the last publication (or
// recovery, or SetAsideEarlierResults) could not move into "earlier/": the result folder
// then holds files of two runs. Each is a warning too; the first with the system's reason.
int EarlierFilesNotMoved();
const std::string &FirstEarlierFileNotMoved();

// For the tests, a publication cut short as a kill would cut it: with CutPublicationAfter
// at n > 0, the next publication stops once its journal is written and n - 1 of its
// renames are done, throwing PublicationCut, and the setting returns to 0.
struct PublicationCut {};
extern long CutPublicationAfter;

// The number of files the last run moved into "earlier".
int MovedToEarlier();

} // namespace navorel
