#!/usr/bin/env bash
# The Debian package as a person gets it: lintian finds no error in it, it
# holds the program with its plugin and core adapter, the desktop entry for
# orvantis:// links, the icon and the polkit action, and no maintainer script
# (installing writes nothing but its files); unpacked on its own, the program
# starts offscreen as far as its first screen, and ends when asked.
#   package_test.sh <package.deb>
set -euo pipefail
deb="$1"
[ -f "$deb" ] || { echo "no package at $deb: make it with cpack --preset packaging" >&2; exit 1; }
work="$(mktemp -d)"
program_pid=""
cleanup() {
  [ -z "$program_pid" ] || kill -KILL "$program_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "== contents"
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contents"
for path in ./usr/libexec/orvantis/orvantis ./usr/libexec/orvantis/libtessel_vless_windows_plugin.so ./usr/libexec/orvantis/xray \
            ./usr/bin/orvantis ./usr/share/applications/orvantis.desktop \
            ./usr/share/icons/hicolor/scalable/apps/orvantis.svg ./usr/share/polkit-1/actions/org.orvantis.app.policy \
            ./usr/share/doc/orvantis/copyright ./usr/share/doc/orvantis/changelog.gz; do
  grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm config triggers; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script script"
done
grep -q '^Depends:.*\bv2ray\b' "$work/control/control" || fail "the package does not depend on v2ray"
grep -q '^MimeType=x-scheme-handler/orvantis;$' <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/orvantis.desktop) \
  || fail "the desktop entry does not take orvantis:// links"

echo "== the unpacked program's first screen"
dpkg-deb -x "$deb" "$work/root"
mkdir -p "$work/home"
for name in XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR TMPDIR; do
  mkdir -p "$work/$name"
  export "$name=$work/$name"
done
chmod 700 "$XDG_RUNTIME_DIR"
HOME="$work/home" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="orvantis.debug.debug=true" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent" GSETTINGS_BACKEND=keyfile \
  "$work/root/usr/libexec/orvantis/orvantis" > "$work/program.log" 2>&1 &
program_pid=$!
for _ in $(seq 1 300); do
  grep -q "first frame after" "$work/program.log" && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "first frame after" "$work/program.log" || { cat "$work/program.log" >&2; fail "no first frame"; }
kill -TERM "$program_pid"
for _ in $(seq 1 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then fail "the program did not end when asked"; fi
wait "$program_pid" || fail "the program ended with a failure: $(tail -5 "$work/program.log")"
program_pid=""
echo "the package passed"
