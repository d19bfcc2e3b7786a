#!/bin/bash
# Runs a command on a virtual X display of its own (Xvfb), with the widgets on it rather than
# offscreen, inside the private keyring of with-test-keyring.sh. Without xvfb-run the command
# runs offscreen, and the tests that need the display skip.
set -u
here=$(dirname "$0")
if ! command -v xvfb-run >/dev/null; then
  exec "$here/with-test-keyring.sh" "$@"
fi
# The X keyboard library copies bounded, unterminated names with strndup, which the sanitizer
# build's strict string checks take for an overflow before any window shows.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb "$here/with-test-keyring.sh" "$@"
