#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window started without a D-Bus session bus (a plain X session, ssh -X,
# a container) must start none: run inside an X server with no
# DBUS_SESSION_BUS_ADDRESS, no runtime folder and a fresh HOME, closed with
# its menu accelerators, it must end with status 0, leave no process behind
# (its board server ends 2 s after it) and write nothing under HOME.
#
#   xvfb-run -a no_session_bus.sh BIN_DIR
set -u

bin_dir=$1
work=$(mktemp -d)
home=$work/home
mkdir "$home"
window=
cleanup() {
  [ -n "$window" ] && kill "$window" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work/window.log" >&2
  exit 1
}

# The names of the processes that carry the window's HOME: itself and
# whatever it started.
left_running() {
  local environ
  for environ in $(grep -lzxF "HOME=$home" /proc/[0-9]*/environ 2>/dev/null); do
    cat "${environ%/environ}/comm" 2>/dev/null
  done
}

cd "$bin_dir" || fail "no folder $bin_dir"
env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR HOME="$home" QT_QPA_PLATFORM=xcb \
  VARNHOLT_BOARD_SOCKET="$work/board/board.sock" VARNHOLT_BOARD_IDLE_EXIT=2 \
  ./varnholt-compression >"$work/window.log" 2>&1 &  # a process it leaves must not hold our output
window=$!

id=$(timeout 30 xdotool search --sync --onlyvisible --name '^Varnholt Compression' | head -n 1)
[ -n "$id" ] || fail "the window did not appear"
sleep 1  # the window settles (accessibility, theme) as it would for a user
xdotool windowfocus --sync "$id" && xdotool key --window "$id" alt+s && sleep 0.5 && xdotool key e ||
  fail "cannot close the window"
for _ in $(seq 50); do kill -0 "$window" 2>/dev/null || break; sleep 0.2; done
kill -0 "$window" 2>/dev/null && fail "the window did not close"
wait "$window"
status=$?
window=
[ "$status" -eq 0 ] || fail "exit status $status"

remaining=
deadline=$((SECONDS + 10))
while [ "$SECONDS" -lt "$deadline" ]; do
  remaining=$(left_running)
  [ -z "$remaining" ] && break
  sleep 0.5
done
[ -z "$remaining" ] || fail "still running after the window closed: $(echo $remaining)"
written=$(find "$home" -mindepth 1)
[ -z "$written" ] || fail "written under HOME: $written"
echo "the window started no session bus and left nothing behind"
