#!/bin/bash
# Runs a test program on an X display of its own (Xvfb), its windows real X windows rather
# than offscreen ones (what the desktop is told about a window, clicks and keys from the X
# server). Without Xvfb the program runs offscreen, and the tests that need the display
# skip.
#
# The server picks its own free display number (-displayfd), so that many of these run at
# once without two taking the same number, and never resets (-noreset): a reset, which
# follows each last client leaving, turns away the client that connects meanwhile.
set -u
if ! command -v Xvfb >/dev/null; then
  exec "$@"
fi
# The X keyboard library copies bounded, unterminated names with strndup, which the sanitizer
# build's strict string checks take for an overflow before any window shows.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}
fi

number_file=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" \
  </dev/null >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$number_file"' EXIT
trap 'exit 143' TERM INT HUP
# The number comes once the server listens: at most 20 s.
for _ in $(seq 200); do
  grep -q . "$number_file" && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
number=$(head -n 1 "$number_file")
if [ -z "$number" ]; then
  echo "on-virtual-display: Xvfb named no display within 20 s" >&2
  exit 1
fi
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@"
