#!/usr/bin/env bash
# Runs every benchmark executable of a build folder (bench_* programs).
set -euo pipefail
build=${1:-build-bench}
found=0
while IFS= read -r exe; do
  found=1
  echo "== $(basename "$exe")"
  "$exe"
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
[ $found -eq 1 ] || echo "bench: no benchmarks built in $build"
