#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through CTest. Run as root on Debian 12.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-test-deps.sh"
"$top/scripts/build.sh"
if [ -x "$top/scripts/start-cups.sh" ]; then
    "$top/scripts/start-cups.sh"
fi
cd "$top/build"
ctest --output-on-failure --timeout 600
