#pragma once
// A study folder in a fresh temporary directory, written by a test, and made the current
// directory while a run is driven in it.

#include <map>
#include <string>

namespace navorel::testing {

class StudyFolder {
  public:
    StudyFolder();
    ~StudyFolder();
    StudyFolder(const StudyFolder &) = delete;
    StudyFolder &operator=(const StudyFolder &) = delete;

    const std::string &Path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

    // Writes a file, creating its folders.
    void Write(const std::string &name, const std::string &content);

    // Makes this folder the current directory until Leave() or destruction.
    void Enter();
    void Leave();

    // Contents of a file ("" when missing) and of every file under Results but the run
    // manifest run.json.
    std::string Read(const std::string &name) const;
    bool Exists(const std::string &name) const;
    std::map<std::string, std::string> Results() const;

  private:
    std::string path_;
    std::string previous_;
};

// The name of a table row's test: its description with every character but letters and
// digits replaced by '_'.
std::string CaseName(const char *description);

} // namespace navorel::testing
