#include "io/Utf8Text.h"

#include <cstdio>

namespace navorel {

namespace {

// The length of the valid UTF-8 sequence that begins at bytes[i], 0 when none does: no
// overlong form, no surrogate, nothing beyond U+10FFFF (RFC 3629, table 3-7 of Unicode).
std::size_t SequenceLength(std::string_view bytes, std::size_t i) {
    // Past the end this gives 0, which is no continuation byte, so a sequence cut short by the end
    // yields 0.
    const auto at = [&bytes](std::size_t k) {
        return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u;
    };
    const unsigned b = at(i);
    const auto tail = [&at](std::size_t k) { return at(k) >= 0x80 && at(k) <= 0xBF; };
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return tail(i + 1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
        // surrogate.
        const unsigned low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        return at(i + 1) >= low && at(i + 1) <= high && tail(i + 2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        return at(i + 1) >= low && at(i + 1) <= high && tail(i + 2) && tail(i + 3) ? 4 : 0;
    }
    return 0;
}

void AppendEscaped(std::string &out, unsigned code) {
    // Holds six characters and the NUL; the codes passed here stay below A0.
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", code);
    out += text;
}

} // namespace

std::string Utf8Text(std::string_view bytes, ControlCharacters controls) {
    const bool escape = controls == ControlCharacters::Escaped;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned b = static_cast<unsigned char>(bytes[i]);
        const std::size_t n = SequenceLength(bytes, i);
        if (n == 1) {
            if (escape && (b < 0x20 || b == 0x7F))
                AppendEscaped(out, b);
            else
                out += static_cast<char>(b);
        } else if (n == 2 && b == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0 &&
                   escape) {
            AppendEscaped(out, static_cast<unsigned char>(bytes[i + 1]));
        } else if (n > 1) {
            out.append(bytes.substr(i, n));
        } else if (escape && b < 0xA0) {
            // A Latin-1 byte of the C1 controls.
            AppendEscaped(out, b);
        } else {
            // For example E9 becomes C3 A9.
            out += static_cast<char>(b < 0xC0 ? 0xC2 : 0xC3);
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
        // An invalid byte advances by one only, so the next byte can still begin a valid sequence.
        i += n == 0 ? 1 : n;
    }
    return out;
}

} // namespace navorel
