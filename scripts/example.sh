#!/usr/bin/env bash
# Builds Navorel (release) and runs the batch runner on the bundled example study: eight
# passages of a 200 m container ship through a fairway with two bends, collision
# probability on. The results land in examples/fairway/Results/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

cmake --preset release
cmake --build --preset release -j "$(nproc)"

batch="$PWD/build/release/src/batch/navorel-batch"
cd examples/fairway
"$batch" --ship ship_200x30.txt --coordinates utm --collision yes \
    --plot Results/plot.png Trials/Run0*.txt
echo
echo "Results: examples/fairway/Results/ (pasy.txt holds the area boundaries; the picture"
echo "of the plotter is plot.png). The windows: build/release/src/app/navorel"
