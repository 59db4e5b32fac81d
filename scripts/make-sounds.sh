#!/usr/bin/env bash
# Rebuilds the clip generator and rewrites the seven sound clips in
# assets/sounds.  The output is deterministic; commit it with the change to
# tools/make_sounds that produced it.
#   scripts/make-sounds.sh [build-dir] [clip-name...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target make_sounds
"$build/tools/make_sounds" assets/sounds "$@"
