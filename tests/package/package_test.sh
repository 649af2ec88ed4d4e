#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack from this build, unpacked
# with dpkg-deb into a scratch root, and its programs run from there. Then the
# same tree read-only, as an installed program is for a normal user: settings,
# log and imported views must go to the user's folders.
#
#   package_test.sh BUILD_DIR
#
# Skipped (77) without dpkg-deb or cpack. Nothing touches the network but the
# desktop program's start, bound to 127.0.0.1.
set -uo pipefail
BUILD=${1:?usage: package_test.sh BUILD_DIR}
skip() { echo "SKIPPED: $*"; exit 77; }
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
command -v cpack >/dev/null || skip "cpack is not installed"

WORK=$(mktemp -d /tmp/kvpkg-XXXXXX)
RO_MOUNTED=""
cleanup() { chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# ---- the package ----
(cd "$BUILD" && cpack -G DEB -B "$WORK/out" --config CPackConfig.cmake >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log"; fail "cpack"; }
DEB=$(ls "$WORK"/out/kvdazoviz_*.deb 2>/dev/null | head -1)
[ -n "$DEB" ] || fail "no .deb made"
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
for d in libqt6widgets6 libzip qt6-qpa-plugins libc6; do
  [[ $depends == *"$d"* ]] || fail "the package does not depend on $d"
done
ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x"
OPT=$ROOT/opt/kvdazoviz
for f in bin/kvdazoviz bin/kvdazoviz-cli bin/kvdazoviz-devsim bin/kvdazoviz.ENU bin/kvdazoviz.TRK \
         Lib/DevList.xml Lib/DataType.xml Project/demo.pf; do
  [ -e "$OPT/$f" ] || fail "the package lacks /opt/kvdazoviz/$f"
done
[ -f "$ROOT/usr/share/applications/kvdazoviz.desktop" ] || fail "no menu entry"
grep -qx 'Exec=/opt/kvdazoviz/bin/kvdazoviz %f' "$ROOT/usr/share/applications/kvdazoviz.desktop" ||
  fail "the menu entry does not start the installed program"
[ -f "$ROOT/usr/share/icons/hicolor/128x128/apps/kvdazoviz.png" ] || fail "no icon"
[ "$(readlink "$ROOT/usr/bin/kvdazoviz-cli")" = /opt/kvdazoviz/bin/kvdazoviz-cli ] || fail "no /usr/bin link"

CLI=$OPT/bin/kvdazoviz-cli
# The user's folders for every run below: none exist yet.
export HOME=$WORK/home
unset XDG_CONFIG_HOME XDG_STATE_HOME XDG_DATA_HOME
mkdir -p "$HOME"

"$CLI" --version | grep -Eq '^kvdazoviz-cli [0-9.]+ \(built [0-9]{4}-[0-9]{2}-[0-9]{2}\)$' || fail "--version"
"$CLI" info "$OPT/Project/demo.pf" >"$WORK/info.txt" || fail "info on the demo"
grep -q . "$WORK/info.txt" || fail "info printed nothing"
shipped=$("$CLI" lib list | tail -n +2 | wc -l)
[ "$shipped" -gt 0 ] || fail "the CLI found no library beside its bin folder"

# The desktop program starts offscreen and runs until stopped; it writes its
# log beside itself while that folder is writable.
desktop() {
  QT_QPA_PLATFORM=offscreen timeout -s TERM 4 "$OPT/bin/kvdazoviz" --bind 127.0.0.1 >"$WORK/desktop.log" 2>&1
  local rc=$?
  [ $rc -eq 124 ] || { cat "$WORK/desktop.log"; fail "the desktop program ended by itself ($rc)"; }
}
desktop
[ -f "$OPT/bin/translog.txt" ] || fail "no log beside the writable program"
rm -f "$OPT/bin/translog.txt"
[ ! -e "$HOME/.local" ] || fail "a writable program folder must leave the user's folders alone"

# ---- read-only: the installed case for a normal user ----
readonly_part() {
  local view="$WORK/mine.dvf" id
  cp "$OPT/Lib/$(ls "$OPT/Lib" | grep -m1 '\.dvf$')" "$view"
  "$CLI" lib import "$view" >"$WORK/import.txt" || { cat "$WORK/import.txt"; fail "import into the user's library"; }
  ls "$HOME"/.local/share/kvdazoviz/Lib/*.dvf >/dev/null 2>&1 || fail "the imported view is not in ~/.local/share/kvdazoviz/Lib"
  [ "$("$CLI" lib list | tail -n +2 | wc -l)" -eq $((shipped + 1)) ] || fail "the user's view is not listed with the shipped ones"
  local shippedId; shippedId=$("$CLI" lib list | sed -n 2p | awk '{print $NF}')
  "$CLI" lib remove "$shippedId" >/dev/null 2>&1 && fail "a shipped view was removed"
  id=$(awk '{print $NF}' "$WORK/import.txt")
  "$CLI" lib remove "$id" >/dev/null || fail "the user's view could not be removed"
  [ "$("$CLI" lib list | tail -n +2 | wc -l)" -eq "$shipped" ] || fail "the list after removal"
  desktop
  [ -f "$HOME/.local/state/kvdazoviz/translog.txt" ] || fail "the log is not in ~/.local/state/kvdazoviz"
  echo "read-only install: user's folders used"
}
export -f readonly_part desktop fail
export OPT CLI WORK HOME shipped
if [ "$(id -u)" -ne 0 ]; then
  chmod -R a-w "$OPT"
  readonly_part
elif unshare -m true 2>/dev/null; then
  # Root writes through permission bits: a read-only bind mount in a mount
  # namespace of this test is what stops it.
  unshare -m --propagation private bash -c '
    mount --bind "$OPT" "$OPT" && mount -o remount,bind,ro "$OPT" || exit 99
    readonly_part' ; rc=$?
  [ $rc -eq 99 ] && echo "SKIPPED read-only part: cannot mount here" || [ $rc -eq 0 ] || exit $rc
else
  echo "SKIPPED read-only part: no mount namespace"
fi
echo "PASS"
