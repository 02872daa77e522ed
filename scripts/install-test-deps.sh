#!/usr/bin/env bash
# Installs what the tests need on top of the build packages (run as root).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh" xvfb xauth x11-utils xdotool poppler-utils imagemagick \
    cups cups-client cups-bsd printer-driver-cups-pdf \
    dpkg-dev file lintian desktop-file-utils appstream man-db openbox \
    postgresql postgresql-client iproute2 \
    python3-pyatspi at-spi2-core dbus-x11
