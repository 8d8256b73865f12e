#pragma once
// Text taken from the users' files (ship names of AIS exports, file names, names given on
// the command line) made fit for the TOML, CSV and JSON files the programs write, all of
// which hold UTF-8 only.
//
// Valid UTF-8 is kept as it is. Every byte that does not belong to a valid UTF-8 sequence
// is read as ISO 8859-1 (Latin-1), the code page of most older exports, and written as
// that character in UTF-8: "G\xD6TEBORG" becomes "GÖTEBORG". Control characters (U+0000 to
// U+001F, U+007F and U+0080 to U+009F) are written as the six characters \u00XX unless the
// writer escapes them in its own format, so that a name never ends a line or a comment.

#include <string>
#include <string_view>

namespace navorel {

enum class ControlCharacters {
    Escaped, // written as \u00XX: for comments, CSV fields, plain text
    Kept,    // left for the writer's own escaping (a TOML or JSON string)
};

std::string Utf8Text(std::string_view bytes,
                     ControlCharacters controls = ControlCharacters::Escaped);

} // namespace navorel
