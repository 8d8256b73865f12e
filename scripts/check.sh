#!/usr/bin/env bash
# Builds everything with the development preset (table bounds checked, warnings as
# errors) and runs every test; then every test again under the sanitizers, and each fuzz
# target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

if command -v clang-format >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || true)
    if [ -n "$files" ] && ! clang-format --dry-run --Werror $files; then
        echo "Source files are not formatted: run clang-format -i on them." >&2
        exit 1
    fi
fi

cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The number of tests a ctest run reported ("... out of N").
ran() { grep -o 'out of [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$'; }

QT_QPA_PLATFORM=offscreen ctest --preset dev | tee "$log"
tests=$(ran)

bash scripts/sanitize.sh | tee "$log"
sanitized=$(ran)

bash scripts/fuzz.sh 12 | tee "$log"
fuzzed=$(grep -o 'fuzz: [0-9]* passed' "$log" | grep -o '[0-9]*')

echo "check: $tests tests, $sanitized under the sanitizers, $fuzzed fuzz targets"
echo "check: $((tests + sanitized + fuzzed)) passed, 0 failed"
