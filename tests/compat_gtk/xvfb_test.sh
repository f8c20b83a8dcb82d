#!/bin/sh
# Runs a window test on a private X server of its own, so it needs no desktop and never touches
# one. Listing the tests needs no display.
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is missing: install the packages of scripts/packages.txt" >&2
  exit 1
fi
# No session bus here: GTK's settings (the file chooser's) stay in memory.
export GSETTINGS_BACKEND=memory
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
