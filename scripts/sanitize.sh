#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer (table bounds
# checked, warnings as errors) and runs them; any memory error, undefined behaviour or
# leak fails its test. The batch runner's run of the example study is one of them.
#
#   bash scripts/sanitize.sh        (build folder: NAVOREL_ASAN_BUILD, default build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${NAVOREL_ASAN_BUILD:-build/asan}

# The sanitizer presets: the configuration, and the tests' environment (the sanitizers'
# options and the leak suppressions of scripts/lsan-suppressions.txt; QT_NO_GLIB=1, since
# Qt's event loop on GLib keeps GLib's thread data in dynamic thread-local storage, over
# which this LeakSanitizer crashes at exit once a drawing thread has ended, "Tracer caught
# signal 11"; Qt's own event loop serves the tests alike).
cmake --preset sanitize -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"

# Even so, now and then (about one run of the suite in three on the development machine) the
# LeakSanitizer of this toolchain crashes in its own tracer at the exit of a process that
# has loaded the batch runner's output module ("Tracer caught signal 11", no leak report):
# the preset runs a test that fails once more, and fails the check only when it fails
# again. The same tests run without the sanitizers, and without a second chance, in
# check.sh first.
ctest --preset sanitize --test-dir "$build" -j "$(nproc)"
