/*
 * Keeps at most one result folder locked for the whole process, through one open descriptor that
 * carries the flock. Taking a lock compares the wanted folder with the held one, lets a different
 * one go and locks the new one; the end of a run drops the lock unless it is to be kept. One mutex
 * covers both steps, also while a waiting lock blocks, so an unlock from another thread waits as
 * well.
 */
#include "app/ResultsLock.h"

#include "state/RunError.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace navorel {

ResultsLockSettings ResultsLocking;

namespace {

// The descriptor is -1 while nothing is held; device and inode count only while it is not.
struct HeldLock {
    std::mutex mutex;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
} Held;

void ReleaseHeld() {
    if (Held.fd >= 0) {
        ::flock(Held.fd, LOCK_UN);
        ::close(Held.fd);
        Held.fd = -1;
    }
}

// "/a/Results//" becomes "/a/Results"; a lone "/" stays as it is.
std::string Trimmed(const std::string &folder) {
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name;
}

} // namespace

long LockHolder(const std::string &path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    // Lines such as "3: FLOCK  ADVISORY  WRITE 4242 08:01:131075 0 EOF"; a waiter's line
    // has "->" after the number.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, where;
        long pid = 0;
        if (!(fields >> number >> kind) || kind == "->" || kind != "FLOCK")
            continue;
        if (!(fields >> mode >> access >> pid >> where))
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // "08:01:131075" gives major 8 and minor 1, both read as hexadecimal, and the decimal
        // inode 131075.
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3)
            continue;
        if (major == ::major(info.st_dev) && minor == ::minor(info.st_dev) &&
            inode == static_cast<unsigned long long>(info.st_ino))
            return pid;
    }
    return 0;
}

void LockResultsFolder(const std::string &folder) {
    const std::string name = Trimmed(folder);
    std::lock_guard lock(Held.mutex);
    struct stat info {};
    // The same folder under another spelling also returns here. Locking it again through a new
    // descriptor would conflict with this process's own flock.
    if (::stat(name.c_str(), &info) == 0 && Held.fd >= 0 && info.st_dev == Held.device &&
        info.st_ino == Held.inode)
        return;
    // The earlier folder is free from here on, even when the new one is then refused.
    ReleaseHeld();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A result folder that cannot be opened is reported as its files fail to be written.
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept at once, since the later calls can change errno.
        const int reason = errno;
        bool taken = false;
        if (reason == EWOULDBLOCK && ResultsLocking.Wait) {
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            taken = true;
        }
        if (!taken) {
            const long holder = LockHolder(name);
            ::close(fd);
            if (reason != EWOULDBLOCK)
                throw RunError(name + ": cannot lock the result folder: " + std::strerror(reason));
            throw RunError("another run is writing " + name +
                           (holder > 0 ? " (process " + std::to_string(holder) + ")" : ""));
        }
    }
    struct stat locked {};
    ::fstat(fd, &locked);
    Held.fd = fd;
    Held.device = locked.st_dev;
    Held.inode = locked.st_ino;
}

void UnlockResultsFolderAfterRun() {
    std::lock_guard lock(Held.mutex);
    if (!ResultsLocking.KeepAfterRun)
        ReleaseHeld();
}

} // namespace navorel
