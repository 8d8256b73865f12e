#pragma once
// Fixed-capacity tables indexed from 1, as every table of the run state is. Entry 0 does
// not exist: Table<T, N> holds exactly N entries, reached as t[1] .. t[N].
//
// The storage has no initialiser on purpose: the tables live in static storage, which the
// program loader fills with zero pages that cost memory only once they are written.
// Test builds (NAVOREL_BOUNDS_CHECKS) check every index and stop the program with a
// message naming the index and the capacity; release builds index directly.

#include <cstddef>

namespace navorel {

#ifdef NAVOREL_BOUNDS_CHECKS
inline constexpr bool BoundsChecks = true;
#else
inline constexpr bool BoundsChecks = false;
#endif

[[noreturn]] void TableIndexFault(long long index, std::size_t capacity);

template <typename T, std::size_t N> struct Table {
    static constexpr std::size_t Capacity = N;

    T items[N];

    T &operator[](std::size_t i) {
        if constexpr (BoundsChecks) {
            if (i < 1 || i > N)
                TableIndexFault(static_cast<long long>(i), N);
        }
        return items[i - 1];
    }
    const T &operator[](std::size_t i) const {
        if constexpr (BoundsChecks) {
            if (i < 1 || i > N)
                TableIndexFault(static_cast<long long>(i), N);
        }
        return items[i - 1];
    }

    // Entries 1 .. count as a contiguous range, for loops that walk a table in order.
    T *begin() { return items; }
    const T *begin() const { return items; }
};

} // namespace navorel
