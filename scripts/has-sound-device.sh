#!/usr/bin/env bash
# Succeeds when the machine has something to play sound on: a PulseAudio (or
# PipeWire) server, or an ALSA sound card.
set -u
if command -v pactl >/dev/null 2>&1 && pactl info >/dev/null 2>&1; then exit 0; fi
if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/pulse/native" ]; then exit 0; fi
if [ -r /proc/asound/cards ] && grep -qE '^ *[0-9]+ ' /proc/asound/cards; then exit 0; fi
exit 1
