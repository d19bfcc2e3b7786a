#!/bin/bash
# Runs a test program on an X display of its own (Xvfb), its windows real X windows rather
# than offscreen ones (what the desktop is told about a window, clicks and keys from the X
# server). Without xvfb-run the program runs offscreen, and the tests that need the display
# skip.
set -u
if ! command -v xvfb-run >/dev/null; then
  exec "$@"
fi
# The X keyboard library copies bounded, unterminated names with strndup, which the sanitizer
# build's strict string checks take for an overflow before any window shows.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb "$@"
