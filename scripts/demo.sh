#!/usr/bin/env bash
# The main job: plays the shipped demo song (resources/demo.mid) through the instrument, loaded by
# quillotron-host as a workstation would load it, and writes what it renders to out/demo.wav.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mkdir -p "$root/out"
"$build/host/quillotron-host" render --midi "$root/resources/demo.mid" --out "$root/out/demo.wav"
echo "The demo is in $root/out/demo.wav"
