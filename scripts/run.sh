#!/usr/bin/env bash
# Installs what is needed, builds, creates a demo database at the default place if there is none,
# and starts the program. Run as root on Debian 12.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh" xvfb xauth
bash "$top/scripts/build.sh" vardel import vardel_startbild
bin="$top/build/bin"
mkdir -p "$bin/db"
if [ ! -e "$bin/db/vardel.dat" ]; then
    "$bin/import" /neu "$bin/db/vardel.dat" /demo
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Kein Bildschirm gefunden (DISPLAY ist leer): das Programm läuft unter xvfb-run." >&2
    exec xvfb-run -a "$bin/vardel"
fi
exec "$bin/vardel"
