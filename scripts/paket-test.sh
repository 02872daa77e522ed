#!/usr/bin/env bash
# The Debian package, end to end: builds it from the normal build in build/ (run scripts/build.sh
# first), checks it with lintian, desktop-file-validate and appstreamcli, installs it with apt, runs
# the installed program as an ordinary user under Xvfb with a window manager, purges it and checks
# that nothing of it is left under /usr. Run as root on Debian 12.
#
# The run as a new user is the first start from the menu: the program finds no database and asks;
# "Ja" starts the companion, which creates the database at the default place in the user's data
# folder; the next start shows the main window, which is then closed like any window.
# PAKET_TEST_BILDER=FOLDER keeps a picture of the screen at each of the three steps.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build"
benutzer="${PAKET_TEST_BENUTZER:-vardelprobe}"
id="de.korvelin.vardel"
apt_get=(apt-get -y -o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive

fehler() {
    echo "paket-test.sh: $*" >&2
    exit 1
}

[ "$(id -u)" = 0 ] || fehler "muss als root laufen (installiert das Paket)"
[ -x "$build/bin/vardel" ] || fehler "zuerst bauen: bash scripts/build.sh"
# One run at a time on a machine: the package, the test user and /usr are shared by all checkouts.
exec 9> /var/lock/vardel-paket-test.lock
flock -w 1800 9 || fehler "ein anderer Lauf hält /var/lock/vardel-paket-test.lock"

echo "== Paket bauen"
arbeit="$(mktemp -d /tmp/vardel-paket.XXXXXX)"
chmod 755 "$arbeit"
benutzer_angelegt=""
aufraeumen() {
    if dpkg-query -W -f='${Status}' vardel 2>/dev/null | grep -q 'install ok'; then
        "${apt_get[@]}" purge vardel >/dev/null || true
    fi
    if [ -n "$benutzer_angelegt" ]; then userdel -r "$benutzer" 2>/dev/null || true; fi
    rm -rf "$arbeit"
}
trap aufraeumen EXIT

(cd "$build" && rm -f vardel_*.deb && cpack -G DEB)
pakete=("$build"/vardel_*_amd64.deb)
[ ${#pakete[@]} = 1 ] && [ -f "${pakete[0]}" ] || fehler "kein eindeutiges vardel_*_amd64.deb"
deb="$arbeit/$(basename "${pakete[0]}")"
cp "${pakete[0]}" "$deb"
chmod 644 "$deb"
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

echo "== lintian"
# No error and no warning; lintian says that it prefers not to run as root.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2)

echo "== installieren"
if dpkg-query -W -f='${Status}' vardel 2>/dev/null | grep -q 'install ok'; then
    "${apt_get[@]}" purge vardel
fi
"${apt_get[@]}" install --no-install-recommends "$deb"
dpkg-query -L vardel | grep '^/usr/' | sort > "$arbeit/dateien"
# /usr right after the install: after the purge there must be nothing new, and nothing left of
# the package but folders that other packages own too.
find /usr -xdev | sort > "$arbeit/usr-vorher"

echo "== Menüeintrag und Metadaten"
desktop-file-validate "/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
[ -f "/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fehler "Symbol fehlt"
[ "$(readlink -f /usr/bin/vardel)" = /usr/lib/vardel/vardel ] || fehler "/usr/bin/vardel"
for f in vardel import wann_001.dll; do
    [ -f "/usr/lib/vardel/$f" ] || fehler "/usr/lib/vardel/$f fehlt"
done
for seite in vardel vardel-import; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -L de "$seite" > /dev/null 2> "$arbeit/man.txt"
    [ ! -s "$arbeit/man.txt" ] || { cat "$arbeit/man.txt"; fehler "Handbuchseite $seite"; }
done

echo "== erster Start als gewöhnlicher Benutzer $benutzer"
if ! id "$benutzer" >/dev/null 2>&1; then
    useradd --create-home --shell /bin/bash "$benutzer"
    benutzer_angelegt=1
fi
heim="$(getent passwd "$benutzer" | cut -d: -f6)"
rm -rf "$heim/.local/share/vardel" "$heim/.config/Korvelin"
ausgabe="$arbeit/lauf"
mkdir -p "$ausgabe"
chown "$benutzer" "$ausgabe"

# What the user does, on the virtual screen: one "key=value" a line into $AUSGABE/bericht.
cat > "$ausgabe/lauf.sh" <<'SKRIPT'
set -u
bericht="$AUSGABE/bericht"
: > "$bericht"
pids=""
trap 'for p in $pids; do kill "$p" 2>/dev/null; done' EXIT
# The screen first (it may still be coming up), then the window manager.
for i in $(seq 1 100); do
    xprop -root > /dev/null 2>&1 && break
    sleep 0.1
done
wm=nein
for versuch in 1 2 3; do
    openbox > "$AUSGABE/openbox.log" 2>&1 &
    pids="$pids $!"
    for i in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && wm=ja && break
        sleep 0.1
    done
    [ "$wm" = ja ] && break
done
echo "fenstermanager=$wm" >> "$bericht"
[ "$wm" = ja ] || exit 0
# Waits up to 60 s for a visible window whose title matches $1 and prints its id.
fenster() {
    for i in $(seq 1 600); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
# Brings a window to the front and presses a key in it.
taste() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    sleep 0.3
    xdotool key "$2"
}
# A picture of the screen into $BILDER, when that is set.
bild() {
    [ -n "$BILDER" ] || return 0
    sleep 1
    import -window root "$BILDER/$1.png"
}
db="$HOME/.local/share/vardel/vardel.dat"
echo "db_vorher=$([ -e "$db" ] && echo ja || echo nein)" >> "$bericht"

# 1. Start from the menu: the command of the desktop entry.
befehl=$(sed -n "s/^Exec=//p" "$DESKTOP")
$befehl > "$AUSGABE/start1.log" 2>&1 &
erster=$!
pids="$pids $erster"
w=$(fenster '^Warnung!$') || { echo "frage=keine" >> "$bericht"; exit 0; }
echo "frage=ja" >> "$bericht"
bild 1-frage
taste "$w" Return

# 2. The companion, started by the program, reports the new database; the program waits for it.
w=$(fenster '^Datenbank anlegen$') || { echo "import=kein Fenster" >> "$bericht"; exit 0; }
echo "import=$(xdotool getwindowname "$w")" >> "$bericht"
bild 2-import
taste "$w" Return
for i in $(seq 1 100); do
    xdotool search --onlyvisible --name '^Datenbank anlegen$' > /dev/null 2>&1 || break
    sleep 0.1
done
echo "db_nachher=$([ -f "$db" ] && echo ja || echo nein)" >> "$bericht"

# Shows the main window of the program started as $1 (pid), closes it, and reports how it ended
# as $2.
hauptfenster() {
    w=$(fenster '^Auftragserstellung Ver') || { echo "$2=kein Hauptfenster" >> "$bericht"; return; }
    echo "hauptfenster=$(xdotool getwindowname "$w")" >> "$bericht"
    bild "$2"
    taste "$w" alt+F4
    ende=""
    for i in $(seq 1 300); do
        kill -0 "$1" 2>/dev/null || { wait "$1"; ende=$?; break; }
        sleep 0.1
    done
    echo "$2=${ende:-läuft noch}" >> "$bericht"
}

# 3. The same start carries on with the new database: the main window; closing it ends it.
hauptfenster "$erster" start1

# 4. The next start shows the main window at once.
vardel > "$AUSGABE/start2.log" 2>&1 &
zweiter=$!
pids="$pids $zweiter"
hauptfenster "$zweiter" start2
SKRIPT
chmod 644 "$ausgabe/lauf.sh"
runuser -u "$benutzer" -- env -i PATH=/usr/bin:/bin HOME="$heim" USER="$benutzer" \
    LANG=C.UTF-8 AUSGABE="$ausgabe" DESKTOP="/usr/share/applications/$id.desktop" \
    BILDER="${PAKET_TEST_BILDER:+$ausgabe}" \
    timeout 300 xvfb-run -a -n "$((200 + RANDOM % 600))" -s "-screen 0 1280x1024x24" bash "$ausgabe/lauf.sh"
cat "$ausgabe/bericht"
if [ -n "${PAKET_TEST_BILDER:-}" ]; then
    mkdir -p "$PAKET_TEST_BILDER"
    cp "$ausgabe"/*.png "$PAKET_TEST_BILDER"/ 2>/dev/null || true
fi
erwartet="fenstermanager=ja
db_vorher=nein
frage=ja
import=Datenbank anlegen
db_nachher=ja
hauptfenster=Auftragserstellung Ver. [2.1.0000]
start1=0
hauptfenster=Auftragserstellung Ver. [2.1.0000]
start2=0"
if [ "$(cat "$ausgabe/bericht")" != "$erwartet" ]; then
    for f in "$ausgabe"/*.log; do echo "--- $f"; cat "$f"; done
    fehler "der erste Start des installierten Programms verlief anders als erwartet"
fi
runuser -u "$benutzer" -- /usr/lib/vardel/import /neu "$heim/.local/share/vardel/vardel.dat" \
    > /dev/null 2>&1 && fehler "import überschreibt eine vorhandene Datenbank"

echo "== entfernen"
"${apt_get[@]}" purge vardel
find /usr -xdev | sort > "$arbeit/usr-nachher"
neu="$(comm -13 "$arbeit/usr-vorher" "$arbeit/usr-nachher")"
[ -z "$neu" ] || fehler "nach dem Entfernen neu unter /usr: $neu"
while IFS= read -r p; do
    [ -e "$p" ] || [ -L "$p" ] || continue
    [ -d "$p" ] && [ ! -L "$p" ] && dpkg-query -S "$p" > /dev/null 2>&1 && continue
    fehler "nach dem Entfernen noch vorhanden: $p"
done < "$arbeit/dateien"
echo "paket-test.sh: Paket gebaut, geprüft, installiert, gestartet und rückstandslos entfernt"
