#include "io/TextReader.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {
namespace {

using namespace std::string_view_literals;

// Files written by a test into a temporary folder, removed with the fixture.
class TextReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "navorel-reader-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Write(std::string_view content) {
        const std::string path = dir_ + "/f" + std::to_string(files_++) + ".txt";
        std::ofstream out(path, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return path;
    }

    std::string dir_;
    int files_ = 0;
};

struct RealCase {
    const char *name;
    const char *text;
    bool valid;
    double value; // when valid
};

// Syntax of a real: sign, digits with an optional point (a digit on at least one side),
// optional exponent with at least one digit.
TEST_F(TextReaderTest, RealTokenSyntax) {
    const RealCase cases[] = {
        {"plain integer", "5", true, 5.0},
        {"trailing point", "-5.", true, -5.0},
        {"leading point", ".5", true, 0.5},
        {"signed exponent", "+1.5E-3", true, 1.5e-3},
        {"lower-case exponent", "2e2", true, 200.0},
        {"exponent with plus", "2.5e+1", true, 25.0},
        {"negative zero", "-0", true, -0.0},
        {"point alone", ".", false, 0},
        {"sign alone", "+", false, 0},
        {"exponent without mantissa", "e5", false, 0},
        {"exponent without digits", "1e", false, 0},
        {"exponent sign without digits", "1e+", false, 0},
        {"decimal comma", "12,5", false, 0},
        {"nan", "nan", false, 0},
        {"inf", "inf", false, 0},
        {"hexadecimal", "0x10", false, 0},
        {"two points", "1.2.3", false, 0},
        {"two signs", "--1", false, 0},
        {"trailing letters", "1.5e3x", false, 0},
        {"point before sign of exponent", "1.e-2", true, 0.01},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool extended : {false, true}) {
            TextReader reader(Write(std::string(c.text) + " 7"));
            const Extended value = extended ? reader.ReadExtended() : reader.ReadDouble();
            EXPECT_TRUE(reader.LastNumberFromToken());
            EXPECT_EQ(reader.TakeReadError(), !c.valid);
            if (c.valid) {
                EXPECT_EQ(static_cast<double>(value), c.value);
                EXPECT_EQ(std::signbit(value), std::signbit(c.value));
            } else {
                EXPECT_EQ(value, 0);
            }
            // The reader goes on after a bad token.
            EXPECT_EQ(reader.ReadDouble(), 7.0);
            EXPECT_FALSE(reader.TakeReadError());
        }
    }
}

// Decimal text goes straight to the nearest value of the target type: rounding through
// the extended type first would give a different double for some texts.
TEST_F(TextReaderTest, RealsAreCorrectlyRoundedForEachType) {
    // 1 + 2^-53 + 1e-57: just above the tie between 1 and 1 + 2^-52 in double; the nearest
    // extended value is 1 + 2^-53, itself a tie in double that would go to 1.
    const char *aboveTie = "1.0000000000000001110223024625156540423631668090820312501";
    // 2^53 + 1 and 2^53 + 3 are ties in double, 2^64 + 1 and 2^64 + 3 in extended: to even.
    TextReader reader(Write(std::string("0.1 0.1 ") + aboveTie + " " + aboveTie +
                            " 9007199254740993 9007199254740995"
                            " 18446744073709551617 18446744073709551619"
                            " 18446744073709551617.000000001"));
    EXPECT_EQ(reader.ReadDouble(), 0.1);
    EXPECT_EQ(reader.ReadExtended(), 0.1L);
    EXPECT_EQ(reader.ReadDouble(), 1.0 + 0x1p-52);
    EXPECT_EQ(reader.ReadExtended(), 1.0L + 0x1p-53L);
    EXPECT_EQ(reader.ReadDouble(), 0x1p53);
    EXPECT_EQ(reader.ReadDouble(), 0x1p53 + 4);
    EXPECT_EQ(reader.ReadExtended(), 0x1p64L);
    EXPECT_EQ(reader.ReadExtended(), 0x1p64L + 4);
    EXPECT_EQ(reader.ReadExtended(), 0x1p64L + 2);
    EXPECT_FALSE(reader.TakeReadError());
}

