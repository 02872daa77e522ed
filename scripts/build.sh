#!/usr/bin/env bash
# Configures and builds into build/: everything (program, companion, tests, benchmarks), or only
# the targets named on the command line.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ziele=()
for z in "$@"; do ziele+=(--target "$z"); done
cmake --build "$top/build" -j"$(nproc)" "${ziele[@]}"
