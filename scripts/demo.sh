#!/usr/bin/env bash
# The main job: prints the JSON description of the instrument's 89 parameters.
set -euo pipefail
build=${1:-build}
exec "$build/engine/quillotron-params"
