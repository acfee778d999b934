#!/usr/bin/env bash
# Installs what is missing, builds the dev preset and starts Orvantis.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset dev >/dev/null
cmake --build --preset dev -j 2 --target orvantis

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Start it inside a virtual one:  xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
exec build/dev/bin/orvantis "$@"
