/*
 * Puts a set of finished texts on disk and builds the shell command and the TOML table that run
 * them. Writing goes in three passes: all outputs are checked against the inputs, each other and
 * what is on disk; the pending ones are written in full to WholeFile objects; then these are
 * committed in order. BatchCommand and ScenarioSnippet take the same layout, trials and ship, and
 * differ only in syntax, with ShellWord quoting for one and TomlString for the other. No state is
 * kept between calls.
 */
#include "import/ImportOutput.h"

#include "io/InputFile.h"
#include "io/Utf8Text.h"
#include "io/WholeFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace navorel {

namespace {

namespace fs = std::filesystem;

// Whether the regular file at path holds content; a file of another size is not read.
bool SameContent(const std::string &path, const std::string &content) {
    std::string old;
    // The wanted size goes along as the third argument, and a non-empty return is an error text,
    // so a file that cannot be read counts as different.
    return ReadInputFile(path, old, static_cast<long long>(content.size())).empty() &&
           old == content;
}

constexpr const char *PlaceholderShip = "SHIP_FILE";

} // namespace

bool WriteAllOrNothing(const std::vector<OutputFile> &files, bool overwrite, std::string &error,
                       const InputFiles &inputs) {
    std::vector<std::string> paths;
    for (const OutputFile &f : files)
        paths.push_back(f.Path);
    // The assignment also clears an old message: error is empty from here on unless a later step
    // fails.
    if (error = OutputsOverInputs(paths, inputs); !error.empty())
        return false;
    std::set<std::string> seen;
    std::vector<const OutputFile *> pending;
    for (const OutputFile &f : files) {
        // The key is made from the path text alone, so it works for files that do not exist yet:
        // "out/../a.txt" and "a.txt" give the same key.
        const std::string key = fs::absolute(f.Path).lexically_normal().string();
        if (!seen.insert(key).second) {
            error = f.Path + ": two inputs would be written to this file";
            return false;
        }
        std::error_code ec;
        const fs::file_status status = fs::status(f.Path, ec);
        if (fs::exists(status)) {
            if (!fs::is_regular_file(status)) {
                error = f.Path + ": exists and is not a regular file";
                return false;
            }
            // Tested before the overwrite flag, so repeating an import with unchanged results
            // succeeds without --overwrite.
            if (SameContent(f.Path, f.Content))
                continue;
            if (!overwrite) {
                error = f.Path + ": exists with other content (--overwrite replaces it)";
                return false;
            }
        }
        // Points into the caller's list, which outlives the call; written[i] below belongs to
        // pending[i].
        pending.push_back(&f);
    }

    // Every file is written whole beside its place and synced before the first takes its
    // name: a failure anywhere leaves every file as it was.
    std::vector<std::unique_ptr<WholeFile>> written;
    for (const OutputFile *f : pending) {
        std::error_code ec;
        const fs::path folder = fs::path(f->Path).parent_path();
        // A bare file name has an empty parent path; no folder is made then and ec stays clear.
        if (!folder.empty())
            fs::create_directories(folder, ec);
        if (ec) {
            error = folder.string() + ": the folder cannot be made (" + ec.message() + ")";
            return false;
        }
        written.push_back(std::make_unique<WholeFile>(f->Path, WholeFile::Durability::Synced));
        WholeFile &file = *written.back();
        file.Write(f->Content);
        if (!file.Finish()) {
            error = f->Path + ": cannot be written (" + file.Reason() + ")";
            return false;
        }
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!written[i]->Commit()) {
            error = pending[i]->Path + ": cannot be written (" + written[i]->Reason() + ")";
            return false;
        }
    }
    return true;
}

std::string ShellWord(const std::string &word) {
    // An empty word must be quoted too, as '' or the shell would drop the argument.
    const bool safe = !word.empty() &&
                      word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                             "0123456789_-./+:=,@%") == std::string::npos;
    if (safe)
        return word;
    std::string quoted = "'";
    for (char c : word) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and a new one opened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string TomlString(const std::string &text) {
    std::string out = "\"";
    // The bytes are taken as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be
    // negative and fall into the control character branch.
    for (unsigned char c : Utf8Text(text, ControlCharacters::Kept)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string BatchCommand(TrialLayout layout, const std::vector<std::string> &trials,
                         const std::string &ship) {
    std::string command = "navorel-batch --ship " +
                          ShellWord(ship.empty() ? PlaceholderShip : ship) + " --heading " +
                          HeadingOption(layout) + " --coordinates " + CoordinatesOption(layout);
    for (const std::string &t : trials)
        command += " " + ShellWord(t);
    return command;
}

std::string ScenarioSnippet(const std::string &name, TrialLayout layout,
                            const std::vector<std::string> &trials, const std::string &ship) {
    // A scenario of a study file: one [[scenario]] table with its name, trials and options.
    std::string text = "[[scenario]]\n";
    text += "name = " + TomlString(name) + "\n";
    text += "trials = [";
    // The separator goes before each trial but the first, so an empty list gives "trials = []".
    for (std::size_t i = 0; i < trials.size(); ++i)
        text += (i == 0 ? "" : ", ") + TomlString(trials[i]);
    text += "]\n";
    text += "ship = " + TomlString(ship.empty() ? PlaceholderShip : ship) + "\n";
    // The option values are fixed plain words and need no escaping.
    text += std::string("heading = \"") + HeadingOption(layout) + "\"\n";
    text += std::string("coordinates = \"") + CoordinatesOption(layout) + "\"\n";
    return text;
}

} // namespace navorel
