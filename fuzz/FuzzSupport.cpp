/*
 * Gives the fuzz targets their files and their way to fail. The first call of ScratchFolder makes
 * one temporary folder, and entering it, writing and removing files all go through that call, so
 * no set-up is needed. Failed set-up ends in Fail, which aborts, while a floating-point fault
 * comes back as a bool.
 */
#include "FuzzSupport.h"

#include "state/FloatingPoint.h"
#include "state/RunError.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace navorel::fuzz {

namespace fs = std::filesystem;

// The parts are views into data and must not outlive it. Even empty input gives one part, so
// parts[0] exists; "a" followed by the separator gives "a" and an empty part.
std::vector<std::string_view> SplitParts(const std::uint8_t *data, std::size_t size) {
    std::vector<std::string_view> parts;
    const std::string_view all(reinterpret_cast<const char *>(data), size);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = all.find(PartSeparator, start);
        if (end == std::string_view::npos) {
            parts.push_back(all.substr(start));
            return parts;
        }
        parts.push_back(all.substr(start, end - start));
        start = end + 1;
    }
}

namespace {

void RemoveScratch() {
    std::error_code ignored;
    fs::remove_all(ScratchFolder(), ignored);
}

} // namespace

const std::string &ScratchFolder() {
    static const std::string folder = [] {
        std::error_code ec;
        const fs::path base =
            ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
        std::string pattern = (base / "navorel-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then holds the real path.
        if (::mkdtemp(pattern.data()) == nullptr)
            Fail("cannot make the scratch folder " + pattern);
        return pattern;
    }();
    // Registered once folder is built, so at exit the handler runs before the string is destroyed.
    static const bool removedAtExit = std::atexit(RemoveScratch) == 0;
    (void)removedAtExit;
    return folder;
}

void EnterScratchFolder() {
    if (::chdir(ScratchFolder().c_str()) != 0)
        Fail("cannot enter the scratch folder");
}

void WriteScratchFile(const std::string &name, std::string_view content) {
    const fs::path file = fs::path(ScratchFolder()) / name;
    std::error_code ec;
    // An error here surfaces below: without the folder the open fails and the stream check reports
    // it.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        Fail("cannot write " + file.string());
}

void RemoveScratchFile(const std::string &name) {
    std::error_code ignored;
    fs::remove(fs::path(ScratchFolder()) / name, ignored);
}

void ClearFaults() { ClearFloatingPointFaults(); }

bool Faulted() {
    try {
        CheckFloatingPointFaults();
    } catch (const RunError &) {
        return true;
    }
    return false;
}

void Fail(const std::string &what) {
    std::fprintf(stderr, "navorel fuzz: expectation failed: %s\n", what.c_str());
    std::abort();
}

} // namespace navorel::fuzz
