#!/usr/bin/env bash
# Installs what is missing, builds the dev preset and starts Orvantis against
# the local service on loopback (started here, stopped when the app ends).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset dev >/dev/null
cmake --build --preset dev -j 2 --target orvantis orvantis_devservice

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Start it inside a virtual one:  xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

# The dev build trusts this service's CA and knows its keys and ports.
build/dev/bin/orvantis_devservice --state-dir build/dev/dev-service \
  --primary 127.0.0.1:47443 --cdn 127.0.0.2:47443 --subscription 127.0.0.1:47444 \
  > build/dev/dev-service/run.log 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null; wait "$service" 2>/dev/null || true' EXIT INT TERM
echo "local service: https://127.0.0.1:47443 (log: build/dev/dev-service/run.log)"
echo "demo account: demo@orvantis.test / orvantis-demo-1"

build/dev/bin/orvantis "$@"
