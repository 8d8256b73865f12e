#include "io/NumberWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace navorel {

namespace {

using U128 = unsigned __int128;

constexpr int MaxDecimals = 20;
constexpr int SignificantDigits = 18;
constexpr std::uint64_t Pow10Significant = 1'000'000'000'000'000'000ULL; // 10^18

// Powers of ten up to 10^38, the largest below 2^128.
constexpr std::array<U128, 39> MakePowersOfTen() {
    std::array<U128, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}
constexpr std::array<U128, 39> PowersOfTen = MakePowersOfTen();

int BitLength(U128 v) {
    const auto hi = static_cast<std::uint64_t>(v >> 64);
    return hi != 0 ? 128 - std::countl_zero(hi)
                   : 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

int DecimalDigits(U128 v) {
    // For a bit length b up to 128, b * 1233 / 4096 (1233 / 4096 is log10(2) within 5e-6),
    // cut to an integer, is the number of digits or one less.
    const int estimate = (BitLength(v | 1) * 1233) >> 12;
    return estimate + (v >= PowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// An extended value split into its sign and, when finite and non-zero, an odd mantissa and
// a power of two: |value| = mantissa * 2^exponent. Read from the bits of the 80-bit format
// (64 mantissa bits with an explicit integer bit, 15 exponent bits of bias 16383, the
// sign), so no floating-point operation is involved.
struct BinaryValue {
    std::uint64_t mantissa; // 0 for a zero
    int exponent;
    bool negative; // false for a zero of either sign
    bool finite;
};

BinaryValue Decompose(const Extended &value) {
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint64_t mantissa;
    std::memcpy(&mantissa, bytes, sizeof mantissa);
    const unsigned signExponent = bytes[8] | (unsigned{bytes[9]} << 8);
    const int biased = static_cast<int>(signExponent & 0x7fff);
    if (biased == 0x7fff)
        return {mantissa, 0, (signExponent >> 15) != 0, false};
    if (mantissa == 0)
        return {0, 0, false, true};
    const int zeros = std::countr_zero(mantissa);
    const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    return {mantissa >> zeros, exponent + zeros, (signExponent >> 15) != 0, true};
}

// The value shown, as count * 10^power: count has at most 18 digits, or is exactly 10^18
// when rounding carried into a 19th.
struct Rounded {
    std::uint64_t count;
    int power;
};

// A non-negative integer of up to 16,480 bits in 32-bit limbs, least significant first:
// enough for the largest extended value times 10^21.
class BigInteger {
  public:
    explicit BigInteger(std::uint64_t v) {
        limbs_[0] = static_cast<std::uint32_t>(v);
        limbs_[1] = static_cast<std::uint32_t>(v >> 32);
        size_ = 2;
        Trim();
    }
    bool IsZero() const { return size_ == 0; }

    void Multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const std::uint64_t t = std::uint64_t{limbs_[i]} * factor + carry;
            limbs_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0)
            limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }

    void ShiftLeft(int bits) {
        if (size_ == 0)
            return;
        const std::size_t whole = static_cast<std::size_t>(bits) / 32;
        const int part = bits % 32;
        std::size_t n = size_ + whole + 1;
        for (std::size_t i = n; i-- > 0;) {
            const std::uint64_t hi = (i >= whole && i - whole < size_) ? limbs_[i - whole] : 0;
            const std::uint64_t lo =
                (i >= whole + 1 && i - whole - 1 < size_) ? limbs_[i - whole - 1] : 0;
            limbs_[i] = part == 0 ? static_cast<std::uint32_t>(hi)
                                  : static_cast<std::uint32_t>((hi << part) | (lo >> (32 - part)));
        }
        size_ = n;
        Trim();
    }

    void ShiftRight(int bits) {
        const std::size_t whole = static_cast<std::size_t>(bits) / 32;
        const int part = bits % 32;
        if (whole >= size_) {
            size_ = 0;
            return;
        }
        const std::size_t n = size_ - whole;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t lo = limbs_[i + whole];
            const std::uint64_t hi = i + whole + 1 < size_ ? limbs_[i + whole + 1] : 0;
            limbs_[i] = static_cast<std::uint32_t>(((hi << 32) | lo) >> part);
        }
        size_ = n;
        Trim();
    }

    // Divides by divisor and returns the remainder.
    std::uint32_t Divide(std::uint32_t divisor) {
        std::uint64_t rest = 0;
        for (std::size_t i = size_; i-- > 0;) {
            const std::uint64_t t = (rest << 32) | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(t / divisor);
            rest = t % divisor;
        }
        Trim();
        return static_cast<std::uint32_t>(rest);
    }

    // Writes the decimal digits (at least one) and returns their number.
    std::size_t WriteDecimal(char *out) {
        constexpr std::uint32_t Chunk = 1'000'000'000;
        char reversed[MaxFixedChars + 16];
        std::size_t n = 0;
        do {
            std::uint32_t part = Divide(Chunk);
            for (int i = 0; i < 9; ++i) {
                reversed[n++] = static_cast<char>('0' + part % 10);
                part /= 10;
            }
        } while (!IsZero());
        while (n > 1 && reversed[n - 1] == '0')
            --n;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = reversed[n - 1 - i];
        return n;
    }

  private:
    void Trim() {
        while (size_ > 0 && limbs_[size_ - 1] == 0)
            --size_;
    }

    std::array<std::uint32_t, 520> limbs_{};
    std::size_t size_ = 0;
};

// Exact rounding through the full decimal expansion of the value, truncated after its 21st
// decimal (one digit past the last that can be shown): the digit after the rounding
// position decides, 5 or more rounding away from zero.
Rounded RoundExact(const BinaryValue &b, int decimals) {
    if (b.mantissa == 0)
        return {0, -decimals};
    constexpr int GuardDecimals = MaxDecimals + 1;
    BigInteger scaled(b.mantissa); // the value times 10^21, truncated
    scaled.Multiply(1'000'000'000);
    scaled.Multiply(1'000'000'000);
    scaled.Multiply(1'000);
    if (b.exponent >= 0)
        scaled.ShiftLeft(b.exponent);
    else
        scaled.ShiftRight(-b.exponent);
    if (scaled.IsZero())
        return {0, -decimals};
    char digits[MaxFixedChars + 16];
    const int length = static_cast<int>(scaled.WriteDecimal(digits));
    const int leadPower = length - 1 - GuardDecimals; // power of ten of the first digit
    const int power = std::max(-decimals, leadPower - (SignificantDigits - 1));
    const int kept = leadPower - power + 1; // digits before the rounding position
    if (kept < 0)
        return {0, power};
    std::uint64_t count = 0;
    for (int i = 0; i < kept; ++i)
        count = count * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    if (digits[kept] >= '5')
        ++count;
    return {count, power};
}

// The same rounding in 128-bit integer arithmetic, for values whose mantissa times
// 10^decimals fits 128 bits; false when it does not apply.
bool RoundFast(const BinaryValue &b, int decimals, Rounded &result) {
    if (b.mantissa == 0) {
        result = {0, -decimals};
        return true;
    }
    const U128 scale = PowersOfTen[static_cast<std::size_t>(decimals)];
    if ((64 - std::countl_zero(b.mantissa)) + BitLength(scale) > 128)
        return false;
    const U128 product = static_cast<U128>(b.mantissa) * scale;
    U128 whole;
    bool roundUp = false;
    if (b.exponent >= 0) {
        if (BitLength(product) + b.exponent > 127)
            return false;
        whole = product << b.exponent;
    } else {
        const int shift = -b.exponent;
        if (shift >= 128)
            return false;
        whole = product >> shift;
        const U128 rest = product & ((U128{1} << shift) - 1);
        roundUp = rest >= (U128{1} << (shift - 1));
    }
    if (whole < Pow10Significant) {
        result = {static_cast<std::uint64_t>(whole) + (roundUp ? 1 : 0), -decimals};
        return true;
    }
    // More than 18 digits before the last decimal: round at the 18th significant digit.
    // The binary fraction left out of `whole` cannot decide, as half of a power of ten of
    // at least 10 is a whole number.
    const int drop = DecimalDigits(whole) - SignificantDigits;
    const U128 unit = PowersOfTen[static_cast<std::size_t>(drop)];
    std::uint64_t count;
    bool up;
    if ((whole >> 64) == 0) { // the common case, in cheaper 64-bit division
        const auto w = static_cast<std::uint64_t>(whole);
        const auto u = static_cast<std::uint64_t>(unit);
        count = w / u;
        up = w % u >= u / 2;
    } else {
        count = static_cast<std::uint64_t>(whole / unit);
        up = whole % unit >= unit / 2;
    }
    result = {count + (up ? 1 : 0), drop - decimals};
    return true;
}

constexpr std::array<std::uint64_t, 20> MakePowersOfTen64() {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}
constexpr std::array<std::uint64_t, 20> PowersOfTen64 = MakePowersOfTen64();

// The number of decimal digits of v; 0 for 0, which the writer pads to "0".
int CountDigits(std::uint64_t v) {
    // For a bit length b up to 128, b * 1233 / 4096 (1233 / 4096 is log10(2) within 5e-6),
    // cut to an integer, is the number of digits or one less.
    const int estimate = ((64 - std::countl_zero(v | 1)) * 1233) >> 12;
    return estimate + (v >= PowersOfTen64[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

constexpr char DigitPairs[] = "00010203040506070809"
                              "10111213141516171819"
                              "20212223242526272829"
                              "30313233343536373839"
                              "40414243444546474849"
                              "50515253545556575859"
                              "60616263646566676869"
                              "70717273747576777879"
                              "80818283848586878889"
                              "90919293949596979899";

// Writes count * 10^power with the given decimals: the count's digits, then zeros down to
// the last decimal, with the decimal point set in. The text is written from its end
// backwards, two digits at a time, so each character is stored once.
std::size_t WriteRounded(char *out, bool negative, Rounded r, int decimals) {
    const int digitCount = CountDigits(r.count);
    const int zeros = r.count == 0 ? 0 : r.power + decimals;
    const int integerDigits = std::max(digitCount + zeros - decimals, 1);
    const int slots = integerDigits + decimals; // digit positions, point and sign aside
    const int length = (negative ? 1 : 0) + slots + (decimals > 0 ? 1 : 0);
    char *const end = out + length;
    // Digit position j, counted from the last decimal leftwards, lies left of the point
    // when j >= decimals.
    const int point = decimals > 0 ? 1 : 0;
    auto at = [end, decimals, point](int j) { return end - 1 - j - (j >= decimals ? point : 0); };
    int j = 0;
    for (; j < zeros; ++j)
        *at(j) = '0';
    std::uint64_t c = r.count;
    const int countEnd = zeros + digitCount;
    while (j + 2 <= countEnd) {
        const auto pair = static_cast<std::size_t>(c % 100) * 2;
        c /= 100;
        *at(j) = DigitPairs[pair + 1];
        *at(j + 1) = DigitPairs[pair];
        j += 2;
    }
    if (j < countEnd)
        *at(j++) = static_cast<char>('0' + c);
    for (; j < slots; ++j)
        *at(j) = '0';
    if (decimals > 0)
        end[-1 - decimals] = '.';
    if (negative)
        *out = '-';
    return static_cast<std::size_t>(length);
}

int ClampDecimals(int decimals) { return std::clamp(decimals, 0, MaxDecimals); }

// Infinities and NaN do not arise from the computation; they are written as "INF", "-INF"
// and "NAN" so that a fault shows in the file instead of a made-up number.
std::size_t WriteNonFinite(char *out, const BinaryValue &b) {
    // A zero fraction (the integer bit aside) marks an infinity.
    const bool infinity = (b.mantissa << 1) == 0;
    const char *text = !infinity ? "NAN" : (b.negative ? "-INF" : "INF");
    const std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return n;
}

void PadLeft(std::string &text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
}

std::size_t WriteExact(char *out, const BinaryValue &b, int decimals) {
    if (!b.finite)
        return WriteNonFinite(out, b);
    return WriteRounded(out, b.negative, RoundExact(b, decimals), decimals);
}

// Room for any text of the fast route: at most 39 digits before the point, 20 after it.
constexpr std::size_t MaxFastChars = 64;

std::size_t WriteFast(char *out, const BinaryValue &b, int decimals) {
    Rounded r;
    if (!b.finite || !RoundFast(b, decimals, r))
        return 0;
    return WriteRounded(out, b.negative, r, decimals);
}

} // namespace

namespace detail {

std::size_t WriteFixedExact(char *out, Extended value, int decimals) {
    return WriteExact(out, Decompose(value), ClampDecimals(decimals));
}

std::size_t WriteFixedFast(char *out, Extended value, int decimals) {
    return WriteFast(out, Decompose(value), ClampDecimals(decimals));
}

} // namespace detail

std::size_t WriteFixed(char *out, Extended value, int decimals) {
    const BinaryValue b = Decompose(value);
    decimals = ClampDecimals(decimals);
    const std::size_t n = WriteFast(out, b, decimals);
    return n != 0 ? n : WriteExact(out, b, decimals);
}

void AppendFixed(std::string &out, Extended value, int decimals) {
    const BinaryValue b = Decompose(value);
    decimals = ClampDecimals(decimals);
    char text[MaxFastChars];
    const std::size_t n = WriteFast(text, b, decimals);
    if (n != 0) {
        out.append(text, n);
        return;
    }
    char wide[MaxFixedChars];
    out.append(wide, WriteExact(wide, b, decimals));
}

std::string FormatFixed(Extended value, int decimals, int width) {
    std::string text;
    AppendFixed(text, value, decimals);
    PadLeft(text, width);
    return text;
}

std::string FormatFixedHalfEven(double value, int decimals) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (n < 0)
        return std::string();
    if (static_cast<std::size_t>(n) < sizeof text)
        return std::string(text, static_cast<std::size_t>(n));
    // A value of more than 60 digits before the point, written whole.
    std::string whole(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(whole.data(), whole.size(), "%.*f", decimals, value);
    whole.resize(static_cast<std::size_t>(n));
    return whole;
}

void AppendInteger(std::string &out, long long value) {
    char text[24];
    char *end = text + sizeof text;
    char *p = end;
    // The magnitude as unsigned, so the lowest value has one too.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    out.append(p, static_cast<std::size_t>(end - p));
}

std::string FormatInteger(long long value, int width) {
    std::string text;
    AppendInteger(text, value);
    PadLeft(text, width);
    return text;
}

namespace {

// Values beyond the grid's range, infinities and NaN: by the general number writer.
[[gnu::noinline, gnu::cold]] std::size_t WriteThreeDecimalsGenerally(char *out, double value) {
    std::string text;
    AppendFixed(text, value, 3);
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

} // namespace

std::size_t WriteThreeDecimals(char *out, double value) {
    // |value| = m 2^e with an integer m below 2^53. For |value| below 2^53 / 1000,
    // |value| * 1000 = m * 1000 * 2^e: an integer part and a remainder of 64-bit integers,
    // from which the value rounds once at its third decimal, a tie away from zero. Other
    // values (and infinities and NaN) go the general way.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    constexpr double limit = 9007199254740.0; // below 2^53 / 1000
    if (biased == 0x7ff || !(std::fabs(value) < limit))
        return WriteThreeDecimalsGenerally(out, value);
    int e;
    if (biased == 0) {
        e = -1074;
    } else {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    std::uint64_t thousandths = 0;
    if (m != 0) {
        const std::uint64_t scaled = m * 1000; // below 2^63
        if (e >= 0) {
            thousandths = scaled << e; // |value| is a whole number below 2^53 / 1000
        } else if (-e < 64) {
            const int s = -e;
            thousandths = scaled >> s;
            const std::uint64_t remainder = scaled & ((std::uint64_t{1} << s) - 1);
            if (remainder >= (std::uint64_t{1} << (s - 1)))
                ++thousandths;
        }
    }
    // The whole part, two digits at a time, then the point and the three decimals.
    std::size_t length = 0;
    // A negative value keeps its sign when every digit shown is zero; a negative zero is
    // not negative.
    if (negative && m != 0)
        out[length++] = '-';
    std::uint64_t whole = thousandths / 1000;
    const unsigned fraction = static_cast<unsigned>(thousandths % 1000);
    int digits = 1;
    for (std::uint64_t power = 10; digits < 20 && whole >= power; power *= 10)
        ++digits;
    char *end = out + length + digits;
    char *p = end;
    while (whole >= 100) {
        const unsigned pair = static_cast<unsigned>(whole % 100);
        whole /= 100;
        p -= 2;
        p[0] = DigitPairs[2 * pair];
        p[1] = DigitPairs[2 * pair + 1];
    }
    if (whole >= 10) {
        p -= 2;
        p[0] = DigitPairs[2 * whole];
        p[1] = DigitPairs[2 * whole + 1];
    } else {
        *--p = static_cast<char>('0' + whole);
    }
    end[0] = '.';
    end[1] = static_cast<char>('0' + fraction / 100);
    end[2] = DigitPairs[2 * (fraction % 100)];
    end[3] = DigitPairs[2 * (fraction % 100) + 1];
    return length + static_cast<std::size_t>(digits) + 4;
}

} // namespace navorel
