#!/usr/bin/env bash
# Installs what is missing and builds the Debian package against the local
# service (the packaging preset: optimised, the dev build's service settings),
# for trying it on this machine and for its test. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset packaging >/dev/null
cmake --build --preset packaging -j 2
cpack --preset packaging >/dev/null
ls "$PWD"/build/packaging/orvantis_*_amd64.deb
