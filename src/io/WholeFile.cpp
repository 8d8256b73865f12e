#include "io/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {

FileOutputFaults InjectedFileFaults;

void FileOutputFaults::Clear() {
    FailWriteIn = 0;
    FailFlush = false;
    FailClose = false;
    FailCloseIn = 0;
}

namespace {

// Whether an injected countdown reaches this write or close.
bool CountdownReached(std::atomic<long> &countdown) {
    long left = countdown.load(std::memory_order_relaxed);
    while (left > 0) {
        if (countdown.compare_exchange_weak(left, left - 1))
            return left == 1;
    }
    return false;
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
std::string FolderOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name of its own for every temporary of the process: the process number and a count.
// The name is hidden and keeps well within the 255 bytes a name may have.
std::string TemporaryFor(const std::string &target) {
    static std::atomic<unsigned long> count{0};
    std::string name = NameOf(target).substr(0, 200);
    const std::string folder = FolderOf(target);
    // For "out/run.json" in process 4321 the first name is "out/.run.json.4321.1.part". The root
    // folder becomes empty here so that the path does not start with two slashes.
    return (folder == "/" ? std::string() : folder) + "/." + name + "." +
           std::to_string(::getpid()) + "." + std::to_string(++count) + ".part";
}

} // namespace

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        if (CountdownReached(InjectedFileFaults.FailWriteIn)) {
            errno = ENOSPC;
            return false;
        }
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing on a regular file is a full disk.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SyncFile(int fd) {
    // The injected fault stands in for the system call's answer, so that what follows a
    // failed flush is the same for both.
    const int synced = InjectedFileFaults.FailFlush ? (errno = ENOSPC, -1) : ::fsync(fd);
    return synced == 0;
}

bool CloseFile(int fd) {
    // The descriptor is released whatever close reports: closing it again could close a
    // descriptor another thread has opened since.
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    if (InjectedFileFaults.FailClose || CountdownReached(InjectedFileFaults.FailCloseIn)) {
        errno = ENOSPC;
        return false;
    }
    return closed;
}

std::string OutputTargetRefusal(const std::string &path) {
    struct stat info {};
    // lstat looks at a link itself, not at what it points to.
    if (::lstat(path.c_str(), &info) != 0)
        return std::string();
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
        return std::string();
    if (S_ISDIR(info.st_mode))
        return "is a folder, not a file";
    if (S_ISFIFO(info.st_mode))
        return "is a FIFO, not a file";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "is a device, not a file";
    return "is not a regular file";
}

WholeFile::WholeFile(std::string target, Durability durability)
    : target_(std::move(target)), durability_(durability) {
    if (const std::string refusal = OutputTargetRefusal(target_); !refusal.empty()) {
        Fail(refusal);
        return;
    }
    temporary_ = TemporaryFor(target_);
    // O_EXCL makes the open fail if the name already exists, so another file is never overwritten.
    fd_ = ::open(temporary_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
        FailWithErrno();
        // With the name cleared, Abandon cannot unlink a file this object did not create.
        temporary_.clear();
    }
}

WholeFile::~WholeFile() {
    if (!committed_)
        Abandon();
}

void WholeFile::Fail(const std::string &reason) {
    // Later failures, such as a close after a failed sync, do not replace the first reason.
    // Reason() relies on this exact prefix of target, colon and blank.
    if (error_.empty())
        error_ = target_ + ": " + reason;
}

void WholeFile::FailWithErrno() { Fail(std::strerror(errno)); }

bool WholeFile::Write(std::string_view bytes) {
    if (Failed() || fd_ < 0)
        return false;
    if (!WriteAll(fd_, bytes))
        FailWithErrno();
    return !Failed();
}

bool WholeFile::Finish() {
    // A repeated call after a successful finish returns true without touching the descriptor.
    if (Failed() || fd_ < 0)
        return !Failed() && closed_;
    if (durability_ == Durability::Synced && !SyncFile(fd_))
        FailWithErrno();
    // The close runs even after a failed sync, and fd_ is reset first so that Abandon cannot close
    // it again.
    if (!CloseFile(std::exchange(fd_, -1)))
        FailWithErrno();
    closed_ = !Failed();
    return closed_;
}

bool WholeFile::Commit() {
    if (!Finish() || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        // A failed Finish has already stored its reason; only a failed rename still needs errno,
        // read before Abandon's unlink can change it.
        if (!Failed())
            FailWithErrno();
        Abandon();
        return false;
    }
    committed_ = true;
    if (durability_ == Durability::Synced) {
        // The rename itself reaches the disk with the folder's entry.
        const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)::fsync(folder);
            (void)::close(folder);
        }
    }
    return true;
}

void WholeFile::Abandon() {
    if (fd_ >= 0)
        (void)::close(std::exchange(fd_, -1));
    if (!temporary_.empty() && !committed_)
        (void)::unlink(temporary_.c_str());
    temporary_.clear();
    // Giving up counts as a failure, so a later Write or Commit returns false.
    if (error_.empty() && !committed_)
        error_ = target_ + ": not completed";
}

} // namespace navorel
