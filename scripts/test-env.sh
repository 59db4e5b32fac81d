#!/usr/bin/env bash
# Runs one test command in the environment a headless machine needs:
#   scripts/test-env.sh [--display] -- <command> [args...]
# - a private OpenAL Soft configuration that plays into a WAV file in real
#   time (paced, unlike ALSA's null device), unless ALSOFT_CONF is already set;
# - with --display: a private Xvfb server and Mesa's OpenGL 4.6 override.
# The temporary directory is exported as BRIMBLEFROST_TEST_DIR.
set -u
want_display=0
while [ $# -gt 0 ]; do
  case "$1" in
    --display) want_display=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/brimblefrost-test.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export BRIMBLEFROST_TEST_DIR="$tmp"

if [ -z "${ALSOFT_CONF:-}" ]; then
  printf '[general]\ndrivers=wave\nsample-type=int16\nchannels=stereo\n[wave]\nfile=%s/sound.wav\n' "$tmp" > "$tmp/alsoft.conf"
  export ALSOFT_CONF="$tmp/alsoft.conf"
fi

if [ "$want_display" = 1 ]; then
  exec 9>"$tmp/displayfd"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$tmp/displayfd" ] && break
    sleep 0.05
  done
  exec 9>&-
  display_number=$(head -n1 "$tmp/displayfd" | tr -d '[:space:]')
  if [ -z "$display_number" ]; then
    echo "test-env: Xvfb did not start" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$display_number"
  export MESA_GL_VERSION_OVERRIDE=4.6
fi

"$@"
status=$?
exit $status