// Random tokens of every shape (up to 25 digits, a point anywhere, exponents up to 40)
// read as the C library's correctly rounded conversion gives them.
TEST_F(TextReaderTest, RandomRealsMatchTheCLibrary) {
    std::mt19937_64 random(5);
    std::string text;
    std::vector<std::string> tokens;
    for (int i = 0; i < 20000; ++i) {
        std::string token = (random() % 3 == 0) ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 25);
        const int point = static_cast<int>(random() % (digits + 2)) - 1; // -1: no point
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                token += '.';
            token += static_cast<char>('0' + random() % 10);
        }
        if (random() % 2 == 0)
            token += "e" + std::to_string(static_cast<int>(random() % 81) - 40);
        tokens.push_back(token);
        text += token + "\n";
    }
    TextReader extended(Write(text));
    TextReader doubles(Write(text));
    std::feclearexcept(FE_ALL_EXCEPT);
    for (const auto &token : tokens) {
        ASSERT_EQ(extended.ReadExtended(), std::strtold(token.c_str(), nullptr)) << token;
        ASSERT_EQ(doubles.ReadDouble(), std::strtod(token.c_str(), nullptr)) << token;
    }
    EXPECT_FALSE(extended.TakeReadError());
    EXPECT_FALSE(doubles.TakeReadError());
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
}

// A value beyond the type's range is a read error reading as 0; one below its smallest
// value reads as its correctly rounded value (possibly 0) without an error.
TEST_F(TextReaderTest, RealsOutOfRange) {
    TextReader reader(Write("1e309 -1e309 1e309 1e5000 2e-324 3e-324 1e-400 1e-5000 "
                            "4e-4951 -1e-400"));
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(reader.ReadDouble(), 0.0);
    EXPECT_TRUE(reader.TakeReadError());
    EXPECT_EQ(reader.ReadDouble(), 0.0);
    EXPECT_TRUE(reader.TakeReadError());
    EXPECT_EQ(reader.ReadExtended(), 1e309L);
    EXPECT_FALSE(reader.TakeReadError());
    EXPECT_EQ(reader.ReadExtended(), 0.0L);
    EXPECT_TRUE(reader.TakeReadError());

    EXPECT_EQ(reader.ReadDouble(), 0.0);
    EXPECT_EQ(reader.ReadDouble(), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(reader.ReadDouble(), 0.0);
    EXPECT_EQ(reader.ReadExtended(), 0.0L);
    EXPECT_EQ(reader.ReadExtended(), std::numeric_limits<Extended>::denorm_min());
    const double negativeTiny = reader.ReadDouble();
    EXPECT_EQ(negativeTiny, 0.0);
    EXPECT_TRUE(std::signbit(negativeTiny));
    EXPECT_FALSE(reader.TakeReadError());
    // The run watches these floating-point faults; reading a number never raises them.
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
}

TEST_F(TextReaderTest, IntegerTokens) {
    struct Case {
        const char *name;
        const char *text;
        bool valid;
        std::int32_t value;
    };
    const Case cases[] = {
        {"plain", "42", true, 42},
        {"plus sign", "+7", true, 7},
        {"lowest", "-2147483648", true, std::numeric_limits<std::int32_t>::min()},
        {"highest", "2147483647", true, std::numeric_limits<std::int32_t>::max()},
        {"leading zeros", "00000000000000000000000000000012", true, 12},
        {"above the range", "2147483648", false, 0},
        {"below the range", "-2147483649", false, 0},
        {"far above the range", "99999999999999999999999999999999", false, 0},
        {"a real", "1.0", false, 0},
        {"trailing letter", "12a", false, 0},
        {"sign alone", "-", false, 0},
        {"exponent", "1e3", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TextReader reader(Write(std::string(c.text) + "\n3"));
        EXPECT_EQ(reader.ReadInteger(), c.value);
        EXPECT_TRUE(reader.LastNumberFromToken());
        EXPECT_EQ(reader.TakeReadError(), !c.valid);
        EXPECT_EQ(reader.ReadInteger(), 3);
        EXPECT_FALSE(reader.TakeReadError());
    }
}

// A token has at most 64 characters for a real and 32 for an integer; the rest of a longer
// run of characters is the next token.
TEST_F(TextReaderTest, LongRunsAreSplitIntoTokens) {
    TextReader reader(Write(std::string(70, '1') + " " + std::string(32, '0') + "17"));
    EXPECT_EQ(reader.ReadDouble(), std::stod(std::string(64, '1')));
    EXPECT_EQ(reader.ReadDouble(), 111111.0);
    EXPECT_EQ(reader.ReadInteger(), 0);
    EXPECT_EQ(reader.ReadInteger(), 17);
    EXPECT_FALSE(reader.TakeReadError());
    EXPECT_EQ(reader.ReadInteger(), 0);
    EXPECT_FALSE(reader.LastNumberFromToken());
}

// Separators are every character of code 32 or less, NUL and lone CR included.
TEST_F(TextReaderTest, SeparatorsAndEndOfFile) {
    TextReader reader(Write("\t 1\r2\0\0"
                            "3\n\n\f 4 \r\n  \n"sv));
    EXPECT_EQ(reader.ReadDouble(), 1.0);
    EXPECT_EQ(reader.ReadExtended(), 2.0L);
    EXPECT_EQ(reader.ReadInteger(), 3);
    EXPECT_EQ(reader.ReadDouble(), 4.0);
    EXPECT_TRUE(reader.LastNumberFromToken());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reader.ReadDouble(), 0.0);
        EXPECT_FALSE(reader.LastNumberFromToken());
        EXPECT_EQ(reader.ReadInteger(), 0);
        EXPECT_FALSE(reader.LastNumberFromToken());
    }
    EXPECT_FALSE(reader.TakeReadError());
    EXPECT_TRUE(reader.AtEnd());
}

