#!/bin/sh
# README's first step on a fresh machine, as an ordinary user without sudo, inside the clean
# Debian root: `scripts/run` from a checkout (unpacked from /usr/local/src/tessaly.tar) must
# stop before building and print the one apt-get command to run as root, naming what the
# build needs. Exits 0 when it did.
set -eu
log() { echo "fresh-checkout: $*" >&2; }
fail() { log "FAILED: $*"; exit 1; }

! command -v sudo >/dev/null 2>&1 || fail "sudo is installed in the clean root"
mkdir "$HOME/tessaly"
tar -xf /usr/local/src/tessaly.tar -C "$HOME/tessaly"
cd "$HOME/tessaly"
status=0
scripts/run >"$HOME/run.log" 2>&1 || status=$?
cat "$HOME/run.log" >&2
[ "$status" -ne 0 ] || fail "scripts/run went on without the packages it needs"
command=$(sed -n 's/^  \(apt-get update && apt-get install .*\)$/\1/p' "$HOME/run.log")
[ "$(printf '%s\n' "$command" | grep -c .)" -eq 1 ] || fail "not exactly one apt-get command"
for package in g++ cmake qt6-base-dev libgmime-3.0-dev; do
  printf '%s\n' "$command" | grep -q " $package\( \|$\)" || fail "the command lacks $package"
done
[ ! -e build ] || fail "scripts/run started a build"
log "passed"
