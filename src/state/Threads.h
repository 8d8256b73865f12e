#pragma once
// Work of the run on several threads. The arithmetic of every thread runs with the
// floating-point exceptions masked and keeps its exception flags per thread, so work that
// is shared among threads hands its flags back to the thread that shares it out, as if it
// had run there; an exception thrown on one of the threads (an out-of-memory failure, say)
// is handed back and thrown again on that thread.

#include <cfenv>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace navorel {

// Threads for the run's work: the last SetPassageThreads above 0, else the environment
// variable NAVOREL_THREADS when it holds a positive number, else the number of processors.
void SetPassageThreads(int threads);
int PassageThreads();
// Why NAVOREL_THREADS cannot give the threads, when no setting above 0 was made: empty when
// it is unset or a whole number from 1 to 1024, else a message that names it and its value.
std::string ThreadsVariableProblem();

// Runs work(0) on the calling thread and work(1) .. work(threads - 1) on threads of their
// own, and returns once all of them are done.
template <typename Work> void RunOnThreads(int threads, const Work &work) {
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i)
        others.emplace_back([&work, i] { work(i); });
    work(0);
    for (std::thread &t : others)
        t.join();
}

// RunOnThreads with the threads' exception flags and first exception handed back. When all
// are done the calling thread holds the flags it held before together with every flag
// that any work raised; the first exception caught (after stop() has been called once, for
// the other threads to give up their remaining work) is then thrown again.
template <typename Work, typename Stop>
void RunOnThreadsHandingBack(int threads, const Work &work, const Stop &stop) {
    const int before = std::fetestexcept(FE_ALL_EXCEPT);
    // The calling thread works as work(0) even when threads is below 1.
    std::vector<int> flags(static_cast<std::size_t>(threads > 1 ? threads : 1), 0);
    std::mutex failureMutex;
    std::exception_ptr failure;
    RunOnThreads(threads, [&](int i) {
        std::feclearexcept(FE_ALL_EXCEPT);
        try {
            work(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) {
                failure = std::current_exception();
                stop();
            }
        }
        flags[static_cast<std::size_t>(i)] = std::fetestexcept(FE_ALL_EXCEPT);
    });
    if (failure)
        std::rethrow_exception(failure);
    int raised = before;
    for (const int f : flags)
        raised |= f;
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(raised);
}

template <typename Work> void RunOnThreadsHandingBack(int threads, const Work &work) {
    RunOnThreadsHandingBack(threads, work, [] {});
}

} // namespace navorel
