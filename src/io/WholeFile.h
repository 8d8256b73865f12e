#pragma once
// A file written whole or not at all. The bytes go into a temporary file beside the target
// (same folder, so the same file system) and take the target's name by one rename only
// after every write, the flush and the close succeeded; a failure anywhere removes the
// temporary and leaves what was at the target before untouched. A link at the target is
// replaced by the new file, never followed; a folder, device or FIFO there is refused.
//
// Every output of a run that is written in one go (the picture, the report and its
// manifest, the GIS file, Results/run.json) goes through this class, so that no writer
// checks its writes by hand.

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>

namespace navorel {

// Faults that tests inject into every file output of the process: the n-th write from
// now (1 is the next), or every flush to disk, or every close, or the n-th close from now
// fails as on a full disk (ENOSPC). A countdown of 0 injects nothing.
struct FileOutputFaults {
    std::atomic<long> FailWriteIn{0};
    std::atomic<bool> FailFlush{false};
    std::atomic<bool> FailClose{false};
    std::atomic<long> FailCloseIn{0};
    void Clear();
};
extern FileOutputFaults InjectedFileFaults;

// The write, the flush to disk and the close of a file descriptor, with the injected
// faults of the tests. They keep errno as the system call sets it.
bool WriteAll(int fd, std::string_view bytes);
bool SyncFile(int fd);
bool CloseFile(int fd);

// Why a path cannot take a new file: empty when it can (missing, a regular file, or a
// link of any kind, which the new file replaces), else "is a folder", "is a FIFO", ...
std::string OutputTargetRefusal(const std::string &path);

class WholeFile {
  public:
    enum class Durability {
        Renamed, // renamed into place
        Synced,  // synced to disk before the rename, and the folder after it
    };

    // Opens the temporary for target. A failure shows in Failed() and Error().
    explicit WholeFile(std::string target, Durability durability = Durability::Renamed);
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;
    // Removes the temporary when the file was not committed.
    ~WholeFile();

    // Appends bytes; after the first failure nothing more is written. Returns !Failed().
    bool Write(std::string_view bytes);
    // Flushes (to disk when Synced) and closes the temporary, which keeps its name: for
    // outputs that go together, each is finished before the first is renamed. Returns
    // !Failed().
    bool Finish();
    // Finishes the temporary when that is still to do and renames it into place. Returns
    // success; on failure the temporary is gone and the target is as it was.
    bool Commit();
    // Gives the file up: the temporary is removed and the target untouched.
    void Abandon();

    bool Failed() const { return !error_.empty(); }
    // "PATH: reason" of the first failure, naming the target and the system's reason.
    const std::string &Error() const { return error_; }
    // The system's reason alone ("No space left on device").
    std::string Reason() const {
        return error_.substr(std::min(error_.size(), target_.size() + 2));
    }
    const std::string &Target() const { return target_; }
    const std::string &Temporary() const { return temporary_; }

  private:
    void Fail(const std::string &reason);
    void FailWithErrno();

    std::string target_;
    std::string temporary_;
    Durability durability_;
    int fd_ = -1;
    bool closed_ = false;
    bool committed_ = false;
    std::string error_;
};

} // namespace navorel
