#pragma once
// One run at a time per result folder. A run holds an exclusive lock on its result folder
// (flock on the folder itself, so that no file is added to it) from before its input
// checks until it ends; a second run on the same folder, from the window or the batch
// runner, in this process or another, is refused at once, naming the process that holds
// it, or waits for it when asked to.

#include <string>

namespace navorel {

struct ResultsLockSettings {
    bool Wait = false;         // wait for the other run to end instead of being refused
    bool KeepAfterRun = false; // hold the lock until the process ends (the batch runner
                               // writes its picture, report and GIS file after the run)
};
extern ResultsLockSettings ResultsLocking;

// Takes the lock of the result folder (which must exist) for the run that starts, unless
// this process holds it already. Throws RunError "another run is writing FOLDER
// (process N)" when another run holds it and Wait is off.
void LockResultsFolder(const std::string &folder);
// Lets the lock go, unless KeepAfterRun.
void UnlockResultsFolderAfterRun();

// The process that holds the flock of the file or folder, from the kernel's table of
// locks; 0 when none is listed or the table cannot be read.
long LockHolder(const std::string &path);

} // namespace navorel
