/*
 * Creates and appends to result files through one open, write and close sequence, and splits and
 * compares paths as plain text. Creation and the ordinary append pass through a layer that enters
 * the path in WriteFailures when any step fails; creation also enters it in WrittenResults once
 * the open has succeeded. The unrecorded append bypasses that layer, so its caller learns of a
 * failure only from the return value.
 */
#include "io/ResultFiles.h"

#include "io/WholeFile.h"
#include "state/RunRecords.h"

#include <algorithm>
#include <cctype>

#include <fcntl.h>
#include <unistd.h>

namespace navorel {

bool WriteWhole(int fd, std::string_view content) { return WriteAll(fd, content); }

namespace {

bool WriteFileUnrecorded(const std::string &path, int flags, std::string_view content,
                         bool *opened = nullptr) {
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
    if (opened != nullptr)
        *opened = fd >= 0;
    bool ok = fd >= 0 && WriteWhole(fd, content);
    // A delayed write error may surface only at close, so a failed close makes the result false
    // even after all content was written.
    if (fd >= 0 && !CloseFile(fd))
        ok = false;
    return ok;
}

bool WriteFile(const std::string &path, int flags, std::string_view content,
               bool *opened = nullptr) {
    const bool ok = WriteFileUnrecorded(path, flags, content, opened);
    if (!ok)
        WriteFailures.Record(path);
    return ok;
}

} // namespace

bool CreateResultFile(const std::string &path, std::string_view content) {
    bool opened = false;
    const bool ok = WriteFile(path, O_CREAT | O_TRUNC, content, &opened);
    // Made anew even when its content then failed: a file of the run, named among the
    // failures too.
    if (opened)
        WrittenResults.Record(path);
    return ok;
}

bool AppendResultFile(const std::string &path, std::string_view content) {
    // Without O_CREAT a missing file fails at the open, and its path is recorded.
    return WriteFile(path, O_APPEND, content);
}

bool AppendResultFileUnrecorded(const std::string &path, std::string_view content) {
    return WriteFileUnrecorded(path, O_APPEND, content);
}

std::string NamePart(const std::string &path) {
    const auto slash = path.rfind('/');
    // "Results/pasy.txt" gives "pasy.txt"; a path ending in "/" gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool EndsWithIgnoringCase(const std::string &path, std::string_view suffix) {
    // Keeps the backward comparison, which runs over the suffix's length, from passing the start
    // of path.
    if (path.size() < suffix.size())
        return false;
    // Only the path's character is lowered, so a capital in suffix never matches; the cast is
    // needed because tolower is undefined for negative char values other than EOF.
    return std::equal(suffix.rbegin(), suffix.rend(), path.rbegin(), [](char s, char c) {
        return s == std::tolower(static_cast<unsigned char>(c));
    });
}

} // namespace navorel
