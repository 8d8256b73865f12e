#pragma once
// Shared by the fuzz targets: a scratch folder of the process, input split into files,
// and failed expectations reported as crashes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace navorel::fuzz {

// Byte 30 (the ASCII record separator) separates the files of one input. It counts as a
// blank to the readers, so a file of the study never needs it.
inline constexpr char PartSeparator = '\x1e';

std::vector<std::string_view> SplitParts(const std::uint8_t *data, std::size_t size);

// The process's scratch folder (on a memory file system when there is one), made on first
// use and removed when the process ends. EnterScratchFolder makes it the current directory.
const std::string &ScratchFolder();
void EnterScratchFolder();

// Writes a file under the scratch folder, creating its folders.
void WriteScratchFile(const std::string &name, std::string_view content);
void RemoveScratchFile(const std::string &name);

// Runs a computation step as the run does, between a clearing and a check of the
// floating-point fault flags; false when the step raised a fault, which would end the run.
void ClearFaults();
bool Faulted();
template <typename Step> bool Checked(Step step) {
    ClearFaults();
    step();
    return !Faulted();
}

// A broken expectation: prints it and aborts, which libFuzzer reports with the input.
[[noreturn]] void Fail(const std::string &what);
inline void Expect(bool condition, const char *what) {
    if (!condition)
        Fail(what);
}

} // namespace navorel::fuzz
