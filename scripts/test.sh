#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through CTest. Run as root on Debian 12.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-test-deps.sh"
bash "$top/scripts/build.sh"
# The print tests need a default printer; without one they would only be skipped.
bash "$top/scripts/start-cups.sh"
# The runs against a server start a throw-away PostgreSQL cluster themselves (CTest fixture);
# starting one here first makes a cluster that cannot start fail loudly before any test runs.
bash "$top/scripts/pg-testcluster.sh" start /tmp/vardel-pg-probe
bash "$top/scripts/pg-testcluster.sh" stop /tmp/vardel-pg-probe
# The Debian package: built from this build, checked, installed, started as an ordinary user and
# purged again.
bash "$top/scripts/paket-test.sh"
cd "$top/build"
ctest --output-on-failure --timeout 600
