#!/bin/sh
# A new user's first two starts of the installed program, run inside a clean Debian root as
# an ordinary user (no desktop session, no keyring, the machine's settings not writable):
# the user makes a database, starts Tessaly on a virtual display, chooses the database in the
# login window with the keyboard, quits through File > Exit, starts again and must see the
# main window without the login window. Every wait is bounded. Exits 0 when all held.
set -eu
log() { echo "first-start: $*" >&2; }
fail() { log "FAILED: $*"; exit 1; }

database=$HOME/clients.mdb
tessaly-db create "$database"

# The windows' pictures are SVG, drawn by Qt's icon engine, a plugin that only the package's
# dependencies bring: without it every tool bar would be blank.
ls /usr/lib/*/qt6/plugins/iconengines/libqsvgicon.so >/dev/null 2>&1 ||
  fail "no SVG icon engine: the windows would show no pictures"

# A display of its own, numbered by the server (the root shares the machine's network, and
# so its abstract X sockets).
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$HOME/display" >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
i=0
until [ -s "$HOME/display" ]; do
  i=$((i + 1)); [ $i -lt 300 ] || fail "the virtual display did not start"; sleep 0.1
done
export DISPLAY=":$(head -n 1 "$HOME/display")"

# Waits (at most 30 s) for a visible window of the program titled exactly TITLE; prints its
# id. The titles tell the windows apart: "Tessaly v 1.0" is the main window's.
window() {
  i=0
  while [ $i -lt 150 ]; do
    for id in $(xdotool search --onlyvisible --pid "$app" --name . 2>/dev/null); do
      if [ "$(xdotool getwindowname "$id")" = "$1" ]; then echo "$id"; return 0; fi
    done
    i=$((i + 1)); sleep 0.2
  done
  return 1
}

# Whether a window titled exactly TITLE is visible now.
window_now() {
  for id in $(xdotool search --onlyvisible --pid "$app" --name . 2>/dev/null); do
    [ "$(xdotool getwindowname "$id")" != "$1" ] || return 0
  done
  return 1
}

# A window just shown is given a moment to finish painting first.
keys() {
  target=$1; shift
  sleep 1
  xdotool windowfocus --sync "$target"
  for key in "$@"; do xdotool key --clearmodifiers "$key"; sleep 0.5; done
}

log "first start: the login window asks for the database"
tessaly >/dev/null 2>&1 &
app=$!
login=$(window 'Kestova © Database Login') || fail "no login window at the first start"
xdotool windowfocus --sync "$login"
xdotool type --delay 20 "$database"
# From the path: Tab to "...", Tab to Activate, Space presses it.
keys "$login" Tab Tab space
# Where the choice was kept is said once; Enter closes that box.
box=$(window 'Information') || fail "nothing was said after Activate"
keys "$box" Return
main=$(window 'Tessaly v 1.0') || fail "no main window after Activate"
grep -q "^DBPath=" "$HOME/.config/ORVESSA.ini" || fail "the choice was not kept for the user"
keys "$main" alt+f x
i=0
while kill -0 "$app" 2>/dev/null; do
  i=$((i + 1)); [ $i -lt 100 ] || fail "File > Exit did not end the program"; sleep 0.1
done
wait "$app" || true

log "second start: the main window, and no login window"
tessaly >/dev/null 2>&1 &
app=$!
window 'Tessaly v 1.0' >/dev/null || fail "no main window at the second start"
if window_now 'Kestova © Database Login'; then
  fail "the login window came again"
fi
socket=/tmp/tessaly-instance-$(id -u)-$app
[ -S "$socket" ] || fail "no single-instance socket at $socket"
kill -TERM "$app"
wait "$app" 2>/dev/null || true
[ ! -e "$socket" ] || fail "SIGTERM left the single-instance socket behind"
log "passed"
