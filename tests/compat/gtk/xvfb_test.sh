#!/bin/sh
# Runs a window test on a private X server of its own, so it needs no desktop and never touches
# one. The server picks a free display number itself (-displayfd), so window tests can run side by
# side. Listing the tests needs no display.
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is missing: install the packages of scripts/packages.txt" >&2
  exit 1
fi
displays=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displays" >/dev/null 2>&1 &
server=$!
# The server is waited for: until it has gone, its display number is not free for the next test's
# server, whose socket a dying server could otherwise remove.
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$displays"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# The number arrives once the server accepts clients; a loaded machine may take a while.
for _ in $(seq 600); do
  [ -s "$displays" ] && break
  kill -0 $server 2>/dev/null || break
  sleep 0.1
done
[ -s "$displays" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$displays")
export DISPLAY
# No session bus here: GTK's settings (the file chooser's) stay in memory.
export GSETTINGS_BACKEND=memory
"$@"
