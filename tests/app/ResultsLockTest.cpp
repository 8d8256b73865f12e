// The lock of a result folder: held by one run at a time, kept for the folder it was taken
// on, let go after the run unless it is to be kept.

#include "app/ResultsLock.h"

#include "state/RunError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace navorel {
namespace {

// Whether another open of the folder can take its lock now; the probe lets it go at once.
bool FreeToLock(const std::string &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

class ResultsLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (std::string *folder : {&a_, &b_}) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "navorel-lock-XXXXXX").string();
            ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
            *folder = pattern;
        }
    }
    void TearDown() override {
        ResultsLocking = {};
        UnlockResultsFolderAfterRun();
        std::error_code ignored;
        std::filesystem::remove_all(a_, ignored);
        std::filesystem::remove_all(b_, ignored);
    }
    std::string a_, b_;
};

// Guards a lock held on one folder being taken as the lock of another on the same disk.
TEST_F(ResultsLockTest, TheLockOfOneFolderIsNotThatOfAnother) {
    LockResultsFolder(a_);
    EXPECT_FALSE(FreeToLock(a_));
    EXPECT_EQ(LockHolder(a_), ::getpid());
    // The same folder named again is the lock already held.
    EXPECT_NO_THROW(LockResultsFolder(a_ + "/"));
    EXPECT_FALSE(FreeToLock(a_));
    // Another folder: its lock is taken and the first one's let go.
    LockResultsFolder(b_);
    EXPECT_FALSE(FreeToLock(b_));
    EXPECT_TRUE(FreeToLock(a_));
    EXPECT_EQ(LockHolder(a_), 0);
    EXPECT_EQ(LockHolder(b_), ::getpid());
}

TEST_F(ResultsLockTest, AFolderLockedByAnotherRunIsRefusedNamingItsProcess) {
    const int other = ::open(a_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    try {
        LockResultsFolder(a_);
        ADD_FAILURE() << "the lock was taken";
    } catch (const RunError &e) {
        EXPECT_EQ(std::string(e.what()),
                  "another run is writing " + a_ + " (process " + std::to_string(::getpid()) + ")");
    }
    ::close(other);
    // Once the other run has ended the folder is free for this one.
    LockResultsFolder(a_);
    EXPECT_FALSE(FreeToLock(a_));

    // The folder is named without the slashes after it, also when its name is short.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(b_);
    std::filesystem::create_directory("r");
    const int holder = ::open("r", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    std::string message;
    try {
        LockResultsFolder("r/");
    } catch (const RunError &e) {
        message = e.what();
    }
    ::close(holder);
    std::filesystem::current_path(before);
    EXPECT_EQ(message, "another run is writing r (process " + std::to_string(::getpid()) + ")");
}

// The holder named is that of the folder's flock only: a record lock that another process
// holds on the same folder is none of the runs'.
TEST_F(ResultsLockTest, TheHolderIsThatOfTheFlockAlone) {
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(30); // a parent that never lets go ends here
        ::close(ready[0]);
        ::close(done[1]);
        const int fd = ::open(a_.c_str(), O_RDONLY | O_DIRECTORY);
        struct flock record {};
        record.l_type = F_RDLCK;
        record.l_whence = SEEK_SET;
        const bool locked = fd >= 0 && ::fcntl(fd, F_SETLK, &record) == 0;
        const char byte = locked ? 'y' : 'n';
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(2);
        char ignored;
        (void)::read(done[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    EXPECT_EQ(LockHolder(a_), 0);
    LockResultsFolder(a_);
    EXPECT_EQ(LockHolder(a_), ::getpid());
    ::close(done[1]);
    ::close(ready[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
}

TEST_F(ResultsLockTest, TheLockIsLetGoAfterTheRunUnlessItIsKept) {
    LockResultsFolder(a_);
    UnlockResultsFolderAfterRun();
    EXPECT_TRUE(FreeToLock(a_));

    ResultsLocking.KeepAfterRun = true;
    LockResultsFolder(a_);
    UnlockResultsFolderAfterRun();
    EXPECT_FALSE(FreeToLock(a_));
    ResultsLocking.KeepAfterRun = false;
    UnlockResultsFolderAfterRun();
    EXPECT_TRUE(FreeToLock(a_));

    // A folder that cannot be opened takes no lock; its files fail to be written later.
    EXPECT_NO_THROW(LockResultsFolder(a_ + "/missing"));
    EXPECT_EQ(LockHolder(a_ + "/missing"), 0);
}

} // namespace
} // namespace navorel
