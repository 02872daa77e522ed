#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through CTest. Run as root on Debian 12.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-test-deps.sh"
bash "$top/scripts/build.sh"
# The print tests need a default printer; without one they would only be skipped.
bash "$top/scripts/start-cups.sh"
# The Debian package: built from this build, checked, installed, started as an ordinary user and
# purged again.
bash "$top/scripts/paket-test.sh"
cd "$top/build"
ctest --output-on-failure --timeout 600
