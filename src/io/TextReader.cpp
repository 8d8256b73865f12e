#include "io/TextReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {

namespace {

constexpr std::size_t MaxRealChars = 64;
constexpr std::size_t MaxIntegerChars = 32;
constexpr char EndMark = static_cast<char>(TextReader::EndOfFile);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A real token: optional sign, digits with an optional decimal point (at least one digit
// before or after it), optional exponent (E or e, optional sign, at least one digit).
// "nan", "inf", hexadecimal forms and a decimal comma are not numbers here.
bool IsRealSyntax(const char *p, std::size_t n) {
    std::size_t i = 0;
    if (i < n && (p[i] == '+' || p[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(p[i])) {
        ++i;
        ++digits;
    }
    if (i < n && p[i] == '.') {
        ++i;
        while (i < n && IsDigit(p[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (p[i] == 'E' || p[i] == 'e')) {
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < n && IsDigit(p[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

// The "C" locale for the library's decimal conversions, so a decimal point is a point
// whatever locale the process runs in.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// The C library's conversion raises the overflow or underflow flag for a value out of
// range. The run watches those flags for faults of its own computation, so a conversion
// leaves them as it found them.
class KeepFloatingPointFlags {
  public:
    KeepFloatingPointFlags() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
    ~KeepFloatingPointFlags() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }
    KeepFloatingPointFlags(const KeepFloatingPointFlags &) = delete;
    KeepFloatingPointFlags &operator=(const KeepFloatingPointFlags &) = delete;

  private:
    std::fexcept_t saved_;
};

// Powers of ten that the extended type holds exactly: 5^27 is below 2^64.
constexpr int MaxExactPower = 27;
constexpr std::array<Extended, MaxExactPower + 1> MakeExactPowers() {
    std::array<Extended, MaxExactPower + 1> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}
constexpr std::array<Extended, MaxExactPower + 1> ExactPowers = MakeExactPowers();

// The common token of at most 19 significant digits and a small power of ten: the digits
// and the power are exact in the extended type, so one multiplication or division rounds
// the value correctly (with the rounding to nearest and the full 64-bit precision in which
// the program runs). False when the token needs the general conversion.
bool ConvertExtendedShort(const char *p, std::size_t n, Extended &value) {
    std::size_t i = 0;
    const bool negative = p[0] == '-';
    if (p[0] == '+' || p[0] == '-')
        ++i;
    std::uint64_t digits = 0;
    int significant = 0;
    int power = 0; // of ten, applied to digits
    bool afterPoint = false;
    for (; i < n && p[i] != 'e' && p[i] != 'E'; ++i) {
        if (p[i] == '.') {
            afterPoint = true;
            continue;
        }
        const int d = p[i] - '0';
        if (significant == 19) {
            if (d != 0)
                return false;
            if (!afterPoint)
                ++power;
            continue;
        }
        if (digits != 0 || d != 0) {
            digits = digits * 10 + static_cast<std::uint64_t>(d);
            ++significant;
        }
        if (afterPoint)
            --power;
    }
    if (i < n) { // the exponent; a long one falls to the general conversion
        ++i;
        const bool negativeExponent = p[i] == '-';
        if (p[i] == '+' || p[i] == '-')
            ++i;
        if (n - i > 4)
            return false;
        int e = 0;
        for (; i < n; ++i)
            e = e * 10 + (p[i] - '0');
        power += negativeExponent ? -e : e;
    }
    Extended v = 0;
    if (digits != 0) {
        if (power < -MaxExactPower || power > MaxExactPower)
            return false;
        v = static_cast<Extended>(digits);
        if (power >= 0)
            v *= ExactPowers[static_cast<std::size_t>(power)];
        else
            v /= ExactPowers[static_cast<std::size_t>(-power)];
    }
    value = negative ? -v : v;
    return true;
}

// Converts a syntax-checked real token of at most MaxRealChars characters; false when the
// value overflows the type.
bool ConvertExtended(const char *p, std::size_t n, Extended &value) {
    if (ConvertExtendedShort(p, n, value))
        return true;
    char text[MaxRealChars + 1];
    std::memcpy(text, p, n);
    text[n] = '\0';
    const KeepFloatingPointFlags keep;
    const Extended v = strtold_l(text, nullptr, CLocale());
    if (std::isinf(v))
        return false;
    value = v;
    return true;
}

bool ConvertDouble(const char *p, std::size_t n, double &value) {
    // std::from_chars takes no leading plus sign.
    const char *first = (*p == '+') ? p + 1 : p;
    double v = 0;
    const auto result = std::from_chars(first, p + n, v);
    if (result.ec == std::errc()) {
        value = v;
        return true;
    }
    // Out of range: a value below the smallest subnormal becomes its correctly rounded
    // neighbour (0 or the smallest subnormal); a value beyond the largest double overflows.
    char text[MaxRealChars + 1];
    std::memcpy(text, p, n);
    text[n] = '\0';
    const KeepFloatingPointFlags keep;
    v = strtod_l(text, nullptr, CLocale());
    if (std::isinf(v))
        return false;
    value = v;
    return true;
}

// Skips blanks and control characters and returns the next token (at most maxChars
// characters); an empty token means the end of the data.
std::string_view NextToken(const std::string &data, std::size_t &pos, std::size_t maxChars) {
    const std::size_t size = data.size();
    const char *d = data.data();
    while (pos < size && static_cast<unsigned char>(d[pos]) <= 32)
        ++pos;
    const std::size_t start = pos;
    const std::size_t limit = start + std::min(maxChars, size - start);
    while (pos<limit &&static_cast<unsigned char>(d[pos])> 32)
        ++pos;
    return std::string_view(d + start, pos - start);
}

} // namespace

bool ParseRealToken(std::string_view token, double &value) {
    return !token.empty() && token.size() <= MaxRealChars &&
           IsRealSyntax(token.data(), token.size()) &&
           ConvertDouble(token.data(), token.size(), value);
}

bool ParseRealToken(std::string_view token, Extended &value) {
    return !token.empty() && token.size() <= MaxRealChars &&
           IsRealSyntax(token.data(), token.size()) &&
           ConvertExtended(token.data(), token.size(), value);
}

bool TextReader::Open(const std::string &path, bool regularOnly) {
    Close();
    readError_ = false;
    // A file that must be regular is opened without waiting, so that a FIFO without a
    // writer does not hold the run, and read only when it is a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) {
        readError_ = true;
        return false;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regularOnly && !regular) {
        ::close(fd);
        readError_ = true;
        return false;
    }
    if (regular && info.st_size > MaxInputFileBytes) {
        ::close(fd);
        readError_ = true;
        return false;
    }
    if (regular && info.st_size > 0)
        data_.reserve(static_cast<std::size_t>(info.st_size));
    bool ok = true;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        data_.append(chunk, static_cast<std::size_t>(got));
        // A file that grows while it is read stops at the bound too.
        if (static_cast<long long>(data_.size()) > MaxInputFileBytes) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) {
        data_.clear();
        readError_ = true;
        return false;
    }
    // The file's data ends at its first end mark.
    const auto mark = data_.find(EndMark);
    if (mark != std::string::npos)
        data_.resize(mark);
    open_ = true;
    return true;
}

void TextReader::Close() {
    data_.clear();
    data_.shrink_to_fit();
    pos_ = 0;
    countedTo_ = 0;
    countedLines_ = 1;
    open_ = false;
    lastFromToken_ = false;
}

// A real that does not fit the type (beyond about 1.8e308 for a double, 1.19e4932 for an
// extended) is a read error and reads as 0; one too small to represent reads as its
// correctly rounded value, which may be 0, without an error.
template <typename Real>
Real TextReader::ReadReal(bool (*convert)(const char *, std::size_t, Real &)) {
    lastFromToken_ = false;
    if (!open_) {
        readError_ = true;
        return 0;
    }
    const std::string_view token = NextToken(data_, pos_, MaxRealChars);
    if (token.empty())
        return 0;
    lastFromToken_ = true;
    Real value = 0;
    if (!IsRealSyntax(token.data(), token.size()) || !convert(token.data(), token.size(), value)) {
        readError_ = true;
        return 0;
    }
    return value;
}

double TextReader::ReadDouble() { return ReadReal<double>(ConvertDouble); }

Extended TextReader::ReadExtended() { return ReadReal<Extended>(ConvertExtended); }

std::int32_t TextReader::ReadInteger() {
    lastFromToken_ = false;
    if (!open_) {
        readError_ = true;
        return 0;
    }
    const std::string_view token = NextToken(data_, pos_, MaxIntegerChars);
    if (token.empty())
        return 0;
    lastFromToken_ = true;
    std::size_t i = 0;
    const bool negative = token[0] == '-';
    if (token[0] == '+' || token[0] == '-')
        ++i;
    if (i == token.size()) {
        readError_ = true;
        return 0;
    }
    // Accumulated as a magnitude; the bound of 2^31 admits -2147483648 and no more.
    constexpr std::int64_t Bound = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < token.size(); ++i) {
        if (!IsDigit(token[i])) {
            readError_ = true;
            return 0;
        }
        magnitude = magnitude * 10 + (token[i] - '0');
        if (magnitude > Bound) {
            readError_ = true;
            return 0;
        }
    }
    if (!negative && magnitude == Bound) {
        readError_ = true;
        return 0;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

int TextReader::ReadChar() {
    if (!open_) {
        readError_ = true;
        return EndOfFile;
    }
    if (pos_ >= data_.size())
        return EndOfFile;
    return static_cast<unsigned char>(data_[pos_++]);
}

void TextReader::SkipLine() {
    if (!open_) {
        readError_ = true;
        return;
    }
    if (pos_ >= data_.size())
        return;
    const auto lf = data_.find('\n', pos_);
    pos_ = (lf == std::string::npos) ? data_.size() : lf + 1;
}

long TextReader::Line() const {
    const std::size_t end = std::min(pos_, data_.size());
    countedLines_ +=
        static_cast<long>(std::count(data_.data() + countedTo_, data_.data() + end, '\n'));
    countedTo_ = end;
    return countedLines_;
}

int LeadingNumbers(std::string_view line, int most) {
    int numbers = 0;
    std::size_t pos = 0;
    while (numbers < most) {
        while (pos < line.size() && static_cast<unsigned char>(line[pos]) <= 32)
            ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && static_cast<unsigned char>(line[pos]) > 32)
            ++pos;
        if (pos == start || pos - start > 64 || !IsRealSyntax(line.data() + start, pos - start))
            break;
        ++numbers;
    }
    return numbers;
}

} // namespace navorel
