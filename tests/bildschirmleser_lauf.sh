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

# The display may still be coming up on a busy machine.
for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.2
done

export HOME="$arbeit/home" XDG_CONFIG_HOME="$arbeit/home/.config" XDG_RUNTIME_DIR="$arbeit/lauf"
mkdir -p "$XDG_CONFIG_HOME/Korvelin" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
# The program asks the session bus for the accessibility bus as it starts: it must answer by then.
for _ in $(seq 1 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
openbox >/dev/null 2>&1 &
wm=$!
# A window mapped while the window manager is still starting may stay unmanaged and unseen.
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
sleep 0.3

"$bin/import" /neu "$arbeit/vardel.dat" /demo >/dev/null
printf '[Datenbank]\nVerzeichnis=%s\n' "$arbeit/vardel.dat" >"$XDG_CONFIG_HOME/Korvelin/Korvelin.ini"

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
"$bin/vardel" >"$arbeit/programm.log" 2>&1 &
programm=$!

# Waits for a visible window whose title starts with $1 and gives it the focus.
fenster() {
    local id=""
    for _ in $(seq 1 400); do
        id="$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n1 || true)"
        [[ -n "$id" ]] && break
        sleep 0.1
    done
    if [[ -z "$id" ]]; then
        echo "kein Fenster: $1; offen:" >&2
        xdotool search --onlyvisible --name . getwindowname %@ >&2 2>/dev/null || true
        if kill -0 "$programm" 2>/dev/null; then
            echo "(das Programm läuft noch)" >&2
            xwininfo -root -tree 2>/dev/null | grep -i '"' | head -n 20 >&2 || true
        else
            wait "$programm" && echo "(das Programm endete mit 0)" >&2 ||
                echo "(das Programm endete mit $?)" >&2
        fi
        cat "$arbeit/programm.log" >&2
        return 1
    fi
    xdotool windowactivate --sync "$id" 2>/dev/null || true
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    sleep 0.5
    echo "$id"
}

fehler=0
pruefe() {
    /usr/bin/python3 "$pruefer" "$1" || fehler=1
}

# Opens a window from the main window by keys ($1, comma-separated) and waits for its title $2;
# keys that reach the window before it has the focus are given again.
oeffne() {
    local versuch t
    for versuch in 1 2 3; do
        haupt="$(fenster "Auftragserstellung")"
        # A click on the empty room right of the frames makes sure the window has the keyboard.
        xdotool mousemove --window "$haupt" 1300 700 click 1 2>/dev/null || true
        sleep 0.2
        IFS=',' read -ra folge <<<"$1"
        for t in "${folge[@]}"; do
            xdotool key "$t"
            sleep 0.3
        done
        for _ in $(seq 1 50); do
            xdotool search --onlyvisible --name "^$2" >/dev/null 2>&1 && return 0
            sleep 0.1
        done
    done
    return 1
}

fenster "Auftragserstellung" >/dev/null
pruefe "Auftragserstellung"
for weg in "ctrl+f Gesamt" "ctrl+shift+f Auftraggeber" "alt+a,w Wannenvorschl" \
    "alt+a,u Uhrzeitvorgaben"; do
    tasten="${weg%% *}"
    titel="${weg#* }"
    oeffne "$tasten" "$titel" || { echo "nicht geöffnet: $titel" >&2; fehler=1; continue; }
    fenster "$titel" >/dev/null
    pruefe "$titel"
    xdotool key Escape
done
fenster "Auftragserstellung" >/dev/null
exit "$fehler"
