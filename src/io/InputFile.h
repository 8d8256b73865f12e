#pragma once
// Input files of every program, opened as the batch runner opens them: a regular file only,
// never waited on (a FIFO, a device or a folder is refused by its kind before a byte is
// read), and never read beyond its bound, so that a file named by mistake (a disk image,
// /dev/zero, a link to it) is refused within moments, naming the file, and memory stays
// bounded whatever the file holds.
//
// The bound of a whole file read into memory is MaxInputFileBytes (io/TextReader.h); a
// file read line by line has a bound of its own (an AIS log of several days runs into
// gigabytes), and each of its lines the bound of MaxInputLineBytes.

#include <string>
#include <string_view>

namespace navorel {

// The current working directory, the folder that relative input paths are read from,
// whatever its length; "" when it cannot be found (it was removed, or a folder above it
// cannot be read).
std::string CurrentDirectory();

// Why the file at path cannot be an input of the run: "" when it is a regular file that can
// be opened and keeps within MaxInputFileBytes and, every line, MaxInputLineBytes;
// "not found", "a folder, not a file", "not a regular file (a FIFO or a device)", ...
// otherwise. The file is opened without waiting and read once, to find its longest line.
std::string InputFileProblem(const std::string &path);

// The whole content of the regular file at path, at most maxBytes: "" when it was read,
// else why not (as InputFileProblem words it), and content is empty.
std::string ReadInputFile(const std::string &path, std::string &content, long long maxBytes);

// A regular file read line by line in blocks, its memory bounded by the longest line
// allowed. Lines end at LF or CR LF, and with LoneCr at a lone CR too (as old spreadsheet
// exports end them); the last line needs no line end.
class InputLines {
  public:
    enum class Ends { Lf, LoneCr };

    // Opens path; a file that is not regular, or holds more than maxBytes, is refused at
    // once, as is a line longer than maxLineBytes when it is met.
    InputLines(const std::string &path, long long maxBytes, long long maxLineBytes,
               Ends ends = Ends::Lf);
    ~InputLines();
    InputLines(const InputLines &) = delete;
    InputLines &operator=(const InputLines &) = delete;

    // The next line without its end; it stays valid until the next call. False at the end
    // of the file and at the first problem.
    bool Next(std::string_view &line);
    // The number (from 1) of the line Next gave last.
    long long Number() const { return number_; }
    // "PATH: what is wrong" once the file cannot be read on (not a regular file, too large,
    // a line too long, a read error); "" while it can.
    const std::string &Problem() const { return problem_; }

  private:
    bool Fill();
    void Fail(const std::string &what);

    std::string path_;
    long long maxBytes_, maxLineBytes_;
    Ends ends_;
    int fd_ = -1;
    bool atEnd_ = false;
    std::string buffer_;
    std::size_t start_ = 0; // where the next line begins in buffer_
    std::size_t scan_ = 0;  // how far buffer_ is known to hold no line end after start_
    long long read_ = 0;    // bytes read from the file
    long long number_ = 0;
    std::string problem_;
};

} // namespace navorel
