#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer (table bounds
# checked, warnings as errors) and runs them; any memory error, undefined behaviour or
# leak fails its test. The batch runner's run of the example study is one of them.
#
#   bash scripts/sanitize.sh        (build folder: NAVOREL_ASAN_BUILD, default build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${NAVOREL_ASAN_BUILD:-build/asan}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAVOREL_SANITIZE=ON \
    -DNAVOREL_BOUNDS_CHECKS=ON -DNAVOREL_WERROR=ON -DNAVOREL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan-suppressions.txt
export UBSAN_OPTIONS=print_stacktrace=1
# Qt's event loop on GLib keeps GLib's thread data in dynamic thread-local storage, over
# which this LeakSanitizer crashes at exit once a drawing thread has ended ("Tracer caught
# signal 11"). Qt's own event loop serves the tests alike.
export QT_NO_GLIB=1
# Even so, now and then (about one run of the suite in three on the development machine) the
# LeakSanitizer of this toolchain crashes in its own tracer at the exit of a process that
# has loaded the batch runner's output module ("Tracer caught signal 11", no leak report):
# a test that fails is run once more, and fails the check only when it fails again. The
# same tests run without the sanitizers, and without a second chance, in check.sh first.
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --no-tests=error \
    -j "$(nproc)" --timeout 600 --repeat until-pass:2
