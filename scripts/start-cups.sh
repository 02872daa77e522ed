#!/usr/bin/env bash
# Gives the tests a real default printer: starts the CUPS scheduler when it is not running and
# makes a virtual PDF printer "PDF" (printer-driver-cups-pdf) the default printer. Installs
# nothing (scripts/install-test-deps.sh does that); safe to run again. Run as root.
set -euo pipefail

if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
    echo "start-cups.sh: CUPS ist nicht installiert (scripts/install-test-deps.sh)" >&2
    exit 1
fi

laeuft() { LC_ALL=C lpstat -r 2>/dev/null | grep -q 'is running'; }

if ! laeuft; then
    # No systemd here: the scheduler forks into the background by itself.
    cupsd
    for _ in $(seq 1 100); do
        laeuft && break
        sleep 0.1
    done
    laeuft || { echo "start-cups.sh: cupsd startet nicht" >&2; exit 1; }
fi

# The driver's PPD as CUPS names it on this machine.
modelle="$(lpinfo -m 2>/dev/null || true)"
ppd="$(awk '/cups-pdf\/CUPS-PDF_opt\.ppd/ && !p {print $1; p=1}' <<<"$modelle")"
if [ -z "$ppd" ]; then
    ppd="$(awk '/cups-pdf\/CUPS-PDF.*\.ppd/ && !p {print $1; p=1}' <<<"$modelle")"
fi
if [ -z "$ppd" ]; then
    echo "start-cups.sh: kein PPD von printer-driver-cups-pdf gefunden" >&2
    exit 1
fi

if ! lpstat -p PDF >/dev/null 2>&1; then
    lpadmin -p PDF -v cups-pdf:/ -E -m "$ppd"
fi
# Render the PostScript that cups-pdf needs with cairo: the resulting PDF keeps its text, so the
# tests can read it back (Ghostscript's conversion turns the fonts into unreadable Type 3 glyphs).
lpadmin -p PDF -o pdftops-renderer-default=pdftocairo
cupsenable PDF 2>/dev/null || true
cupsaccept PDF 2>/dev/null || true
lpadmin -d PDF
lpstat -d
