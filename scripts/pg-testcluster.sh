#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests: "start DIR" creates it in DIR (ICU de-DE, trust
# authentication on 127.0.0.1 only, a free port) and writes DIR/uri with the URI of its
# "postgres" database; "stop DIR" stops it and removes DIR; "restart DIR [fast|immediate]" restarts
# it (immediate: as after a crash, without a shutdown checkpoint).
# Run as root, the cluster belongs to the user postgres (initdb refuses root).
# Fails (non-zero) when the cluster cannot start: the tests that need it then fail, never skip.
set -euo pipefail
aktion="${1:?start|stop|restart DIR}"
modus="${3:-fast}"
dir="$(realpath -m "${2:?DIR}")"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"
[ -x "$bin/initdb" ] || { echo "PostgreSQL (initdb) is not installed" >&2; exit 1; }
als() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$aktion" in
start)
    if [ -f "$dir/uri" ] && als "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
        exit 0 # already running
    fi
    [ -d "$dir/data" ] && als "$bin/pg_ctl" -D "$dir/data" stop -m immediate >/dev/null 2>&1 || true
    rm -rf "$dir"
    mkdir -p "$dir"
    [ "$(id -u)" = 0 ] && chown postgres "$dir"
    als "$bin/initdb" -D "$dir/data" -U vardel --auth=trust --encoding=UTF8 \
        --locale-provider=icu --icu-locale=de-DE --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    # A free port: the first one from a random start that nobody listens on.
    port=$((20000 + RANDOM % 20000))
    while ss -ltnH "sport = :$port" 2>/dev/null | grep -q .; do port=$((port + 1)); done
    als "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
        >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "postgresql://vardel@127.0.0.1:$port/postgres" >"$dir/uri"
    echo "$bin/pg_ctl -D $dir/data" >"$dir/pgctl"
    echo "PostgreSQL test cluster: $(cat "$dir/uri")"
    ;;
restart)
    case "$modus" in fast | immediate) ;; *) echo "restart mode: fast|immediate" >&2; exit 2 ;; esac
    als "$bin/pg_ctl" -D "$dir/data" -w -m "$modus" restart >/dev/null
    ;;
stop)
    [ -d "$dir/data" ] && als "$bin/pg_ctl" -D "$dir/data" -w -m fast stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop|restart DIR [fast|immediate]" >&2
    exit 2
    ;;
esac
