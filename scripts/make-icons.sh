#!/usr/bin/env bash
# Rebuilds the icon renderer and rewrites the desktop icons in
# assets/desktop/icons/<N>x<N>.png, rendered by the game's renderer on a
# private virtual display.  The tool writes uncompressed PNGs; the committed
# icons are the same pixels recompressed losslessly.  Commit them with the
# change that produced them.
#   scripts/make-icons.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target make_icons
mkdir -p assets/desktop/icons
scripts/test-env.sh --display -- "$build/tools/make_icons" "$PWD/assets/desktop/icons"
