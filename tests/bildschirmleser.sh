#!/usr/bin/env bash
# bildschirmleser.sh BIN PRUEFER: starts a virtual display of its own and runs bildschirmleser_lauf
# inside it. Fails (never skips) when a tool is missing: scripts/install-test-deps.sh brings them.
set -euo pipefail
bin="$1"
pruefer="$2"
for werkzeug in xvfb-run xdotool openbox dbus-launch /usr/libexec/at-spi-bus-launcher \
    /usr/bin/python3; do
    command -v "$werkzeug" >/dev/null || { echo "fehlt: $werkzeug" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' || { echo "fehlt: python3-pyatspi" >&2; exit 1; }
ab=$((100 + $$ % 800))
exec xvfb-run -a -n "$ab" -s "-screen 0 1600x1000x24 -nolisten tcp" \
    bash "$(dirname "$0")/bildschirmleser_lauf.sh" "$bin" "$pruefer"
