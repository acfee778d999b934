#!/bin/sh
# Runs a command inside a D-Bus session of its own with a GNOME Keyring
# (secrets only) that lives as long as the command: its files in a temporary
# folder, unlocked with a random password, both gone afterwards. For sessions
# without a Secret Service, so the program can keep its sign-in protected.
# Ctrl+C or a polite kill reaches the command, which ends in order.
set -eu

folder=$(mktemp -d)
bus_pid=""
cleanup() {
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  rm -rf "$folder"
}
trap cleanup EXIT
mkdir -m 700 "$folder/data" "$folder/runtime"

bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
DBUS_SESSION_BUS_ADDRESS=$(printf '%s\n' "$bus" | sed -n 1p)
bus_pid=$(printf '%s\n' "$bus" | sed -n 2p)
export DBUS_SESSION_BUS_ADDRESS

# The keyring's files stay in the folder; it ends when the session bus does.
head -c 24 /dev/urandom | base64 |
  XDG_DATA_HOME="$folder/data" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$folder/runtime}" \
    gnome-keyring-daemon --unlock --components=secrets >/dev/null

"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null || true' INT TERM HUP
status=0
while :; do
  if wait "$child"; then status=0; else status=$?; fi
  kill -0 "$child" 2>/dev/null || break
done
exit "$status"
