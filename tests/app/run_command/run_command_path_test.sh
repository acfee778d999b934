#!/usr/bin/env bash
# The README's run command as a newcomer meets it on a fresh machine: as
# root, `xvfb-run -a scripts/run.sh`, in a session with no D-Bus session and
# no Secret Service, nothing prepared. The app it starts is the real program
# with a robot person in front of it, who signs in with the demo account and
# connects (run_command_person). Afterwards nothing the command started runs.
# Arguments: the repository, the person program, a folder of the test's own.
set -euo pipefail
repository=$1 person=$2 home=$3

if [ "$(id -u)" -ne 0 ]; then
  echo "the newcomer ran the command as root; this test does too"
  exit 77
fi
rm -rf "$home" && mkdir -p "$home"/{data,config,state,cache,tmp}

# What the command may start: the service, the demo servers' cores, the app
# and its core, a session bus and keyring of the app's own.
# Ended processes not yet reaped by their parent (zombies) do not count.
ours() {
  local pid
  # Programs of the build by their command (not this script, which names one as an argument).
  for pid in $(pgrep -f "^([^ ]*/)?build/dev/bin/|gnome-keyring-daemon|dbus-daemon --session|Xvfb"); do
    case "$(ps -o stat= -p "$pid" 2>/dev/null)" in Z* | "") ;; *) echo "$pid" ;; esac
  done | sort
}
before=$(ours)

# Only what a root shell on a fresh machine has, with the user's folders moved
# into this test's own (the desktop proxy settings in a key file there).
# As root the app's default is the full tunnel, which changes the firewall
# and the routes: the command runs in a network namespace of the test's own
# (loopback only, where the service and the demo servers listen), so this
# machine's network is never touched.
status=0
/usr/bin/unshare -n /bin/sh -c '/usr/sbin/ip link set lo up && exec "$@"' run-command \
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME="$HOME" \
  LANG=C.UTF-8 TERM=dumb WINEPREFIX="${WINEPREFIX:-$HOME/.local/share/orvantis-wine}" \
  CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" \
  XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
  XDG_CACHE_HOME="$home/cache" TMPDIR="$home/tmp" GSETTINGS_BACKEND=keyfile \
  ORVANTIS_APP="$person" \
  xvfb-run -a "$repository/scripts/run.sh" >"$home/run.log" 2>&1 || status=$?
cat "$home/run.log"

# Processes that are ending right now get a moment.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  left=$(comm -13 <(echo "$before") <(ours))
  [ -n "$left" ] || break
  sleep 0.5
done
if [ -n "$left" ]; then
  echo "left running after the command ended:"
  ps -o pid=,args= -p "$(echo $left | tr " " ,)" || true
  status=1
fi
exit "$status"
