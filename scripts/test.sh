#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Linux build
# (unit, component, integration, ui), the Windows build of the plugin under
# Wine, and the Debian package. Extra arguments go to every ctest run (e.g.
# -L unit).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export WINEPREFIX="${WINEPREFIX:-$HOME/.local/share/orvantis-wine}" WINEDEBUG=-all

echo "== Linux build"
cmake --preset dev >/dev/null
cmake --build --preset dev -j 2
ctest --preset dev -j 2 "$@"

echo "== Windows build of the plugin, run under Wine"
cmake --preset windows-cross >/dev/null
cmake --build --preset windows-cross -j 2
# A persistent wineserver and a booted prefix keep every test from paying
# Wine's start-up and shut-down wait (-p answers 2 when one already runs).
wineserver -p || true
wine wineboot >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# Wine now and then fails to start a test program at all (no output, over
# in 10 ms); a second run tells that apart from a test that fails.
ctest --preset windows-cross -j 2 --repeat until-pass:2 "$@"

echo "== The Debian package"
cmake --preset packaging >/dev/null
cmake --build --preset packaging -j 2
cpack --preset packaging >/dev/null
ctest --preset packaging "$@"
