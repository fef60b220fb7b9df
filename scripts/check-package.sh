#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package in build-deb/ (installed under /usr), checks it
# (lintian, desktop-file-validate, appstreamcli), installs it with apt-get,
# uses the installed programs, and removes it again. Run by scripts/test.sh;
# needs the test packages (bash scripts/setup.sh test) and root or sudo for
# apt-get.
source "$(dirname "$0")/common.sh"
cd "$VARNHOLT_SOURCE_DIR"

package=varnholt-compression
work=$(mktemp -d)
installed=no
window_pid=
stop_board_server() {
  [ -x /usr/bin/varnholt ] && VARNHOLT_BOARD_SOCKET=$work/run/board.sock /usr/bin/varnholt board stop > /dev/null 2>&1 || true
}
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2> /dev/null || true
  stop_board_server
  [ "$installed" = yes ] && as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y --purge "$package" > /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "check-package: $*" >&2; exit 1; }

debian_build_flags
# shellcheck disable=SC2046
as_owner cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release $(ccache_options) "${debian_flags[@]}" \
  -DCMAKE_INSTALL_PREFIX=/usr -DVARNHOLT_WITH_TESTS=OFF -DVARNHOLT_WITH_BENCH=OFF -DVARNHOLT_WITH_INSTALL_FILES=ON
as_owner cmake --build build-deb
rm -f build-deb/"$package"_*.deb
(cd build-deb && as_owner cpack -G DEB > /dev/null)
deb=$(ls "$PWD"/build-deb/"$package"_*.deb)
echo "Built $(basename "$deb")"

echo "== lintian"
as_owner lintian --fail-on error,warning "$deb"

echo "== desktop entry and metainfo"
dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work"/tree/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/tree/usr/share/metainfo/*.metainfo.xml

echo "== install"
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" > "$work/apt.log" || { cat "$work/apt.log"; fail "apt-get install failed"; }
installed=yes

echo "== installed programs"
/usr/bin/varnholt --version
words=$(cd / && /usr/bin/varnholt block /usr/share/doc/$package/examples/example.HAC | wc -l)
[ "$words" -eq 98 ] || fail "varnholt block listed $words words, not 98"
for page in varnholt.1.gz varnholt-compression.1.gz; do
  dpkg -L "$package" | grep -q "/man1/$page\$" || fail "manual page $page not installed"
done

echo "== the menu entry's command, offscreen, started from /"
command=$(sed -n 's/^Exec=//p' "$work"/tree/usr/share/applications/*.desktop)
home=$work/home
mkdir -p "$home"
# The board server the window starts gets a private socket, and is stopped below.
socket=$work/run/board.sock
mkdir -m 0700 "$work/run"
(cd / && exec env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen VARNHOLT_BOARD_SOCKET="$socket" \
  $command) > "$work/window.out" 2> "$work/window.err" &
window_pid=$!
sleep 4
kill -0 "$window_pid" 2> /dev/null || { cat "$work/window.err"; fail "the window ended at once"; }
[ -S "$socket" ] || fail "the window did not start the installed board server"
folder=$home/.local/share/$package
[ "$(readlink "/proc/$window_pid/cwd")" = "$folder" ] || fail "the window did not start in $folder"
cmp "$folder/Zidezi200_DevudadAdudadevar.OUT" /usr/share/$package/Zidezi200_DevudadAdudadevar.OUT ||
  fail "the launcher did not copy the default DSP program file"
grep -q "/usr/lib/.*/$package/libvarnholtdll.so" "/proc/$window_pid/maps" ||
  fail "the window did not load the installed board library"
status=$(VARNHOLT_BOARD_SOCKET=$socket /usr/bin/varnholt board status --json)
echo "board: $status"
python3 -c 'import json, sys
board = json.loads(sys.argv[1])
sys.exit(0 if board["loaded"] and board["program"] == sys.argv[2] else 1)' "$status" "$folder/Zidezi200_DevudadAdudadevar.OUT" ||
  { cat "$work/window.err"; fail "the board did not load the program file in $folder"; }
kill "$window_pid"
wait "$window_pid" 2> /dev/null || true
window_pid=
stop_board_server

echo "== remove"
dpkg -L "$package" > "$work/files"
as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y --purge "$package" > /dev/null
installed=no
dpkg-query -W "$package" > /dev/null 2>&1 && fail "$package is still known to dpkg after purging"
while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || fail "$path left after removal"
done < "$work/files"
[ ! -e /usr/libexec/varnholt ] || fail "/usr/libexec/varnholt left after removal"
echo "package: built, checked, installed, used and removed"
