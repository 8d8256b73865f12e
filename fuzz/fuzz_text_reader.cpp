// The text reader over arbitrary file contents, checked against a plain model of the
// reading rules: tokens of at most 64 (real) or 32 (integer) characters above code 32,
// reals converted by the C library, the file ending at its first code 26, lines ending
// at LF. Every read must leave the floating-point fault flags as they were, since the run
// reads its files between two checks of those flags.

#include "FuzzSupport.h"

#include "io/TextReader.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

using navorel::Extended;
using navorel::TextReader;
using navorel::fuzz::Expect;

constexpr int Faults = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// What the file holds and where the model has got to.
struct Model {
    std::string data;
    std::size_t pos = 0;
    bool pendingError = false;
    int lineChecks = 0;

    // The next token of at most maxChars characters; empty at the end of the data.
    std::string Token(std::size_t maxChars) {
        while (pos < data.size() && static_cast<unsigned char>(data[pos]) <= 32)
            ++pos;
        const std::size_t start = pos;
        while (pos < data.size() &&
               pos - start<maxChars &&static_cast<unsigned char>(data[pos])> 32)
            ++pos;
        return data.substr(start, pos - start);
    }
    void SkipLine() {
        const auto lf = data.find('\n', pos);
        pos = lf == std::string::npos ? data.size() : lf + 1;
    }
    long Line() const {
        return 1 + static_cast<long>(std::count(data.begin(), data.begin() + pos, '\n'));
    }
};

// The C library's conversions take the whole token exactly when it is a decimal number of
// the reading rules or one of the forms that they do not allow (hexadecimal, "inf", "nan").
bool OnlyCharacters(const std::string &token, const char *allowed) {
    return token.find_first_not_of(allowed) == std::string::npos;
}

// One read of each kind against the model; returns the expected value and whether the
// read was expected to record an error.
struct Expected {
    Extended value = 0;
    bool fromToken = false;
    bool error = false;
};

Expected ExpectReal(Model &m, bool extended) {
    Expected e;
    const std::string token = m.Token(64);
    e.fromToken = !token.empty();
    if (!e.fromToken)
        return e;
    char *end = nullptr;
    const Extended v = extended ? strtold_l(token.c_str(), &end, CLocale())
                                : strtod_l(token.c_str(), &end, CLocale());
    if (*end != '\0' || !OnlyCharacters(token, "0123456789+-.eE") || std::isinf(v))
        e.error = true;
    else
        e.value = v;
    return e;
}

Expected ExpectInteger(Model &m) {
    Expected e;
    const std::string token = m.Token(32);
    e.fromToken = !token.empty();
    if (!e.fromToken)
        return e;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    if (*end != '\0' || !OnlyCharacters(token, "0123456789+-") || errno == ERANGE ||
        v < INT32_MIN || v > INT32_MAX)
        e.error = true;
    else
        e.value = static_cast<Extended>(v);
    return e;
}

bool Same(Extended a, Extended b) { return a == b && std::signbit(a) == std::signbit(b); }

// One operation, chosen by op, on the reader and then on the model.
void Step(TextReader &reader, Model &m, int op) {
    std::feclearexcept(FE_ALL_EXCEPT);
    Extended got = 0;
    int c = 0;
    switch (op) {
    case 0:
        got = reader.ReadDouble();
        break;
    case 1:
        got = reader.ReadExtended();
        break;
    case 2:
        got = reader.ReadInteger();
        break;
    case 3:
        c = reader.ReadChar();
        break;
    default:
        reader.SkipLine();
        break;
    }
    Expect(std::fetestexcept(Faults) == 0, "a read raised a floating-point fault");

    if (op <= 2) {
        const Expected e = op == 2 ? ExpectInteger(m) : ExpectReal(m, op == 1);
        Expect(reader.LastNumberFromToken() == e.fromToken, "LastNumberFromToken is wrong");
        Expect(Same(got, e.error ? 0 : e.value), "a number read as another value");
        m.pendingError = m.pendingError || e.error;
    } else if (op == 3) {
        const int expected =
            m.pos < m.data.size() ? static_cast<unsigned char>(m.data[m.pos++]) : 26;
        Expect(c == expected, "ReadChar returned another character");
    } else {
        m.SkipLine();
        // Counting lines takes the whole file so far: a few checks per pass are enough.
        if (++m.lineChecks <= 8)
            Expect(reader.Line() == m.Line(), "Line is wrong");
    }
    Expect(reader.AtEnd() == (m.pos >= m.data.size()), "AtEnd is wrong");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string content(reinterpret_cast<const char *>(data), size);
    navorel::fuzz::WriteScratchFile("input.txt", content);
    const std::string path = navorel::fuzz::ScratchFolder() + "/input.txt";

    Model base;
    base.data = content.substr(0, content.find('\x1a'));

    // Each kind of read alone to the end of the file, the error asked for after every read;
    // then a mix of every kind chosen by the data itself, the error asked for now and then.
    for (int op = 0; op <= 4; ++op) {
        TextReader reader(path);
        Expect(reader.IsOpen(), "the file did not open");
        Model m = base;
        for (std::size_t i = 0; i <= 2 * m.data.size() + 2 && !(op == 4 && reader.AtEnd()); ++i) {
            Step(reader, m, op);
            Expect(reader.TakeReadError() == m.pendingError, "the read error is wrong");
            m.pendingError = false;
            if (op < 3 && m.pos >= m.data.size() && !reader.LastNumberFromToken())
                break;
        }
    }
    TextReader reader(path);
    Model m = base;
    for (std::size_t i = 0; i < 2 * m.data.size() + 4; ++i) {
        const unsigned char selector =
            m.data.empty() ? 0 : static_cast<unsigned char>(m.data[(i * 7) % m.data.size()]);
        Step(reader, m, selector % 5);
        if (selector & 0x20) {
            Expect(reader.TakeReadError() == m.pendingError, "the pending read error is wrong");
            m.pendingError = false;
        }
    }
    return 0;
}
