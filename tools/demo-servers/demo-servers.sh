#!/usr/bin/env bash
# Three VLESS servers on loopback, on the real core, for the demo account of
# tools/devservice: each is `xray -config` (the adapter over Debian's v2ray)
# with one VLESS inbound and a freedom outbound. Runs until SIGINT/SIGTERM,
# then stops them all and deletes its temporary configuration.
#
#   demo-servers.sh --core build/dev/bin/xray --state-dir build/dev/demo-servers
#
# The state folder gets N.pid (the server's process; `kill $(cat N.pid)` stops
# that one server), N.log (its core's output), `ready` once all three listen,
# and `config/` while they run. A start clears what a killed run left there.
set -euo pipefail

usage() {
  echo "usage: $0 --core XRAY --state-dir DIR" >&2
  exit 2
}

core="" state=""
while (($#)); do
  case "$1" in
    --core) core="${2:-}"; shift 2 || usage ;;
    --state-dir) state="${2:-}"; shift 2 || usage ;;
    *) usage ;;
  esac
done
if [ -z "$core" ] || [ -z "$state" ]; then usage; fi
[ -x "$core" ] || { echo "demo servers: no core at $core" >&2; exit 1; }

# Number, share-link remark, port (below the ephemeral range, where an outgoing
# connection could hold it), VLESS user id: the same three servers as
# the demo subscription in tools/devservice/data/demo.json.
servers=(
  "1|Demo · Amsterdam|17501|d5fe4d7c-94cb-4af0-8cd6-b6fc73513d14"
  "2|Demo · Frankfurt|17502|8e8d4599-5653-44ae-a4f6-2b25f31c9f88"
  "3|Demo · Helsinki|17503|95e17f18-5b39-4bea-a197-5898606dcac9"
)

listening() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Checked before the state folder is touched: it may belong to a run still going.
for entry in "${servers[@]}"; do
  IFS='|' read -r _ _ port _ <<<"$entry"
  if listening "$port"; then
    echo "demo servers: 127.0.0.1:$port is already taken (an earlier run still going?)" >&2
    exit 1
  fi
done

mkdir -p "$state"
state="$(cd "$state" && pwd)"
configs="$state/config"
rm -rf "$state/ready" "$state"/?.pid "$configs"
mkdir -m 700 "$configs"
declare -A name_of=()  # pid -> "N (remark)"
declare -A number_of=()  # pid -> N

stop_all() {
  trap '' INT TERM HUP  # a second signal (a group kill, then the parent's) must not cut this short
  rm -f "$state/ready"
  local pid
  for pid in "${!number_of[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${!number_of[@]}"; do
    wait "$pid" 2>/dev/null || true
    rm -f "$state/${number_of[$pid]}.pid"
  done
  rm -rf "$configs"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Waits up to 10 s for the port while the server's process lives.
wait_for_listener() {
  local pid="$1" port="$2" tries=100
  until listening "$port"; do
    kill -0 "$pid" 2>/dev/null && ((--tries > 0)) || return 1
    sleep 0.1
  done
}

# As root the app's default is the full tunnel, which steers every flow
# without the client core's socket mark into that core: the servers' own
# traffic carries the mark (kCoreMark of the plugin's tunnel steering), so it
# leaves directly instead of looping back.
outbound='{"protocol": "freedom"}'
if [ "$(id -u)" -eq 0 ]; then
  outbound='{"protocol": "freedom", "streamSettings": {"sockopt": {"mark": 1331036162}}}'
fi

for entry in "${servers[@]}"; do
  IFS='|' read -r number remark port id <<<"$entry"
  cat >"$configs/$number.json" <<EOF
{
  "log": {"loglevel": "warning"},
  "inbounds": [{
    "listen": "127.0.0.1", "port": $port, "protocol": "vless",
    "settings": {"clients": [{"id": "$id"}], "decryption": "none"}
  }],
  "outbounds": [$outbound]
}
EOF
  "$core" -config "$configs/$number.json" >"$state/$number.log" 2>&1 &
  number_of[$!]="$number"
  name_of[$!]="$number ($remark)"
  echo "$!" >"$state/$number.pid"
  if ! wait_for_listener "$!" "$port"; then
    echo "demo servers: server $number did not start listening on 127.0.0.1:$port; see $state/$number.log" >&2
    exit 1
  fi
done

echo "demo servers (VLESS, no TLS, on the real core):"
for entry in "${servers[@]}"; do
  IFS='|' read -r number remark port _ <<<"$entry"
  echo "  $number  $remark  127.0.0.1:$port"
done
echo "stop one to try recovery:  kill \$(cat $state/2.pid)"
touch "$state/ready"

while ((${#number_of[@]})); do
  ended=""
  wait -n -p ended "${!number_of[@]}" || true
  [ -n "$ended" ] || continue
  echo "demo server ${name_of[$ended]} stopped"
  rm -f "$state/${number_of[$ended]}.pid"
  unset "number_of[$ended]" "name_of[$ended]"
done
