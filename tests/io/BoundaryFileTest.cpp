/*
 * Checks ReadBoundaryFile against files of known content. Each test writes Results/pasy.txt below
 * a temporary folder that the fixture has made State.BaseDir, calls the reader, then inspects
 * BoundaryRowCount and the two point lists in the shared State. The lists are read from index 1,
 * so row n of the file is entry n.
 */
#include "io/BoundaryFile.h"

#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace navorel {
namespace {

namespace fs = std::filesystem;

class BoundaryFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's own name is part of the folder name, so two tests of this fixture do not
        // share a folder.
        folder_ = fs::temp_directory_path() /
                  ("navorel-boundary-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_ / "Results");
        State.BaseDir = folder_.string();
        // What an earlier run left behind.
        State.BoundaryRowCount = 7;
    }
    void TearDown() override { fs::remove_all(folder_); }

    void WriteBoundaryFile(const std::string &text) {
        // The unnamed stream closes at the end of the statement, so the text is written out before
        // the reader opens the file. Binary mode keeps each "\r\n" as given.
        std::ofstream(folder_ / "Results" / "pasy.txt", std::ios::binary) << text;
    }

    fs::path folder_;
};

constexpr const char *Header = "x1 y1 x2 y2 x3 y3 x4 y4 x5 y5 x6 y6\r\n";

TEST_F(BoundaryFileTest, TakesTheTwoOutermostPointsOfEveryRow) {
    // Columns 1 and 2 go to BoundaryLine1, columns 3 and 4 to BoundaryLine2. The blank lines at
    // the end must not count as rows, hence a count of 2.
    WriteBoundaryFile(std::string(Header) + "10.5 20.25 30 40 1 2 3 4 5 6 7 8\r\n"
                                            "-1.5 6098705.486 408568.434 -0 9 9 9 9 9 9 9 9\r\n"
                                            "\r\n\r\n");
    ReadBoundaryFile();
    ASSERT_EQ(State.BoundaryRowCount, 2);
    EXPECT_EQ(State.BoundaryLine1[1].x, 10.5);
    EXPECT_EQ(State.BoundaryLine1[1].y, 20.25);
    EXPECT_EQ(State.BoundaryLine2[1].x, 30);
    EXPECT_EQ(State.BoundaryLine2[1].y, 40);
    EXPECT_EQ(State.BoundaryLine1[2].x, -1.5);
    EXPECT_EQ(State.BoundaryLine1[2].y, 6098705.486);
    EXPECT_EQ(State.BoundaryLine2[2].x, 408568.434);
}

TEST_F(BoundaryFileTest, HeaderAloneOrNoFileGivesNoRows) {
    WriteBoundaryFile(Header);
    ReadBoundaryFile();
    EXPECT_EQ(State.BoundaryRowCount, 0);

    // The first half left the count at 0, so it is made nonzero again; otherwise a reader that
    // returned early without resetting it would pass.
    State.BoundaryRowCount = 7;
    fs::remove(folder_ / "Results" / "pasy.txt");
    ReadBoundaryFile();
    EXPECT_EQ(State.BoundaryRowCount, 0);
}

// Ten axes of 4000 stations fill the lists to their last entry.
TEST_F(BoundaryFileTest, HoldsEveryRowOfTenFullAxes) {
    std::string text = Header;
    for (std::size_t row = 1; row <= MaxBoundaryRows; ++row)
        text += std::to_string(row) + " 1 2 3 4 5 6 7 8 9 10 11\r\n";
    WriteBoundaryFile(text);
    ReadBoundaryFile();
    ASSERT_EQ(State.BoundaryRowCount, 40000);
    EXPECT_EQ(State.BoundaryLine1[40000].x, 40000);
}

} // namespace
} // namespace navorel
