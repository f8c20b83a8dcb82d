#!/usr/bin/env bash
# Runs every benchmark executable of a build folder (bench_* programs), then renders four held
# notes with the reverb on through quillotron-host on each render path and prints its speed line.
set -euo pipefail
build=${1:-build-bench}
found=0
while IFS= read -r exe; do
  found=1
  echo "== $(basename "$exe")"
  "$exe"
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
[ $found -eq 1 ] || echo "bench: no benchmarks built in $build"

# The index of the parameter the host lists under this name, read from the parameter list; a name
# it does not list stops the script.
param_index() {
  "$build/instrument/quillotron-params" | python3 -c '
import json, sys
print(next(p["id"] for p in json.load(sys.stdin) if p["name"] == sys.argv[1]))' "$1"
}

host="$build/host/quillotron-host"
if [ -x "$host" ]; then
  reverb_amount=$(param_index "REV Amount")
  midi=$(mktemp --suffix=.mid)
  wav=$(mktemp --suffix=.wav)
  trap 'rm -f "$midi" "$wav"' EXIT
  python3 "$(dirname "$0")/held_notes_midi.py" "$midi" 300
  echo "== quillotron-host render: four held notes, reverb on, 48 kHz, blocks of 512, 300 s"
  flags=$(grep -m1 '^flags' /proc/cpuinfo || true)
  paths=plain
  if [[ $flags == *" avx2"* ]]; then
    paths+=" avx2"
    [[ $flags == *" avx512f"* && $flags == *" avx512vl"* && $flags == *" avx512dq"* ]] && paths+=" avx512"
  fi
  for path in $paths; do
    line=$(QUILLOTRON_RENDER_PATH=$path "$host" render --midi "$midi" --out "$wav" --rate 48000 \
             --block 512 --set "$reverb_amount=0.5" 2>&1 >/dev/null | tail -n 1)
    echo "$path: $line"
  done
fi
