#include "InputFolder.h"

#include "io/WholeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {
namespace {

using namespace navorel::testing;
namespace fs = std::filesystem;

// The names in a folder other than the ones a test made itself: any temporary left over.
int EntriesIn(const std::string &folder) {
    // Counts every entry at the top level, the test's own included, so callers compare with the
    // number they expect: 1 when out.txt is alone.
    int n = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

class WholeFileTest : public ::testing::Test {
  protected:
    // The faults are shared by all tests, and a failed assertion may leave a test before it clears
    // them.
    void TearDown() override { InjectedFileFaults.Clear(); }
    InputFolder folder;
};

TEST_F(WholeFileTest, CommitPutsEveryByteInPlaceOverTheEarlierFile) {
    const std::string target = folder.Write("out.txt", "earlier");
    WholeFile file(target, WholeFile::Durability::Synced);
    ASSERT_FALSE(file.Failed()) << file.Error();
    // Before the commit the earlier file is what a reader sees.
    EXPECT_TRUE(file.Write("new "));
    EXPECT_EQ(folder.Read("out.txt"), "earlier");
    EXPECT_TRUE(file.Write(std::string(1 << 20, 'x')));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(folder.Read("out.txt"), "new " + std::string(1 << 20, 'x'));
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

// Each fault a full disk can cause, at each step where it shows: the write that fails
// (the first, a later one), the flush to disk, the close.
TEST_F(WholeFileTest, AFailureAnywhereLeavesTheEarlierFileAndNoTemporary) {
    // failWrite counts from 1, and 0 means that no write fails. The third write fails with two
    // more to come, so later writes must not hide the failure.
    struct Case {
        const char *name;
        long failWrite;
        bool failFlush, failClose;
        int writes;
    } cases[] = {
        {"first write", 1, false, false, 3},
        {"third write", 3, false, false, 5},
        {"flush to disk", 0, true, false, 2},
        {"close", 0, false, true, 2},
    };
    for (const Case &c : cases) {
        const std::string target = folder.Write("out.txt", "earlier");
        InjectedFileFaults.FailWriteIn = c.failWrite;
        InjectedFileFaults.FailFlush = c.failFlush;
        InjectedFileFaults.FailClose = c.failClose;
        WholeFile file(target, WholeFile::Durability::Synced);
        // The results are ignored on purpose: the failure has to be remembered until Commit
        // reports it.
        for (int w = 0; w < c.writes; ++w)
            file.Write("a line\n");
        EXPECT_FALSE(file.Commit()) << c.name;
        InjectedFileFaults.Clear();
        EXPECT_EQ(file.Error(), target + ": No space left on device") << c.name;
        EXPECT_EQ(folder.Read("out.txt"), "earlier") << c.name;
        // The file object still exists here, so the temporary must go when the commit fails, not
        // only on destruction.
        EXPECT_EQ(EntriesIn(folder.Path()), 1) << c.name;
    }
}

// A flush to disk that fails ends the file as a failed write does; a file only renamed
// into place is not flushed, so the same fault does not touch it.
TEST_F(WholeFileTest, AFailedFlushToDiskFailsOnlyASyncedFile) {
    InjectedFileFaults.FailFlush = true;
    const std::string target = folder.Write("out.txt", "earlier");
    {
        WholeFile synced(target, WholeFile::Durability::Synced);
        synced.Write("new");
        EXPECT_FALSE(synced.Finish());
        EXPECT_EQ(synced.Reason(), "No space left on device");
        EXPECT_FALSE(synced.Commit());
    }
    EXPECT_EQ(folder.Read("out.txt"), "earlier");
    WholeFile renamed(target, WholeFile::Durability::Renamed);
    renamed.Write("new");
    EXPECT_TRUE(renamed.Commit()) << renamed.Error();
    EXPECT_EQ(folder.Read("out.txt"), "new");
    InjectedFileFaults.Clear();

    // The system's own refusal: a pipe cannot be flushed to disk.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    errno = 0;
    EXPECT_FALSE(SyncFile(ends[1]));
    EXPECT_EQ(errno, EINVAL);
    ::close(ends[0]);
    ::close(ends[1]);
}

// Regression: the temporary beside a target whose name takes all 255 bytes a name may have
// must itself be a name the file system takes.
TEST_F(WholeFileTest, ATargetNameOfTheLongestLengthIsWritten) {
    const std::string name(255, 'n');
    WholeFile file(folder / name, WholeFile::Durability::Synced);
    ASSERT_FALSE(file.Failed()) << file.Error();
    EXPECT_LE(file.Temporary().size() - folder.Path().size() - 1, 255u);
    file.Write("whole");
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(folder.Read(name), "whole");
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

TEST_F(WholeFileTest, AFileGivenUpNeverReachesItsPlace) {
    const std::string target = folder / "out.txt";
    {
        // The inner block ends the object's life without a commit, before the folder is looked at.
        WholeFile file(target);
        file.Write("half");
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(EntriesIn(folder.Path()), 0);
}

TEST_F(WholeFileTest, ALinkIsReplacedAndItsTargetLeftAlone) {
    const std::string outside = folder.Write("outside/kept.txt", "kept");
    const std::string link = folder / "out.txt";
    // Writing through the link would change a file in another folder, so the commit replaces the
    // link itself.
    fs::create_symlink(outside, link);
    WholeFile file(link);
    file.Write("new");
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(folder.Read("outside/kept.txt"), "kept");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(folder.Read("out.txt"), "new");
}

TEST_F(WholeFileTest, AFolderFifoOrDeviceIsNoPlaceForAFile) {
    fs::create_directory(folder / "folder");
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so a refusal
    // that came only after such an open would hang the test.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char *refusal;
    } cases[] = {
        {folder / "folder", "is a folder, not a file"},
        {folder / "fifo", "is a FIFO, not a file"},
        {"/dev/null", "is a device, not a file"},
    };
    for (const auto &c : cases) {
        WholeFile file(c.path);
        EXPECT_FALSE(file.Write("x")) << c.path;
        EXPECT_FALSE(file.Commit()) << c.path;
        EXPECT_EQ(file.Error(), c.path + ": " + c.refusal);
    }
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // The two entries are the folder and the FIFO made above, so a refusal leaves no temporary
    // beside them.
    EXPECT_EQ(EntriesIn(folder.Path()), 2);
}

TEST_F(WholeFileTest, AMissingFolderIsNamedWithTheSystemsReason) {
    // The constructor cannot report by a return value, so the reason is kept for Commit and Error,
    // with the path as the caller gave it.
    WholeFile file(folder / "missing/out.txt");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), folder / "missing/out.txt" + ": No such file or directory");
}

} // namespace
} // namespace navorel