// The data ends at the first character of code 26 for every kind of read.
TEST_F(TextReaderTest, EndMarkEndsTheData) {
    TextReader reader(Write("1 2\x1a 3\n4\n"));
    EXPECT_EQ(reader.ReadDouble(), 1.0);
    EXPECT_EQ(reader.ReadDouble(), 2.0);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadDouble(), 0.0);
    EXPECT_FALSE(reader.LastNumberFromToken());
    EXPECT_EQ(reader.ReadChar(), TextReader::EndOfFile);
    reader.SkipLine();
    EXPECT_EQ(reader.ReadInteger(), 0);
    EXPECT_FALSE(reader.TakeReadError());

    TextReader marked(Write("\x1a"
                            "5\n"));
    EXPECT_TRUE(marked.IsOpen());
    EXPECT_TRUE(marked.AtEnd());
    EXPECT_EQ(marked.ReadChar(), TextReader::EndOfFile);
}

TEST_F(TextReaderTest, CharactersAndLines) {
    TextReader reader(Write("a\r\n\xe9\0z\rb c\nlast"sv));
    const std::vector<int> expected = {'a', '\r', '\n', 0xe9, 0, 'z'};
    for (const int c : expected)
        EXPECT_EQ(reader.ReadChar(), c);
    EXPECT_EQ(reader.Line(), 2);
    // A lone CR does not end a line.
    reader.SkipLine();
    EXPECT_EQ(reader.Line(), 3);
    EXPECT_EQ(reader.ReadChar(), 'l');
    reader.SkipLine();
    EXPECT_TRUE(reader.AtEnd());
    reader.SkipLine();
    EXPECT_EQ(reader.ReadChar(), TextReader::EndOfFile);
    EXPECT_EQ(reader.ReadChar(), TextReader::EndOfFile);
    EXPECT_FALSE(reader.TakeReadError());

    // The next file's lines count from its own start.
    ASSERT_TRUE(reader.Open(Write("x\ny\n")));
    EXPECT_EQ(reader.Line(), 1);
    reader.SkipLine();
    EXPECT_EQ(reader.Line(), 2);
}

TEST_F(TextReaderTest, MissingFileRecordsAnErrorOnEveryRead) {
    TextReader reader;
    EXPECT_FALSE(reader.Open(dir_ + "/absent.txt"));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.TakeReadError());
    EXPECT_FALSE(reader.TakeReadError());
    EXPECT_EQ(reader.ReadDouble(), 0.0);
    EXPECT_FALSE(reader.LastNumberFromToken());
    EXPECT_TRUE(reader.TakeReadError());
    EXPECT_EQ(reader.ReadExtended(), 0.0L);
    EXPECT_TRUE(reader.TakeReadError());
    EXPECT_EQ(reader.ReadInteger(), 0);
    EXPECT_TRUE(reader.TakeReadError());
    EXPECT_EQ(reader.ReadChar(), TextReader::EndOfFile);
    EXPECT_TRUE(reader.TakeReadError());
    reader.SkipLine();
    EXPECT_TRUE(reader.TakeReadError());
    EXPECT_TRUE(reader.AtEnd());

    // A folder cannot be read as a file.
    EXPECT_FALSE(reader.Open(dir_));
    EXPECT_TRUE(reader.TakeReadError());

    // Opening the next file drops the error of the previous one.
    EXPECT_FALSE(reader.Open(dir_));
    EXPECT_TRUE(reader.Open(Write("2")));
    EXPECT_FALSE(reader.TakeReadError());
    EXPECT_EQ(reader.ReadDouble(), 2.0);

    // Each reader keeps its own error.
    TextReader good(Write("1"));
    TextReader bad(dir_ + "/absent.txt");
    EXPECT_FALSE(good.TakeReadError());
    EXPECT_TRUE(bad.TakeReadError());
}

