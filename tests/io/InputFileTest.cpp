// Input files read line by line: every line end the exports use, a CR LF split by the
// block the reader reads, and the bounds of lines and files.

#include "io/InputFile.h"
#include "io/TextReader.h"

#include "InputFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace navorel {
namespace {

using testing::InputFolder;

std::vector<std::pair<long long, std::string>> AllLines(InputLines &input) {
    std::vector<std::pair<long long, std::string>> lines;
    std::string_view line;
    while (input.Next(line))
        lines.emplace_back(input.Number(), std::string(line));
    return lines;
}

using Numbered = std::vector<std::pair<long long, std::string>>;

TEST(InputLines, EndAtEveryLineEndTheExportsUse) {
    InputFolder folder;
    const std::string mixed = folder.Write("mixed.txt", "a\r\nb\rc\n\nd");
    InputLines loneCr(mixed, 1000, 100, InputLines::Ends::LoneCr);
    EXPECT_EQ(AllLines(loneCr), (Numbered{{1, "a"}, {2, "b"}, {3, "c"}, {4, ""}, {5, "d"}}));
    EXPECT_EQ(loneCr.Problem(), "");
    // A log's lines end at LF, a CR before it dropped.
    InputLines lf(mixed, 1000, 100);
    EXPECT_EQ(AllLines(lf), (Numbered{{1, "a"}, {2, "b\rc"}, {3, ""}, {4, "d"}}));

    // The CR of a CR LF is the last byte of the first block read, its LF the first of the
    // next: one line end, not two.
    const std::string first(65535, 'x');
    const std::string split = folder.Write("split.txt", first + "\r\ny\r");
    InputLines across(split, 1 << 20, 1 << 17, InputLines::Ends::LoneCr);
    EXPECT_EQ(AllLines(across), (Numbered{{1, first}, {2, "y"}}));
}

TEST(InputLines, RefuseWhatNoInputIs) {
    InputFolder folder;
    const std::string longLine = folder.Write("long.txt", "ok\n" + std::string(101, 'x') + "\n");
    InputLines lines(longLine, 1000, 100);
    EXPECT_EQ(AllLines(lines), (Numbered{{1, "ok"}}));
    EXPECT_EQ(lines.Problem(),
              longLine +
                  ": line 2 is longer than 100 bytes: no input of this program has such lines");

    const std::string large = folder.Write("large.txt", std::string(1001, '\n'));
    EXPECT_EQ(InputLines(large, 1000, 100).Problem(),
              large + ": 1001 bytes, more than the 1000 bytes such a file can hold");

    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(InputLines(fifo, 1000, 100).Problem(),
              fifo + ": not a regular file (a FIFO or a device)");
    EXPECT_EQ(InputLines(folder / "none", 1000, 100).Problem(),
              folder / "none" + ": cannot be opened");

    std::string content;
    EXPECT_EQ(ReadInputFile(fifo, content, 1000), "not a regular file (a FIFO or a device)");
    EXPECT_EQ(ReadInputFile(large, content, 1000),
              "1001 bytes, more than the 1000 bytes such a file can hold");
    EXPECT_EQ(ReadInputFile(longLine, content, 1000), "");
    EXPECT_EQ(content.size(), 105u);
}

// The bounds of an input are inclusive: a line of exactly 1 MiB (its line end not counted,
// LF or CR LF) and a file of exactly 64 MiB are taken, one byte more is not.
TEST(InputFileProblem, TakesALineAndAFileAtTheirBounds) {
    InputFolder folder;
    const std::string line(static_cast<std::size_t>(MaxInputLineBytes), 'x');
    struct Case {
        const char *name;
        std::string content;
        std::string problem;
    };
    const Case cases[] = {
        {"a line of 1 MiB ended by LF", "a\n" + line + "\nb\n", ""},
        {"a line of 1 MiB ended by CR LF", "a\r\n" + line + "\r\nb\r\n", ""},
        {"a last line of 1 MiB without a line end", "a\r\n" + line, ""},
        {"a line of 1 MiB and a byte", "a\n" + line + "y\n",
         "line 2 is longer than 1 MiB: no input of this program has such lines"},
        {"a line of 1 MiB and a CR within it", "a\r\n" + line.substr(1) + "\ry\r\n",
         "line 2 is longer than 1 MiB: no input of this program has such lines"},
        {"a file of 64 MiB", std::string(static_cast<std::size_t>(MaxInputFileBytes), '\n'), ""},
        {"a file of 64 MiB and a byte",
         std::string(static_cast<std::size_t>(MaxInputFileBytes) + 1, '\n'),
         "67108865 bytes, more than the 64 MiB that any input of the capacities can need"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write("input.txt", c.content);
        EXPECT_EQ(InputFileProblem(path), c.problem);
    }
    std::string content;
    const std::string whole =
        folder.Write("whole.txt", std::string(static_cast<std::size_t>(MaxInputFileBytes), 'z'));
    EXPECT_EQ(ReadInputFile(whole, content, MaxInputFileBytes), "");
    EXPECT_EQ(static_cast<long long>(content.size()), MaxInputFileBytes);
}

} // namespace
} // namespace navorel
