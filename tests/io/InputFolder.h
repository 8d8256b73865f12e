#pragma once
// A temporary folder of input files written by a test, removed again afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace navorel::testing {

class InputFolder {
  public:
    InputFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "navorel-input-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path_ = std::filesystem::canonical(pattern).string();
    }
    ~InputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    InputFolder(const InputFolder &) = delete;
    InputFolder &operator=(const InputFolder &) = delete;

    const std::string &Path() const { return path_; }
    std::string operator/(const std::string &relative) const { return path_ + "/" + relative; }

    // Writes a file (and the folders it lies in) and returns its full path.
    std::string Write(const std::string &relative, std::string_view content) const {
        const std::filesystem::path file = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return file.string();
    }

    std::string Read(const std::string &relative) const {
        std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::string path_;
};

// Makes a folder the working directory for the life of the object.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string &dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(old_, ignored);
    }
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

  private:
    std::filesystem::path old_;
};

} // namespace navorel::testing
