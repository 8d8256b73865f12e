#pragma once
// What an import leaves behind: the trial files, written all or not at all, and the
// commands that run them.

#include "import/TrialWriter.h"
#include "io/FileIdentity.h"

#include <string>
#include <vector>

namespace navorel {

struct OutputFile {
    std::string Path;
    std::string Content;
};

// Writes every file or none. Refused, with a message naming the file, when a file would be
// written over one of the inputs (by device and inode: a link or a second name of an input
// is the input) or two files have the same place, when a file exists with other content and
// overwriting was not asked for, or when a folder cannot be made or a file written. Each file is
// written beside its place under a temporary name and moved into place only when all are written,
// so a refusal or a failure leaves every existing file as it was. A file that exists with the same
// content is left alone.
bool WriteAllOrNothing(const std::vector<OutputFile> &files, bool overwrite, std::string &error,
                       const InputFiles &inputs = {});

// A word for a POSIX shell: as it is when it holds only safe characters, else in single
// quotes.
std::string ShellWord(const std::string &word);
// A TOML basic string, quoted, with backslashes, quotes and control characters escaped, and
// bytes that are not UTF-8 taken as Latin-1 (io/Utf8Text.h).
std::string TomlString(const std::string &text);

// The navorel-batch command that runs the trials from the study folder, and a scenario of
// a study file holding the same run. The trial paths are relative to the study folder; an
// empty ship leaves a placeholder to fill in.
std::string BatchCommand(TrialLayout layout, const std::vector<std::string> &trials,
                         const std::string &ship);
std::string ScenarioSnippet(const std::string &name, TrialLayout layout,
                            const std::vector<std::string> &trials, const std::string &ship);

} // namespace navorel
