#!/usr/bin/env bash
# Starts (or stops) a PostgreSQL server of its own for trying the central store, with its
# data and its Unix socket in one folder and no network access.
# Usage: scripts/central-server.sh start|stop [folder]   (folder: ~/.local/share/kordan/central)
# Needs Debian's postgresql package (scripts/deps.sh installs it). Run it as the user who
# runs kordan; as root the server runs as the system user "postgres".
set -euo pipefail
action="${1:-start}"
dir="$(realpath -m "${2:-$HOME/.local/share/kordan/central}")"
port="${KORDAN_CENTRAL_PORT:-55432}"
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
as=()
if [ "$(id -u)" -eq 0 ]; then as=(runuser -u postgres --); fi

case "$action" in
start)
    mkdir -p "$dir"
    if [ "${#as[@]}" -gt 0 ]; then chown postgres: "$dir"; fi
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        # Only the socket in this folder is open; the admin role needs no password there.
        "${as[@]}" "$bin/initdb" -D "$dir/data" -U kordan_admin -E UTF8 --no-locale \
            --auth-local=trust --auth-host=reject >/dev/null
        printf "listen_addresses = ''\nport = %s\nunix_socket_directories = '%s'\n" \
            "$port" "$dir" >>"$dir/data/postgresql.conf"
    fi
    if ! "${as[@]}" "$bin/pg_ctl" -D "$dir/data" status >/dev/null; then
        "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w start >/dev/null
    fi
    psql -X -q -h "$dir" -p "$port" -U kordan_admin -d postgres -tAc \
        "SELECT 1 FROM pg_database WHERE datname = 'kordan'" | grep -q 1 ||
        psql -X -q -h "$dir" -p "$port" -U kordan_admin -d postgres -c "CREATE DATABASE kordan"
    echo "The server runs. Put this into kordan.ini beside the program (one Site per data folder):"
    echo
    echo "[Central]"
    echo "Connection=host=$dir port=$port dbname=kordan user=kordan_admin"
    echo "Site=$(hostname)"
    ;;
stop)
    "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop
    ;;
*)
    echo "usage: $0 start|stop [folder]" >&2
    exit 2
    ;;
esac
