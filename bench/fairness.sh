#!/usr/bin/env bash
# Does the program's wait for a busy file starve other SQLite clients (backup tools, reports)?
#
#   bench/fairness.sh [BUILD] [WORKSTATIONS] [ROUNDS] [ANCHOR]
#
# Starts WORKSTATIONS (default 16) program workstations (tests/prove_arbeiter dauer: registering a
# client and storing an order in turn, through the program's own code) on one fresh file, then,
# ROUNDS times (default 15), a plain `sqlite3` process with the shell's busy wait (".timeout
# 20000") that appends one row in a write transaction, and prints how long each waited for the
# write lock. With ANCHOR=shell the workstations are replaced by as many loops of the sqlite3
# shell storing one row each (SQLite's own busy wait on both sides): the anchor for the same load.
set -u
build="${1:-build}"
n="${2:-16}"
runden="${3:-15}"
anker="${4:-}"
dir="$(mktemp -d /var/tmp/fairness-XXXXXX)"
db="$dir/vardel.dat"
"$build/bin/import" /neu "$db" > /dev/null || exit 1
pids=()
aufraeumen() {
    [ "${#pids[@]}" -gt 0 ] && kill "${pids[@]}" 2> /dev/null
    wait 2> /dev/null
}
trap aufraeumen EXIT
for i in $(seq 1 "$n"); do
    if [ "$anker" = shell ]; then
        (while :; do sqlite3 -cmd ".timeout 20000" "$db" \
            "BEGIN IMMEDIATE; INSERT INTO \"T_Uhrzeit\" VALUES ('a$i'); COMMIT;" && echo A; done) \
            > "$dir/w$i.log" 2> /dev/null &
    else
        QT_QPA_PLATFORM=offscreen "$build/tests/prove_arbeiter" dauer "$db" "w$i" \
            > "$dir/w$i.log" 2> /dev/null &
    fi
    pids+=($!)
done
sleep 3
start=$(cat "$dir"/w*.log | wc -l)
t0=$(date +%s%N)
waits=()
fails=0
for r in $(seq 1 "$runden"); do
    s=$(date +%s%N)
    if ! sqlite3 -cmd ".timeout 20000" "$db" \
        "BEGIN IMMEDIATE; INSERT INTO \"T_Wannen\" VALUES ('fremd $r'); COMMIT;" 2> /dev/null; then
        fails=$((fails + 1))
    fi
    e=$(date +%s%N)
    waits+=($(((e - s) / 1000000)))
    sleep 0.2
done
t1=$(date +%s%N)
ende=$(cat "$dir"/w*.log | wc -l)
lebend=0
for p in "${pids[@]}"; do kill -0 "$p" 2> /dev/null && lebend=$((lebend + 1)); done
aufraeumen
pids=()
sortiert=($(printf '%s\n' "${waits[@]}" | sort -n))
mitte=${sortiert[$((${#sortiert[@]} / 2))]}
max=${sortiert[$((${#sortiert[@]} - 1))]}
echo "workstations=$n anchor=${anker:-program} rounds=$runden"
echo "sqlite3 wait ms: median=$mitte max=$max failed=$fails all=${waits[*]}"
echo "workstation stores/s meanwhile: $(((ende - start) * 1000000000 / (t1 - t0)))"
echo "workstations still storing at the end: $lebend of $n (one that was refused a store ends)"
rm -rf "$dir"
