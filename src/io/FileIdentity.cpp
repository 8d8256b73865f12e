/*
 * Tells whether writing a set of output paths would replace a file being read or let two outputs
 * fall on one path. Inputs are registered first, as device and inode pairs; OutputsOverInputs then
 * looks each output up among them and, when none matches, compares the outputs with each other as
 * resolved path text, since files not yet created have no inode to compare.
 */
#include "io/FileIdentity.h"

#include "io/ResultFiles.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {

namespace {

// The path made absolute from here, the current folder found once by the caller.
std::string Absolute(const std::string &path, std::string &here) {
    if (!path.empty() && path.front() == '/')
        return path;
    if (here.empty()) {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder) == nullptr)
            return path;
        here = folder;
    }
    return here + "/" + path;
}

} // namespace

void InputFiles::Add(const std::string &role, const std::string &path) {
    struct stat info {};
    // A link gives two entries, its own inode and that of its target. A plain file gives the same
    // entry twice, which does no harm because the search stops at the first match.
    if (::lstat(path.c_str(), &info) == 0)
        inputs_.push_back({info.st_dev, info.st_ino, role, path});
    if (::stat(path.c_str(), &info) == 0)
        inputs_.push_back({info.st_dev, info.st_ino, role, path});
}

const InputFiles::Input *InputFiles::Under(const std::string &output) const {
    struct stat info {};
    // An output that does not exist yet fails here and so can replace no input.
    if (::lstat(output.c_str(), &info) != 0)
        return nullptr;
    for (const Input &input : inputs_)
        if (input.Device == info.st_dev && input.Inode == info.st_ino)
            return &input;
    return nullptr;
}

std::vector<std::string> OutputPlaces(const std::vector<std::string> &outputs) {
    std::vector<std::string> places;
    places.reserve(outputs.size());
    std::string lastFolder, lastResolved, here;
    bool lastKnown = false;
    for (const std::string &output : outputs) {
        const std::string folder = FolderPart(output);
        // The test for an empty list makes the first output resolve its folder even when that
        // folder is "", which would otherwise equal the initial lastFolder.
        if (places.empty() || folder != lastFolder) {
            char resolved[PATH_MAX];
            lastKnown = ::realpath(folder.empty() ? "." : folder.c_str(), resolved) != nullptr;
            lastFolder = folder;
            lastResolved = lastKnown ? std::string(resolved) : std::string();
        }
        places.push_back(lastKnown ? lastResolved + "/" + NamePart(output)
                                   : Absolute(output, here));
    }
    return places;
}

bool TwoOutputsAtOnePlace(const std::vector<std::string> &outputs, std::size_t &earlier,
                          std::size_t &later) {
    const std::vector<std::string> places = OutputPlaces(outputs);
    std::vector<std::size_t> order(outputs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indexes instead of the places brings equal places side by side and keeps their
    // positions: places b, a, b give the order 1, 0, 2, so the pair reported is 0 and 2.
    std::stable_sort(order.begin(), order.end(),
                     [&places](std::size_t a, std::size_t b) { return places[a] < places[b]; });
    for (std::size_t k = 1; k < order.size(); ++k)
        if (places[order[k]] == places[order[k - 1]]) {
            earlier = std::min(order[k], order[k - 1]);
            later = std::max(order[k], order[k - 1]);
            return true;
        }
    return false;
}

std::string OutputsOverInputs(const std::vector<std::string> &outputs, const InputFiles &inputs) {
    for (const std::string &output : outputs)
        if (const InputFiles::Input *input = inputs.Under(output))
            return output + ": would be written over " + input->Role + " " + input->Path +
                   ", which is read; name another output file";
    std::size_t earlier = 0, later = 0;
    if (TwoOutputsAtOnePlace(outputs, earlier, later))
        return outputs[later] + ": would be written over " + outputs[earlier] +
               ", also written; name another output file";
    return std::string();
}

} // namespace navorel
