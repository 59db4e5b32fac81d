#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: the
# optimised build runs them all; a second build with AddressSanitizer and
# UndefinedBehaviorSanitizer runs every test that needs no display.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j2)

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIMBLEFROST_SANITIZE=ON \
      -DBRIMBLEFROST_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ctest -L unit --output-on-failure -j2)
