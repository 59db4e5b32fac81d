#!/usr/bin/env bash
# Succeeds when the display's OpenGL driver is Mesa's software renderer and
# offers no 4.6 core context by itself.
set -u
info=$(glxinfo -B 2>/dev/null) || exit 1
echo "$info" | grep -qiE 'renderer string:.*(llvmpipe|softpipe|swrast)' || exit 1
core=$(echo "$info" | sed -n 's/.*Max core profile version: *\([0-9.]*\).*/\1/p' | head -n1)
[ -z "$core" ] && exit 0
major=${core%%.*}; minor=${core#*.}; minor=${minor%%.*}
[ "$major" -gt 4 ] || { [ "$major" -eq 4 ] && [ "$minor" -ge 6 ]; } && exit 1
exit 0
