/*
 * Opens regular files under size limits and reads them in three ways: a check that keeps nothing,
 * a read of the whole content, and a line reader that holds a sliding buffer. All three open
 * through OpenRegular and read through ReadSome, and report trouble as text instead of throwing.
 * In InputLines, Next searches the buffer for a line end and calls Fill for more when it finds
 * none, while Fail records the first problem and ends the reading for good.
 */
#include "io/InputFile.h"

#include "io/TextReader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {

std::string CurrentDirectory() {
    // The buffer doubles from 256 bytes for as long as getcwd reports ERANGE, that is, too little
    // room; any other error ends the search with "".
    std::string dir(256, '\0');
    for (;;) {
        if (::getcwd(dir.data(), dir.size()) != nullptr) {
            dir.resize(dir.find('\0'));
            return dir;
        }
        if (errno != ERANGE)
            return std::string();
        dir.assign(dir.size() * 2, '\0');
    }
}

namespace {

std::string Bytes(long long n) {
    // The largest unit that divides n exactly is used, so no digits are lost: 67108864 gives "64
    // MiB", 1.5 GiB gives "1536 MiB", and 1000 stays "1000 bytes".
    if (n % (1LL << 30) == 0)
        return std::to_string(n >> 30) + " GiB";
    if (n % (1LL << 20) == 0)
        return std::to_string(n >> 20) + " MiB";
    return std::to_string(n) + " bytes";
}

// Opens a regular file for reading without waiting: a FIFO, a device or a folder is
// refused by the kind stat gives, and the descriptor's own kind is checked again, since
// the path may have changed between the two. -1 with the reason otherwise.
int OpenRegular(const std::string &path, std::string &problem, struct stat &info) {
    if (::stat(path.c_str(), &info) != 0) {
        problem = errno == ENOENT || errno == ENOTDIR ? "not found" : std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode) ? "a folder, not a file"
                                        : "not a regular file (a FIFO or a device)";
        return -1;
    }
    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the path since stat; O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        return -1;
    }
    // This also refills info from the opened descriptor, so the size the callers test belongs to
    // the file they will read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        problem = "not a regular file (a FIFO or a device)";
        return -1;
    }
    return fd;
}

// One read, repeated when a signal interrupts it.
ssize_t ReadSome(int fd, char *to, std::size_t most) {
    for (;;) {
        const ssize_t got = ::read(fd, to, most);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace

std::string InputFileProblem(const std::string &path) {
    std::string problem;
    struct stat info {};
    const int fd = OpenRegular(path, problem, info);
    if (fd < 0)
        return problem;
    if (info.st_size > MaxInputFileBytes) {
        ::close(fd);
        return std::to_string(info.st_size) +
               " bytes, more than the 64 MiB that any input of the capacities can need";
    }
    char chunk[65536];
    // The line end is not counted: a CR is a byte of the line only when no LF follows it
    // (it may be the last byte of one block and its LF the first of the next).
    long long line = 1, lineBytes = 0;
    bool cr = false;
    for (;;) {
        const ssize_t got = ReadSome(fd, chunk, sizeof chunk);
        if (got < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            break;
        }
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got && problem.empty(); ++i) {
            // A CR is held back until the next byte shows what it was: in "a", CR, LF the count
            // stays 1, while in "a", CR, "b" the b adds 2 and the count is 3. The flag lives
            // outside the block loop so that it carries over from one block to the next.
            const bool crBefore = cr;
            cr = chunk[i] == '\r';
            if (chunk[i] == '\n') {
                ++line;
                lineBytes = 0;
            } else if ((lineBytes += (crBefore ? 1 : 0) + (cr ? 0 : 1)) > MaxInputLineBytes) {
                problem = "line " + std::to_string(line) +
                          " is longer than 1 MiB: no input of this program has such lines";
            }
        }
        if (!problem.empty())
            break;
    }
    ::close(fd);
    return problem;
}

std::string ReadInputFile(const std::string &path, std::string &content, long long maxBytes) {
    content.clear();
    std::string problem;
    struct stat info {};
    const int fd = OpenRegular(path, problem, info);
    if (fd < 0)
        return problem;
    const auto tooLarge = [maxBytes](long long bytes) {
        return std::to_string(bytes) + " bytes, more than the " + Bytes(maxBytes) +
               " such a file can hold";
    };
    if (info.st_size > maxBytes) {
        ::close(fd);
        return tooLarge(info.st_size);
    }
    // The size has passed the bound by now, so the reservation cannot exceed maxBytes.
    content.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ReadSome(fd, chunk, sizeof chunk);
        if (got < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            break;
        }
        if (got == 0)
            break;
        content.append(chunk, static_cast<std::size_t>(got));
        // A file that grows while it is read stops at the bound too.
        if (static_cast<long long>(content.size()) > maxBytes) {
            problem = tooLarge(static_cast<long long>(content.size()));
            break;
        }
    }
    ::close(fd);
    // Blocks read before a failure are dropped, so a caller never sees part of a file.
    if (!problem.empty())
        content.clear();
    return problem;
}

