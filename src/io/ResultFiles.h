#pragma once
// Creating and appending to the result files. A failure to create or write a file does
// not stop the run; it is recorded in WriteFailures (state/RunRecords.h) and reported when
// the run ends.

#include <string>
#include <string_view>

namespace navorel {

// Writes the whole content to an open file descriptor, however many writes it takes.
bool WriteWhole(int fd, std::string_view content);

// Creates the file anew (emptied if it exists) holding content. Returns success.
bool CreateResultFile(const std::string &path, std::string_view content = {});

// Appends content to an existing file; appending to a missing file fails.
bool AppendResultFile(const std::string &path, std::string_view content);
// The same append without recording a failure, for writers that record their failures
// themselves in an order of their own.
bool AppendResultFileUnrecorded(const std::string &path, std::string_view content);

// The name part of a path (after its last "/") and the folder part (up to and without it).
std::string NamePart(const std::string &path);
std::string FolderPart(const std::string &path);

// Whether the path ends in suffix, written in lower case, whatever the case of the path's
// letters: ".pdf" matches "Report.PDF".
bool EndsWithIgnoringCase(const std::string &path, std::string_view suffix);

} // namespace navorel
