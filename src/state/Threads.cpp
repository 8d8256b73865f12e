/*
 * Chooses the number of passage threads: a positive setting wins, then NAVOREL_THREADS, then the
 * processor count. ThreadsVariableProblem words the complaint about the variable and returns an
 * empty string while a setting overrides it.
 */
#include "state/Threads.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace navorel {

namespace {
std::atomic<int> ThreadSetting{0};
} // namespace

void SetPassageThreads(int threads) { ThreadSetting.store(threads > 0 ? threads : 0); }

int PassageThreads() {
    if (const int set = ThreadSetting.load(); set > 0)
        return set;
    if (const char *text = std::getenv("NAVOREL_THREADS"); text != nullptr) {
        char *end = nullptr;
        const long n = std::strtol(text, &end, 10);
        // The number must reach the end of the text: "8x" falls through to the processor count,
        // while 5000 is cut to 1024.
        if (end != text && *end == '\0' && n > 0)
            return static_cast<int>(std::min<long>(n, 1024));
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : static_cast<int>(processors);
}

std::string ThreadsVariableProblem() {
    const char *text = std::getenv("NAVOREL_THREADS");
    if (ThreadSetting.load() > 0 || text == nullptr)
        return std::string();
    const std::string value = text;
    // With at most four digits std::stoi cannot overflow; other text becomes 0 and fails the range
    // test.
    const bool digits = !value.empty() && value.size() <= 4 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    const int n = digits ? std::stoi(value) : 0;
    if (n >= 1 && n <= 1024)
        return std::string();
    return "NAVOREL_THREADS takes a whole number from 1 to 1024, not '" + value +
           "'; set it so, or unset it to use every processor";
}

} // namespace navorel
