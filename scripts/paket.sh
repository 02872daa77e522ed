#!/usr/bin/env bash
# Builds the Debian package build/vardel_<version>_amd64.deb: installs what the build and the
# package tools need, builds the program, its companion and the package files into build/, and
# packs them. Run as root on Debian 12; install the result with `apt install ./build/vardel_*.deb`.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/install-deps.sh" dpkg-dev file
bash "$top/scripts/build.sh" vardel import vardel_startbild vardel_paketdateien
cd "$top/build"
rm -f vardel_*.deb
cpack -G DEB
ls "$top"/build/vardel_*.deb
