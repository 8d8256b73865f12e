#pragma once
// Reading the system's text input files (configuration, feature points, ship contour,
// trials, boundary file), token by token.
//
//  - A number skips every character of code 32 or less (blanks, tabs, line ends), then
//    takes the run of characters above code 32, at most 64 for a real and 32 for an
//    integer, as its token; the character after the token stays unread.
//  - A real token is an optional sign, digits with an optional decimal point (at least one
//    digit before or after it) and an optional exponent (E or e, optional sign, at least
//    one digit). An integer token is an optional sign and digits within the 32-bit signed
//    range. Decimal text becomes the correctly rounded binary value, whatever the locale.
//  - A token that is not a valid number yields 0 and records a read error; so does a real
//    beyond the range of its type (a double above about 1.8e308). A real too small for its
//    type reads as its correctly rounded value, possibly 0, without an error.
//  - At the end of the file a number reads as 0 and records no error. The file ends at its
//    first character of code 26 for every kind of read.
//  - Skipping a line discards everything up to and including the next LF (a lone CR does
//    not end a line).
//  - A file that cannot be opened records a read error, and so does every read from it.
//    A file opened as regular only is not read when it is not a regular file (a folder, a
//    FIFO, a device): it is never waited on. No file is read beyond MaxInputFileBytes.
//  - Each reader keeps its own pending read error; asking for it clears it.
// A reader never throws and never reads past its data.

#include "state/Numeric.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace navorel {

// The bounds of every input file. The capacities need far less: a trial of 4000 records in
// its longest layout (degrees and minutes, two antennas) takes about 0.5 MB, a ship file
// of 360 points or a chart file of 5000 points less still. A file beyond the bound, or a
// line beyond its bound, is no input of this program (a disk image, a device's copy, a
// binary file named by mistake) and is refused before it is read.
inline constexpr long long MaxInputFileBytes = 64LL << 20; // 64 MiB
inline constexpr long long MaxInputLineBytes = 1LL << 20;  // 1 MiB, the line end excluded

// A real token taken from elsewhere (a field of a delimited file) by the rules above: false
// when the text is not a real token, is longer than 64 characters or overflows the type.
// The value is the one a reader would give the same token.
bool ParseRealToken(std::string_view token, double &value);
bool ParseRealToken(std::string_view token, Extended &value);

class TextReader {
  public:
    // Code returned by ReadChar at the end of the file.
    static constexpr int EndOfFile = 26;

    TextReader() = default;
    explicit TextReader(const std::string &path, bool regularOnly = false) {
        Open(path, regularOnly);
    }

    // Opens a file for reading (the whole file is read at once), dropping the previous
    // file and its pending error. On failure the reader is empty and a read error is
    // pending. Returns whether the file was opened. With regularOnly a path that is not a
    // regular file fails as well, without waiting for a FIFO's writer.
    bool Open(const std::string &path, bool regularOnly = false);
    void Close();
    bool IsOpen() const { return open_; }

    double ReadDouble();
    Extended ReadExtended();
    std::int32_t ReadInteger();

    // Whether the last number read came from a token; false when it met the end of the
    // file (or the file could not be opened).
    bool LastNumberFromToken() const { return lastFromToken_; }

    // The next character unchanged, line ends included; EndOfFile at the end.
    int ReadChar();
    void SkipLine();

    // True when no character is left before the end of the file.
    bool AtEnd() const { return pos_ >= data_.size(); }

    // The pending read error, cleared by asking.
    bool TakeReadError() {
        const bool e = readError_;
        readError_ = false;
        return e;
    }

    // Number of the line (from 1) holding the next unread character, for messages.
    long Line() const;

    // The file's characters up to its end mark, for the input checks that look at whole
    // lines.
    const std::string &Data() const { return data_; }

  private:
    // The body of ReadDouble and ReadExtended: the next real token converted by convert.
    template <typename Real> Real ReadReal(bool (*convert)(const char *, std::size_t, Real &));

    std::string data_; // the file's characters up to its end mark
    std::size_t pos_ = 0;
    // Line() counts the line ends from where it last counted: the reading only moves
    // forward, so a scan that asks for every record's line stays linear in the file.
    mutable std::size_t countedTo_ = 0;
    mutable long countedLines_ = 1;
    bool open_ = false;
    bool readError_ = false;
    bool lastFromToken_ = false;
};

// The numbers at the start of a line: how many of its tokens, from the first, are real
// tokens as the reader takes them, counting at most most of them.
int LeadingNumbers(std::string_view line, int most);

} // namespace navorel
