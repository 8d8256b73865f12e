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
QT_QPA_PLATFORM=offscreen ctest --preset dev

bash scripts/sanitize.sh
bash scripts/fuzz.sh 12