// A failed open does not throw: the object is still usable, Next returns false at once and Problem
// gives the reason.
InputLines::InputLines(const std::string &path, long long maxBytes, long long maxLineBytes,
                       Ends ends)
    : path_(path), maxBytes_(maxBytes), maxLineBytes_(maxLineBytes), ends_(ends) {
    std::string problem;
    struct stat info {};
    fd_ = OpenRegular(path, problem, info);
    if (fd_ < 0) {
        Fail(problem == "not found" ? "cannot be opened" : problem);
        return;
    }
    if (info.st_size > maxBytes_)
        Fail(std::to_string(info.st_size) + " bytes, more than the " + Bytes(maxBytes_) +
             " such a file can hold");
}

InputLines::~InputLines() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Only the first problem is kept. Setting fd_ to -1 stops the destructor from closing the
// descriptor a second time, and atEnd_ stops Fill from reading it.
void InputLines::Fail(const std::string &what) {
    if (problem_.empty())
        problem_ = path_ + ": " + what;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    atEnd_ = true;
}

// Reads the next block behind what is left of the buffer; false at the end of the file or
// at a problem.
bool InputLines::Fill() {
    if (atEnd_)
        return false;
    // Lines already handed out are cut from the front, and scan_ moves back by the same amount so
    // that it still marks the same byte. This shift, like the resize below, is what invalidates
    // the view from the previous Next.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        scan_ -= start_;
        start_ = 0;
    }
    constexpr std::size_t Block = 1 << 16;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + Block);
    const ssize_t got = ReadSome(fd_, buffer_.data() + had, Block);
    // The buffer is cut back to the bytes that arrived, also after an error or at the end, so the
    // padding is never searched as text.
    buffer_.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got < 0) {
        Fail(std::string("cannot be read: ") + std::strerror(errno));
        return false;
    }
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    // Counting the bytes catches a file that has grown past the bound since its size was tested at
    // opening.
    read_ += got;
    if (read_ > maxBytes_) {
        Fail("more than the " + Bytes(maxBytes_) + " such a file can hold");
        return false;
    }
    return true;
}

bool InputLines::Next(std::string_view &line) {
    if (!problem_.empty())
        return false;
    const bool loneCr = ends_ == Ends::LoneCr;
    // number_ still counts the last line given, so the line at fault is one further.
    const auto tooLong = [this] {
        Fail("line " + std::to_string(number_ + 1) + " is longer than " + Bytes(maxLineBytes_) +
             ": no input of this program has such lines");
        return false;
    };
    for (;;) {
        const std::size_t end =
            loneCr ? buffer_.find_first_of("\r\n", scan_) : buffer_.find('\n', scan_);
        if (end != std::string::npos) {
            // A CR at the end of what is read may be the first half of a CR LF.
            if (buffer_[end] == '\r' && end + 1 == buffer_.size() && !atEnd_) {
                // scan_ stays on the CR so that it is found again after Fill, which may have moved
                // it. If the file ends there, atEnd_ is now set and the next pass takes the CR as
                // a lone line end.
                scan_ = end;
                if (!Fill() && !problem_.empty())
                    return false;
                continue;
            }
            std::size_t length = end - start_;
            std::size_t next = end + 1;
            if (buffer_[end] == '\r' && next < buffer_.size() && buffer_[next] == '\n')
                ++next;
            // Only one CR is dropped, so "ab", CR, CR, LF gives "ab" and a CR. The length test
            // keeps an empty line from looking at the byte before its own start.
            if (buffer_[end] == '\n' && ends_ == Ends::Lf && length > 0 && buffer_[end - 1] == '\r')
                --length;
            if (static_cast<long long>(length) > maxLineBytes_)
                return tooLong();
            line = std::string_view(buffer_.data() + start_, length);
            start_ = scan_ = next;
            ++number_;
            return true;
        }
        // Everything up to here holds no line end, so the next search begins at the new bytes and
        // a long line is not searched again with every block.
        scan_ = buffer_.size();
        // The extra byte allows for a CR whose LF has not been read: with a limit of 10, ten bytes
        // and a CR go on, while twelve bytes are refused without waiting for the line end.
        if (static_cast<long long>(scan_ - start_) > maxLineBytes_ + 1)
            return tooLong();
        if (!Fill()) {
            // Nothing left after the last line end means no further line, so a file ending in LF
            // does not yield an extra empty one.
            if (!problem_.empty() || start_ == buffer_.size())
                return false;
            // The last line, without a line end.
            std::size_t length = buffer_.size() - start_;
            if (ends_ == Ends::Lf && buffer_.back() == '\r')
                --length;
            if (static_cast<long long>(length) > maxLineBytes_)
                return tooLong();
            line = std::string_view(buffer_.data() + start_, length);
            // With all of the buffer used up, the following call finds nothing, Fill returns
            // false, and Next reports the end.
            start_ = scan_ = buffer_.size();
            ++number_;
            return true;
        }
    }
}

} // namespace navorel
