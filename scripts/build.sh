#!/usr/bin/env bash
# Configures and builds into build/: everything (program, companion, tests, benchmarks), or only
# the targets named on the command line.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
launcher=()
# ccache, where installed, makes rebuilds of other checkouts of the same tree cheap.
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
ziele=()
for z in "$@"; do ziele+=(--target "$z"); done
cmake --build "$top/build" -j"$(nproc)" "${ziele[@]}"
