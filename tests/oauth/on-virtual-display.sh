#!/bin/bash
# Runs a command on a virtual X display of its own, inside the private keyring of
# with-test-keyring.sh.
here=$(dirname "$0")
exec "$here/../support/on-virtual-display.sh" "$here/with-test-keyring.sh" "$@"
