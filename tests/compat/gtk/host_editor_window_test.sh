#!/bin/sh
# quillotron-host editor in a real window: without a display it says so and exits 2; on one, its
# window opens at the editor's size, and closing it as a window manager does, or destroying it,
# or closing it in the middle of a knob drag, ends the command with 0; a display that goes away
# under it ends it with a message and a non-zero status.
# Arguments: the host, the plug-in bundle, x11_close_window, the editor's width and height.
host=$1 plugin=$2 closer=$3 width=$4 height=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
# The waits below are for what must happen (a window, the command's end): a minute, since a loaded
# machine may be slow and the time is spent only when the test fails.

message=$(env -u DISPLAY "$host" editor --plugin "$plugin" 2>&1)
status=$?
[ $status -eq 2 ] || fail "without a display the status is $status, not 2"
echo "$message" | grep -q "display" || fail "without a display it said: $message"

# Opens the editor, checks its window's size and its title (the plug-in's name), ends it with `close` (a command given the window)
# and checks the command's status.
run() {
  "$host" editor --plugin "$plugin" &
  pid=$!
  window=$(xdotool search --sync --onlyvisible --class quillotron-host | head -1)
  [ -n "$window" ] || fail "no window"
  size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  [ "$size" = "${width}x${height}" ] || fail "the window is $size, not ${width}x${height}"
  title=$(xdotool getwindowname "$window")
  [ "$title" = "EditorTest (quillotron-host)" ] || fail "the window is titled '$title'"
  $1 "$window" || fail "$1 failed"
  (sleep 60 && kill $pid) >/dev/null 2>&1 &
  watchdog=$!
  wait $pid
  status=$?
  kill $watchdog 2>/dev/null
  xdotool mouseup 1
  [ $status -eq 0 ] || fail "$1 ended the command with $status"
}
# The button stays held on the test editor's knob (its cursor hidden and locked) while it closes.
close_while_dragging() {
  xdotool mousemove --window "$1" 35 35 mousedown 1 sleep 0.2 mousemove_relative 0 10 sleep 0.2 &&
    "$closer" "$1"
}
run "$closer"                # its close button
run "xdotool windowclose"    # its X window destroyed under it
run close_while_dragging

# A display of its own, killed under the running editor.
displays=$(mktemp)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$displays" >/dev/null 2>&1 &
server=$!
for _ in $(seq 600); do [ -s "$displays" ] && break; sleep 0.1; done
display=:$(cat "$displays")
rm -f "$displays"
[ "$display" != ":" ] || fail "no X server of its own"
errors=$(mktemp)
DISPLAY=$display "$host" editor --plugin "$plugin" 2>"$errors" &
pid=$!
DISPLAY=$display xdotool search --sync --onlyvisible --class quillotron-host >/dev/null
kill $server
(sleep 60 && kill $pid) >/dev/null 2>&1 &
watchdog=$!
wait $pid
status=$?
kill $watchdog 2>/dev/null
wait $server  # gone before another test's server may take its number
message=$(cat "$errors")
rm -f "$errors"
[ $status -ne 0 ] || fail "the display went away and the status is 0"
echo "$message" | grep -q "lost the connection to the display" ||
  fail "the display went away and it said: $message"
echo "PASS"
