#!/usr/bin/env bash
# Builds Navorel (release) and runs the batch runner on the bundled example study.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

cmake --preset release
cmake --build --preset release -j "$(nproc)"
echo "Built: build/release/src/app/navorel (windows) and build/release/src/batch/navorel-batch"
