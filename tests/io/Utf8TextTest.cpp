// Text for the TOML, CSV and JSON files: UTF-8 kept, other bytes read as Latin-1, control
// characters escaped unless the writer escapes them itself. The expected bytes are the
// characters' UTF-8 forms from the Unicode code charts.

#include "io/Utf8Text.h"

#include <gtest/gtest.h>

namespace navorel {
namespace {

TEST(Utf8Text, LatinOneBytesBecomeTheirCharactersAndControlsAreEscaped) {
    struct Case {
        const char *name;
        std::string in, escaped, kept;
    };
    const Case cases[] = {
        {"ASCII as it is", "Ship 1", "Ship 1", "Ship 1"},
        {"UTF-8 as it is", "G\xC3\x96TEBORG \xE2\x82\xAC \xF0\x9F\x9A\xA2",
         "G\xC3\x96TEBORG \xE2\x82\xAC \xF0\x9F\x9A\xA2",
         "G\xC3\x96TEBORG \xE2\x82\xAC \xF0\x9F\x9A\xA2"},
        {"a Latin-1 name", "G\xD6TEBORG", "G\xC3\x96TEBORG", "G\xC3\x96TEBORG"},
        {"Latin-1 at the end, y with diaeresis", "caf\xE9\xFF", "caf\xC3\xA9\xC3\xBF",
         "caf\xC3\xA9\xC3\xBF"},
        {"a lead byte without its tail", "\xC3(", "\xC3\x83(", "\xC3\x83("},
        {"an overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF", "\xC3\x80\xC2\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\\u0080", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\\u0090\\u0080\\u0080",
         "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"line ends, tab, escape and delete", "a\nb\r\tc\x1B\x7F",
         "a\\u000Ab\\u000D\\u0009c\\u001B\\u007F", "a\nb\r\tc\x1B\x7F"},
        {"a NUL", std::string("a\0b", 3), "a\\u0000b", std::string("a\0b", 3)},
        {"a C1 control, in UTF-8 and as a Latin-1 byte", "\xC2\x85|\x85", "\\u0085|\\u0085",
         "\xC2\x85|\xC2\x85"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8Text(c.in), c.escaped);
        EXPECT_EQ(Utf8Text(c.in, ControlCharacters::Kept), c.kept);
    }
}

} // namespace
} // namespace navorel
