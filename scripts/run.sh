#!/usr/bin/env bash
# Installs what is missing, builds the dev preset and starts Orvantis against
# the local service and three demo VLESS servers on loopback. Everything
# started here is stopped when the app ends, on Ctrl+C or on SIGTERM.
# ORVANTIS_APP names another program to start in the app's place (the run
# command's own test starts the app driven by a robot person).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${ORVANTIS_DEPENDENCIES_READY:-}" ] || scripts/install-deps.sh

# Only the package install needs root: started with sudo, the rest runs as
# the person who asked (the desktop proxy and keyring are theirs).
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  if ! sudo -u "$SUDO_USER" test -w . || { [ -e build ] && ! sudo -u "$SUDO_USER" test -w build; }; then
    echo "$SUDO_USER cannot write to $PWD (or its build folder); run this as $SUDO_USER without sudo" >&2
    exit 1
  fi
  # A display started by root (xvfb-run under sudo) keeps its cookie where
  # only root can read it: the person gets a copy, removed at the end.
  copy=""
  if [ -n "${XAUTHORITY:-}" ] && ! sudo -u "$SUDO_USER" test -r "$XAUTHORITY"; then
    copy=$(mktemp)
    cp "$XAUTHORITY" "$copy"
    chown "$SUDO_USER" "$copy"
    XAUTHORITY=$copy
  fi
  exec sudo -H -u "$SUDO_USER" \
    --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,QT_QPA_PLATFORM,DBUS_SESSION_BUS_ADDRESS,XDG_RUNTIME_DIR,ORVANTIS_APP \
    env ORVANTIS_DEPENDENCIES_READY=1 ORVANTIS_XAUTHORITY_COPY="$copy" "$0" "$@"
fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset dev >/dev/null
cmake --build --preset dev -j 2 --target orvantis orvantis_devservice xray_compat

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Start it inside a virtual one:  xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

bin=build/dev/bin
service_dir=build/dev/dev-service
servers_dir=build/dev/demo-servers

# Started here, stopped in the reverse order: the app before what it uses.
started=()
stop_started() {
  trap '' INT TERM HUP  # a second Ctrl+C or group kill must not cut this short
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill -TERM "${started[i]}" 2>/dev/null || true
    wait "${started[i]}" 2>/dev/null || true
  done
  if [ -n "${ORVANTIS_XAUTHORITY_COPY:-}" ]; then rm -f "$ORVANTIS_XAUTHORITY_COPY"; fi
}
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Waits up to 20 s until the command succeeds while process $1 lives.
wait_until() {
  local pid="$1" tries=200
  shift
  until "$@"; do
    kill -0 "$pid" 2>/dev/null && ((--tries > 0)) || return 1
    sleep 0.1
  done
}

# The dev build trusts this service's CA and knows its keys and ports.
port="$(sed -n 's/^ORVANTIS_DEV_SERVICE_PORT:STRING=//p' build/dev/CMakeCache.txt)"
"$bin/orvantis_devservice" --state-dir "$service_dir" \
  --primary "127.0.0.1:$port" --cdn "127.0.0.2:$port" --subscription "127.0.0.1:$((port + 1))" \
  > "$service_dir/run.log" 2>&1 &
started+=("$!")
if ! wait_until "$!" grep -qs '"event":"ready"' "$service_dir/run.log"; then
  echo "The local service did not start; see $service_dir/run.log" >&2
  exit 1
fi
echo "local service: https://127.0.0.1:$port (log: $service_dir/run.log)"

tools/demo-servers/demo-servers.sh --core "$bin/xray" --state-dir "$servers_dir" &
started+=("$!")
if ! wait_until "$!" test -e "$servers_dir/ready"; then
  echo "The demo servers did not start; see $servers_dir/*.log" >&2
  exit 1
fi

echo "demo account: demo@orvantis.test / orvantis-demo-1"
echo "lapsed account (expired subscription, e-mail not verified): lapsed@orvantis.test / orvantis-lapsed-1"
echo "codes the local service accepts: password recovery 135790, e-mail verification 246810"
echo "Ctrl+C or closing the window stops everything started here."

# The app keeps its sign-in in the session's Secret Service. A session
# without one (a bare server, a virtual display) gets a keyring of its own
# for this run; the sign-in then lasts until the app ends.
app=("${ORVANTIS_APP:-$bin/orvantis}")
if ! timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
    org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1; then
  echo "No Secret Service in this session: the app gets a keyring of its own for this run."
  app=(scripts/with-keyring.sh "${app[@]}")
fi

"${app[@]}" "$@" &
started+=("$!")
status=0
wait "$!" || status=$?
exit "$status"
