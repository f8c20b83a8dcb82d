#!/bin/sh
# quillotron-host editor in a real window follows the instrument editor's corner grip: a drag
# inward shrinks the window in both directions, and a drag outward from the grip at the smaller
# window's corner (the editor stays at the window's top-left) grows it past its first size in
# both directions. Arguments: the host, the instrument's bundle, x11_close_window.
host=$1 plugin=$2 closer=$3
fail() { echo "FAIL: $*" >&2; kill $pid; exit 1; }

"$host" editor --plugin "$plugin" &
pid=$!
window=$(xdotool search --sync --onlyvisible --class quillotron-host | head -1)
[ -n "$window" ] || fail "no window"
size() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
# Waits up to $2 tenths of a second (a minute if not given) for the window's size (w, h) to pass
# the test given; true if it did.
size_becomes() {
  for _ in $(seq ${2:-600}); do
    w=$(size | cut -dx -f1) h=$(size | cut -dx -f2)
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}
wait_for_size() { size_becomes "$1" || fail "the window is ${w}x$h after $2"; }
drag() {
  xdotool mousemove --window "$window" $1 $2 mousedown 1 sleep 0.1 \
    mousemove --window "$window" $3 $4 sleep 0.1 mousemove --window "$window" $5 $6 sleep 0.1 \
    mouseup 1
}
wait_for_size '[ $w -eq 928 ] && [ $h -eq 683 ]' "opening"
# A loaded machine (a sanitizer build, other tests beside) may deliver a press before the editor
# has drawn at its new size: a drag that changed nothing is made again, up to three times.
for _ in 1 2 3; do
  drag 920 675 870 640 820 600
  size_becomes '[ $w -lt 900 ] && [ $h -lt 660 ]' 100 && break
done
wait_for_size '[ $w -lt 900 ] && [ $h -lt 660 ]' "a drag inward"
for _ in 1 2 3; do
  sleep 0.5
  drag $((w - 5)) $((h - 5)) 950 700 1000 750
  size_becomes '[ $w -gt 960 ] && [ $h -gt 710 ]' 100 && break
done
wait_for_size '[ $w -gt 960 ] && [ $h -gt 710 ]' "a drag outward"
"$closer" "$window"
wait $pid
status=$?
[ $status -eq 0 ] || fail "closing the window ended the command with $status"
echo "PASS"
