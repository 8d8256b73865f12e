// Input files read line by line: every line end the exports use, a CR LF split by the
// block the reader reads, and the bounds of lines and files.

#include "io/InputFile.h"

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

} // namespace
} // namespace navorel
