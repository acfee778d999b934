#!/bin/sh
# Runs a command inside a private D-Bus session with a GNOME Keyring of its own
# (unlocked, secrets only), with the XDG folders of a temporary folder removed
# afterwards, so tests never see or touch the user's keyring or files.
set -eu

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -m 700 "$folder/runtime"
export XDG_DATA_HOME="$folder/data" XDG_RUNTIME_DIR="$folder/runtime"
# Tells the tests that they run here and not against the user's keyring.
export ORVANTIS_PRIVATE_SECRET_SERVICE=1

"$(dirname "$0")/../../../scripts/with-keyring.sh" "$@"
