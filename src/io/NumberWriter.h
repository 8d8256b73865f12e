#pragma once
// Writing numbers into result files and display fields.
//
// Fixed-point notation with a given number of decimals (no decimal point for 0 decimals),
// no leading blanks, a minus sign for a negative value (also when every digit shown is
// zero: -0.001 with 2 decimals is "-0.00"; negative zero is written as "0.00").
// The value is rounded once, from its exact binary value, at its last shown decimal or at
// its 18th significant digit, whichever comes first, a tie going away from zero; digits
// after the 18th significant digit are written as 0. So 2.675 (binary value just below
// the tie) with 2 decimals is "2.67", 0.125 is "0.13", and 1/3 with 20 decimals is
// "0.33333333333333331500".
// A width right-justifies the text in that many characters, blanks on the left; a longer
// text is not cut.

#include "state/Numeric.h"

#include <cstddef>
#include <string>

namespace navorel {

// Room that AppendFixed needs at most for any value and decimals 0..20 (decimals outside
// that range are taken as the nearest of 0 and 20). An infinity or NaN, which the
// computation does not produce, is written as "INF", "-INF" or "NAN".
inline constexpr std::size_t MaxFixedChars = 4960;

// Writes the text at out (no terminator) and returns its length. A double converts
// exactly to Extended, so one routine serves both.
std::size_t WriteFixed(char *out, Extended value, int decimals);

void AppendFixed(std::string &out, Extended value, int decimals);
std::string FormatFixed(Extended value, int decimals, int width = 0);

// The C library's fixed-point text of a double (printf's "%.*f"): rounded from the exact
// binary value with a tie going to the even digit, and negative zero written with its
// minus sign. It is not the rule above (0.125 with 2 decimals is "0.12" here and "0.13"
// there, negative zero "-0.00" here and "0.00" there): the messages of the input checks
// and of the importer have always been written with it, and keep their wording.
std::string FormatFixedHalfEven(double value, int decimals);

// The fields of the comma-separated result files: a comma and the value with the given
// decimals; count empty fields (their commas alone).
inline void AppendFixedField(std::string &out, Extended value, int decimals) {
    out += ',';
    AppendFixed(out, value, decimals);
}
inline void AppendEmptyFields(std::string &out, int count) {
    out.append(static_cast<std::size_t>(count), ',');
}

// An integer in plain decimal, optionally right-justified in a width.
void AppendInteger(std::string &out, long long value);
std::string FormatInteger(long long value, int width = 0);

// A double written with three decimals exactly as AppendFixed(out, value, 3) writes it, in
// fewer steps for the values of grid positions (below 2^53 / 1000 in magnitude). Returns
// the length written at out (at most MaxFixedChars).
std::size_t WriteThreeDecimals(char *out, double value);

namespace detail {
// The two routes of WriteFixed, open to tests: the exact route through the full decimal
// expansion serves every value; the fast route in 128-bit integer arithmetic returns 0 when
// the value lies outside its range. Both give the same text wherever the fast one applies.
std::size_t WriteFixedExact(char *out, Extended value, int decimals);
std::size_t WriteFixedFast(char *out, Extended value, int decimals);
} // namespace detail

// The line end of every text file the system writes.
inline constexpr const char *LineEnd = "\r\n";

} // namespace navorel
