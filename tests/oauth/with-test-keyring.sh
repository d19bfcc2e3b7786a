#!/bin/bash
# Runs a command on a private D-Bus session with a GNOME keyring of its own, unlocked with a
# test password, in a temporary home that is removed afterwards. Without dbus-run-session or
# gnome-keyring-daemon the command runs as it is, and its keyring tests skip.
set -u
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  exec "$@"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
# The keyring daemon leaves with the bus when the session ends.
dbus-run-session -- bash -c \
  'printf %s test-keyring-password | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null; "$@"' \
  keyring "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
