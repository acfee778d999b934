#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Orvantis
# needs, and prepares the Wine prefix the Windows tests run in. Idempotent:
# packages already present are not touched, an existing prefix is reused.
set -euo pipefail

packages=(
  # build
  cmake ninja-build ccache g++ pkg-config
  qt6-base-dev qt6-declarative-dev qt6-tools-dev qt6-l10n-tools qt6-httpserver-dev qcoro-qt6-dev
  libssl-dev nlohmann-json3-dev libyaml-cpp-dev libgtest-dev googletest
  # QML runtime
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-window
  qml6-module-qtquick-layouts qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  qml6-module-qtqml qml6-module-qtqml-models
  # fonts
  fontconfig fonts-dejavu-core fonts-manrope fonts-ebgaramond
  # Windows plugin build and its tests
  g++-mingw-w64-x86-64-posix wine wine64
  # the proxy core, and gRPC for the xray adapter's metrics endpoint (tools/xray-compat)
  v2ray libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler
  # the Linux full tunnel (traffic steering) and its namespace tests
  nftables iproute2
  # the Debian package and its check
  dpkg-dev file lintian
  # desktop, secrets and proxy settings for the tests
  xvfb x11-apps xauth imagemagick libsecret-1-dev libsecret-tools gnome-keyring dbus
  libglib2.0-bin gsettings-desktop-schemas dconf-service
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A prefix of the project's own, created quietly once (about 8 s the first time).
export WINEPREFIX="${WINEPREFIX:-$HOME/.local/share/orvantis-wine}"
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "preparing the Wine prefix in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
