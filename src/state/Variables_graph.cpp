#include "state/Variables_graph.h"

#include <cstdio>
#include <cstdlib>

namespace navorel {

RunState State;

std::string ResultsDir() { return State.BaseDir + "/Results/"; }

void TableIndexFault(long long index, std::size_t capacity) {
    std::fprintf(stderr, "table index %lld outside 1..%zu\n", index, capacity);
    std::abort();
}

} // namespace navorel
