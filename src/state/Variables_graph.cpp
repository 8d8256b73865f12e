/*
 * Defines the run state and works out where result files go. PublishedResultsDir gives the final
 * folder from ResultsFolder and BaseDir, and the other path functions build on it. ResultsStaged
 * switches ResultsDir and StagedResultPath to the staging folder, while PublishedResultPath maps
 * back whether it is set or not.
 */
#include "state/Variables_graph.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>

namespace navorel {

RunState State;

std::string ResultsFolder;

bool ResultsStaged = false;

std::string PublishedResultsDir() {
    if (ResultsFolder.empty())
        return State.BaseDir + "/Results/";
    std::string dir =
        ResultsFolder.front() == '/' ? ResultsFolder : State.BaseDir + "/" + ResultsFolder;
    // With BaseDir "/w", a ResultsFolder of "out//" becomes "/w/out/", so the prefix comparisons
    // below meet a single closing slash.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir + "/";
}

std::string ResultsDir() {
    if (!ResultsStaged)
        return PublishedResultsDir();
    return PublishedResultsDir() + ResultsStagingName + "/";
}

std::string PublishedResultPath(const std::string &path) {
    const std::string published = PublishedResultsDir();
    const std::string staging = published + ResultsStagingName + "/";
    // Only a name directly inside the staging folder is mapped; the folder itself and anything in
    // a subfolder of it come back unchanged.
    if (path.size() > staging.size() && path.compare(0, staging.size(), staging) == 0 &&
        path.find('/', staging.size()) == std::string::npos)
        return published + path.substr(staging.size());
    return path;
}

std::string ReservedResultsFolderPart(const std::string &folder) {
    // Whole parts are compared: "a/earlier/b" yields "earlier", while "a/earlier2" yields nothing.
    // After the last part, start passes the size and ends the loop.
    for (std::size_t start = 0; start <= folder.size();) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        const std::string part = folder.substr(start, end - start);
        if (part == ResultsStagingName || part == EarlierResultsFolder)
            return part;
        start = end + 1;
    }
    return std::string();
}

std::string StagedResultPath(const std::string &path) {
    const std::string published = PublishedResultsDir();
    const auto slash = path.rfind('/');
    if (!ResultsStaged || slash == std::string::npos ||
        path.compare(0, slash + 1, published) != 0 || slash + 1 != published.size())
        return path;
    return ResultsDir() + path.substr(slash + 1);
}

void AdviseFilledRange(const void *begin, const void *end) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
    // Begin is rounded up and end down to 2 MiB: a range from 3 to 9 MiB is advised from 4 to 8
    // MiB. The masks work because HugePage is a power of two.
    const std::uintptr_t first =
        (reinterpret_cast<std::uintptr_t>(begin) + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) & ~(HugePage - 1);
    // Without huge pages on offer the advice is refused, and the pages stay as they are.
    if (first < last)
        (void)::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)end;
#endif
}

// Declared noreturn, so it must end in abort and never come back to the indexing operator.
void TableIndexFault(long long index, std::size_t capacity) {
    std::fprintf(stderr, "table index %lld outside 1..%zu\n", index, capacity);
    std::abort();
}

} // namespace navorel
