#!/usr/bin/env bash
# Times whole frames of this checkout's renderer beside an older revision's
# in one run, and prints current/old for every case of the whole-frame
# timing tool (bench/whole_frame_timing.cpp):
#
#   scripts/compare-frame-bench.sh [REVISION] [--reps N] [-- TOOL OPTIONS]
#
#   scripts/compare-frame-bench.sh main                     # a branch against the landed code
#   scripts/compare-frame-bench.sh main -- --scene ordinary --no-resize
#
# REVISION defaults to the last commit before HEAD that changed
# code/game/render or assets/shaders.  It must contain 21afe9f (the
# subsystem folders and Scene): the tool is built from the current source
# against both renderers, so older revisions are refused.
#
# - "current" is the working tree as it is (uncommitted changes included),
#   built in build/ (configured for Release if it is not yet).
# - "old" is REVISION exported with git archive into
#   build/frame-compare/<sha>/src, with the current tool's files copied in
#   (bench/whole_frame_timing.cpp, bench/BenchTiming.h,
#   bench/WholeFrameTiming.cmake, tests/support/OrdinaryScene.h,
#   ScatteredObjects.h and GoldenPicture.h), built in
#   build/frame-compare/<sha>/build.  Both are kept for the next run; remove
#   the folder to start afresh.
# - The tools run current, old, current, old ... (N rounds, default 2), each
#   through scripts/test-env.sh --display, so that both share the shared
#   machine's swings.  Their tables are kept in
#   build/frame-compare/<sha>/runs/.
# - For every case it prints the medians over the rounds, current/old for
#   CPU and wall time, and both pictures' PSNR (from the first round).
#
# One run of the tool takes two to four minutes here, so the default is some
# ten minutes plus the builds; TOOL OPTIONS cut it.
set -euo pipefail

FIRST_WITH_SCENE=21afe9f
TOOL=whole_frame_timing
TOOL_FILES=(bench/whole_frame_timing.cpp bench/BenchTiming.h bench/WholeFrameTiming.cmake
            tests/support/OrdinaryScene.h tests/support/ScatteredObjects.h tests/support/GoldenPicture.h
            tests/support/PngWriter.h)

root=$(git rev-parse --show-toplevel)
cd "$root"

revision=""
reps=2
tool_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps="$2"; shift 2 ;;
    --) shift; tool_args=("$@"); break ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) [ -z "$revision" ] || { echo "one revision only" >&2; exit 2; }; revision="$1"; shift ;;
  esac
done
case "$reps" in ''|*[!0-9]*|0) echo "--reps takes a whole number above 0" >&2; exit 2 ;; esac

if [ -z "$revision" ]; then
  revision=$(git log -1 --format=%H HEAD^ -- code/game/render assets/shaders)
  [ -n "$revision" ] || { echo "no earlier commit changed the renderer" >&2; exit 2; }
fi
sha=$(git rev-parse --verify --quiet "$revision^{commit}") || { echo "unknown revision: $revision" >&2; exit 2; }
if ! git merge-base --is-ancestor "$FIRST_WITH_SCENE" "$sha"; then
  echo "$revision is older than $FIRST_WITH_SCENE (no Scene, no subsystem folders): not comparable" >&2
  exit 2
fi
short=$(git rev-parse --short "$sha")
echo "old: $short $(git log -1 --format=%s "$sha" | cut -c1-70)"

work="$root/build/frame-compare/$short"
mkdir -p "$work/runs"

# Both builds.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build -j2 --target "$TOOL" >"$work/build-current.log" 2>&1 ||
  { echo "current build failed: see $work/build-current.log" >&2; exit 1; }

if [ ! -d "$work/src" ]; then
  mkdir -p "$work/src.partial"
  git archive "$sha" | tar -x -C "$work/src.partial"
  mv "$work/src.partial" "$work/src"
fi
for f in "${TOOL_FILES[@]}"; do
  mkdir -p "$work/src/$(dirname "$f")"
  cp "$f" "$work/src/$f"
done
grep -q WholeFrameTiming.cmake "$work/src/bench/CMakeLists.txt" ||
  printf '\ninclude(${CMAKE_CURRENT_SOURCE_DIR}/WholeFrameTiming.cmake)\n' >>"$work/src/bench/CMakeLists.txt"
for f in tests/support/StartupScene.h tests/support/BusyScene.h; do
  cmp -s "$f" "$work/src/$f" || echo "note: $f differs in $short, so its scene may too"
done
if [ ! -f "$work/build/CMakeCache.txt" ]; then
  cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBRIMBLEFROST_TESTS=OFF >/dev/null
fi
cmake --build "$work/build" -j2 --target "$TOOL" >"$work/build-old.log" 2>&1 ||
  { echo "old build failed: see $work/build-old.log" >&2; exit 1; }

# The rounds.
rm -f "$work"/runs/*
for round in $(seq 1 "$reps"); do
  for side in current old; do
    if [ "$side" = current ]; then exe="$root/build/bench/$TOOL"; else exe="$work/build/bench/$TOOL"; fi
    echo "round $round/$reps: $side"
    scripts/test-env.sh --display -- "$exe" "${tool_args[@]}" >"$work/runs/$side.$round" ||
      { echo "$side tool failed in round $round" >&2; exit 1; }
  done
done

# Medians per case; cases in the current table's order.
awk '
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function ratio(a, b) { return b + 0 > 0 ? sprintf("%.3f", a / b) : "-" }
  FNR == 1 { np = split(FILENAME, parts, "/"); split(parts[np], name, "."); side = name[1]; round = name[2] }
  /^#/ || $1 == "case" || NF < 4 { next }
  {
    key = side SUBSEP $1
    cpu[key] = cpu[key] " " $2
    wall[key] = wall[key] " " $3
    if (round == 1) psnr[key] = $4
    if (side == "current" && !($1 in seen)) { seen[$1] = 1; order[++cases] = $1 }
  }
  END {
    printf "%-50s %9s %9s %7s %9s %9s %7s %8s %8s\n", "case", "old_cpu", "cur_cpu", "cpu_x", "old_wall",
           "cur_wall", "wall_x", "old_psnr", "cur_psnr"
    for (i = 1; i <= cases; ++i) {
      c = order[i]; o = "old" SUBSEP c; n = "current" SUBSEP c
      if (!(o in cpu)) { printf "%-50s (not in the old table)\n", c; continue }
      oc = median(cpu[o]); nc = median(cpu[n]); ow = median(wall[o]); nw = median(wall[n])
      printf "%-50s %9.1f %9.1f %7s %9.1f %9.1f %7s %8s %8s\n", c, oc, nc, ratio(nc, oc), ow, nw, ratio(nw, ow),
             psnr[o], psnr[n]
    }
  }' "$work"/runs/current.* "$work"/runs/old.*
echo "(medians of $reps rounds; x = current/old; tables in $work/runs/)"
