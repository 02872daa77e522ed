#!/usr/bin/env bash
# Installs everything needed to build, run and test the program on Debian 12 (run as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config \
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 libqt6sql6-sqlite libqt6sql6-psql \
    qt6-translations-l10n qt6-qpa-plugins fonts-liberation2 libsqlite3-dev sqlite3 libgl-dev \
    libpq-dev \
    libxcb1-dev libical-dev tzdata \
    "$@"
