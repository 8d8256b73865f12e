/*
 * Makes a uniquely named folder under the system's temporary directory, fills and reads it by
 * names relative to it, and deletes it with its contents on destruction. Enter and Leave change
 * the working directory of the whole process, so code on other threads sees the change too. The
 * directory to return to is kept in previous_, and an empty previous_ means the folder has not
 * been entered.
 */
#include "StudyFolder.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace navorel::testing {

namespace fs = std::filesystem;

StudyFolder::StudyFolder() {
    std::string pattern = (fs::temp_directory_path() / "navorel-study-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    path_ = pattern;
}

StudyFolder::~StudyFolder() {
    // Goes back first, so the process is not left in a deleted directory.
    Leave();
    std::error_code ignored;
    // A test may have made the folder read-only, which would stop the removal of its entries.
    // Errors are ignored because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void StudyFolder::Write(const std::string &name, const std::string &content) {
    const fs::path file = fs::path(path_) / name;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
}

void StudyFolder::Enter() {
    // A second Enter without Leave keeps the first directory.
    if (previous_.empty()) {
        char dir[PATH_MAX];
        previous_ = ::getcwd(dir, sizeof dir) ? dir : "/";
    }
    if (::chdir(path_.c_str()) != 0)
        std::abort();
}

void StudyFolder::Leave() {
    if (!previous_.empty()) {
        (void)!::chdir(previous_.c_str());
        previous_.clear();
    }
}

std::string StudyFolder::Read(const std::string &name) const {
    std::ifstream in(fs::path(path_) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool StudyFolder::Exists(const std::string &name) const {
    return fs::exists(fs::path(path_) / name);
}

std::map<std::string, std::string> StudyFolder::Results() const {
    std::map<std::string, std::string> files;
    const fs::path results = fs::path(path_) / "Results";
    std::error_code ec;
    if (!fs::is_directory(results, ec))
        return files;
    // The run manifest holds the time of the run and the study's folder: its tests look
    // at it on its own.
    for (const auto &entry : fs::directory_iterator(results))
        if (entry.is_regular_file() && entry.path().filename() != "run.json")
            files[entry.path().filename().string()] =
                Read("Results/" + entry.path().filename().string());
    return files;
}

std::string CaseName(const char *description) {
    std::string name;
    // The cast matters: isalnum is undefined for negative char values.
    for (const char *p = description; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
    return name;
}

} // namespace navorel::testing
