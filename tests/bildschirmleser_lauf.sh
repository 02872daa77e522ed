#!/usr/bin/env bash
# Inside the virtual display: a session bus, the accessibility bus, a window manager, the demo
# database, the program; then each window is opened by keyboard and read over AT-SPI.
set -euo pipefail
bin="$1"
pruefer="$2"
arbeit="$(mktemp -d)"
aufraeumen() {
    [[ -n "${programm:-}" ]] && kill "$programm" 2>/dev/null || true
    [[ -n "${wm:-}" ]] && kill "$wm" 2>/dev/null || true
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
    rm -rf "$arbeit"
}
trap aufraeumen EXIT

export HOME="$arbeit/home" XDG_CONFIG_HOME="$arbeit/home/.config" XDG_RUNTIME_DIR="$arbeit/lauf"
mkdir -p "$XDG_CONFIG_HOME/Korvelin" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
openbox >/dev/null 2>&1 &
wm=$!

"$bin/import" /neu "$arbeit/vardel.dat" /demo >/dev/null
printf '[Datenbank]\nVerzeichnis=%s\n' "$arbeit/vardel.dat" >"$XDG_CONFIG_HOME/Korvelin/Korvelin.ini"

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
"$bin/vardel" >"$arbeit/programm.log" 2>&1 &
programm=$!

# Waits for a visible window whose title starts with $1 and gives it the focus.
fenster() {
    local id=""
    for _ in $(seq 1 200); do
        id="$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n1 || true)"
        [[ -n "$id" ]] && break
        sleep 0.1
    done
    [[ -n "$id" ]] || { echo "kein Fenster: $1" >&2; cat "$arbeit/programm.log" >&2; return 1; }
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    sleep 0.5
    echo "$id"
}

fehler=0
pruefe() {
    /usr/bin/python3 "$pruefer" "$1" || fehler=1
}

fenster "Auftragserstellung" >/dev/null
pruefe "Auftragserstellung"
for weg in "ctrl+f Gesamt" "ctrl+shift+f Auftraggeber" "alt+a,w Wannenvorschl" \
    "alt+a,u Uhrzeitvorgaben"; do
    tasten="${weg%% *}"
    titel="${weg#* }"
    haupt="$(fenster "Auftragserstellung")"
    IFS=',' read -ra folge <<<"$tasten"
    for t in "${folge[@]}"; do
        xdotool key --window "$haupt" "$t"
        sleep 0.3
    done
    id="$(fenster "$titel")"
    pruefe "$titel"
    xdotool key --window "$id" Escape
done
fenster "Auftragserstellung" >/dev/null
exit "$fehler"
