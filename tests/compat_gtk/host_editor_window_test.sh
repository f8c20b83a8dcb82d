#!/bin/sh
# quillotron-host editor in a real window: without a display it says so and exits 2; on one, its
# window opens at the editor's size, and closing it as a window manager does, or destroying it,
# ends the command with 0. Arguments: the host, the plug-in bundle, x11_close_window, the editor's width and height.
host=$1 plugin=$2 closer=$3 width=$4 height=$5
fail() { echo "FAIL: $*" >&2; exit 1; }

message=$(env -u DISPLAY "$host" editor --plugin "$plugin" 2>&1)
status=$?
[ $status -eq 2 ] || fail "without a display the status is $status, not 2"
echo "$message" | grep -q "display" || fail "without a display it said: $message"

# Opens the editor, checks its window's size, ends it with `close` (a command given the window)
# and checks the command's status.
run() {
  "$host" editor --plugin "$plugin" &
  pid=$!
  window=$(xdotool search --sync --onlyvisible --class quillotron-host | head -1)
  [ -n "$window" ] || fail "no window"
  size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  [ "$size" = "${width}x${height}" ] || fail "the window is $size, not ${width}x${height}"
  $1 "$window" || fail "$1 failed"
  (sleep 20 && kill $pid) >/dev/null 2>&1 &
  watchdog=$!
  wait $pid
  status=$?
  kill $watchdog 2>/dev/null
  [ $status -eq 0 ] || fail "$1 ended the command with $status"
}
run "$closer"                # its close button
run "xdotool windowclose"    # its X window destroyed under it
echo "PASS"
