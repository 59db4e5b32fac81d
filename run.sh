#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it.
# On a desktop with an OpenGL 4.6 driver and a sound device this just starts
# the game.  On a headless machine it supplies, for the game's process only:
#   - a virtual display (Xvfb) when there is no display,
#   - Mesa's OpenGL 4.6 override when the driver is Mesa's software renderer
#     without 4.6 (it implements what the game needs),
#   - a sound output that records to build/session-sound.wav in real time
#     (OpenAL Soft's wave writer) when there is no sound device.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target brimblefrost

game_env=()
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  fd_file=$(mktemp)
  exec 9>"$fd_file"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$fd_file" ] && break; sleep 0.05; done
  exec 9>&-
  display=":$(head -n1 "$fd_file" | tr -d '[:space:]')"
  rm -f "$fd_file"
  echo "No display found: started a virtual display (Xvfb) on $display for the game."
  export DISPLAY="$display"
fi

if scripts/needs-gl-override.sh; then
  game_env+=(MESA_GL_VERSION_OVERRIDE=4.6)
fi

if ! scripts/has-sound-device.sh; then
  conf="build/alsoft-wave.conf"
  printf '[general]\ndrivers=wave\nsample-type=int16\nchannels=stereo\n[wave]\nfile=%s\n' \
    "$PWD/build/session-sound.wav" > "$conf"
  game_env+=(ALSOFT_CONF="$PWD/$conf")
  echo "No sound device found: the game's sound is recorded to build/session-sound.wav."
fi

env "${game_env[@]}" build/brimblefrost