// Large and degenerate inputs end in bounded time without reading past the data.
TEST_F(TextReaderTest, DegenerateInputs) {
    {
        // A token of 10,000 digits reads as 157 numbers of at most 64 digits.
        TextReader reader(Write(std::string(10000, '9')));
        int numbers = 0;
        while (reader.ReadDouble() != 0.0 || reader.LastNumberFromToken())
            ++numbers;
        EXPECT_EQ(numbers, 157);
        EXPECT_FALSE(reader.TakeReadError());
    }
    {
        // One line of 10 MB without a line end, then CR-only line ends.
        std::string text(10'000'000, 'x');
        text += "\r1\r2";
        TextReader reader(Write(text));
        reader.SkipLine();
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(reader.Line(), 1);
        // The 10 MB run is 156,250 bad tokens of 64 characters; the numbers after it
        // are still read.
        TextReader numbers(Write(text));
        int badTokens = 0;
        double value = 0;
        while ((value = numbers.ReadDouble()) == 0.0 && numbers.LastNumberFromToken())
            badTokens += numbers.TakeReadError() ? 1 : 0;
        EXPECT_EQ(badTokens, 156250);
        EXPECT_EQ(value, 1.0);
        EXPECT_EQ(numbers.ReadDouble(), 2.0);
    }
    {
        // A file of NUL bytes only.
        TextReader reader(Write(std::string(1000, '\0')));
        EXPECT_EQ(reader.ReadDouble(), 0.0);
        EXPECT_FALSE(reader.LastNumberFromToken());
        EXPECT_FALSE(reader.TakeReadError());
    }
}

// A real token has at most 64 characters, wherever it is read: 64 digits are a number, 65
// are none.
TEST_F(TextReaderTest, RealTokensOfSixtyFourCharactersAtMost) {
    const std::string longest = "1" + std::string(63, '0');
    double value = 0;
    EXPECT_TRUE(ParseRealToken(longest, value));
    EXPECT_EQ(value, 1e63);
    EXPECT_FALSE(ParseRealToken(longest + "0", value));
    EXPECT_EQ(LeadingNumbers(longest + " 2 3", 5), 3);
    EXPECT_EQ(LeadingNumbers("2 " + longest + "0 3", 5), 1);
}

// A FIFO or a device has no size to check before it is read: the reading itself stops at
// the bound. Exactly the bound is taken; one byte more, or an endless device, is refused.
TEST_F(TextReaderTest, FifosAndDevicesAreReadUpToTheBound) {
    for (const long long bytes : {MaxInputFileBytes, MaxInputFileBytes + 1}) {
        SCOPED_TRACE(bytes);
        const std::string fifo = dir_ + "/fifo" + std::to_string(bytes);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // The text is "7" and blanks; the writer's open returns once the reader opens.
        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            std::string text(static_cast<std::size_t>(bytes), ' ');
            text[0] = '7';
            for (std::string_view rest = text; fd >= 0 && !rest.empty();) {
                const ssize_t n = ::write(fd, rest.data(), rest.size());
                if (n <= 0)
                    break;
                rest.remove_prefix(static_cast<std::size_t>(n));
            }
            if (fd >= 0)
                ::close(fd);
        });
        TextReader reader;
        const bool taken = reader.Open(fifo);
        writer.join();
        EXPECT_EQ(taken, bytes == MaxInputFileBytes);
        EXPECT_EQ(reader.ReadDouble(), taken ? 7.0 : 0.0);
        EXPECT_EQ(reader.TakeReadError(), !taken);
    }
    TextReader zeros;
    EXPECT_FALSE(zeros.Open("/dev/zero"));
    EXPECT_TRUE(zeros.TakeReadError());
}

// A regular file is measured before it is read: exactly the bound is taken (here a sparse
// file of NUL bytes after a "5"), one byte more is refused. A FIFO opened as regular only
// is refused at once, without waiting for a writer.
TEST_F(TextReaderTest, RegularFilesAreMeasuredAndOthersRefusedWhenRegularOnly) {
    for (const long long bytes : {MaxInputFileBytes, MaxInputFileBytes + 1}) {
        SCOPED_TRACE(bytes);
        const std::string path = Write("5 ");
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(bytes));
        TextReader reader;
        EXPECT_EQ(reader.Open(path, true), bytes == MaxInputFileBytes);
        EXPECT_EQ(reader.ReadDouble(), bytes == MaxInputFileBytes ? 5.0 : 0.0);
    }
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TextReader reader;
    EXPECT_FALSE(reader.Open(fifo, true));
    EXPECT_TRUE(reader.TakeReadError());
    EXPECT_FALSE(reader.Open(dir_, true));
}

// Decimal points are points in any locale of the process.
TEST_F(TextReaderTest, IndependentOfTheLocale) {
    const char *names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "pl_PL.UTF-8"};
    const char *chosen = nullptr;
    for (const char *name : names)
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    if (chosen == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    TextReader reader(Write("1.5 2.25 1,5"));
    EXPECT_EQ(reader.ReadDouble(), 1.5);
    EXPECT_EQ(reader.ReadExtended(), 2.25L);
    EXPECT_EQ(reader.ReadExtended(), 0.0L);
    EXPECT_TRUE(reader.TakeReadError());
    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace navorel
