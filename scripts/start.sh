#!/usr/bin/env bash
# Installs what is missing, builds kordan and starts it.
#
# Without an adapter of your own, the first start sets up the demonstration: the reader
# simulator (kordan-sim) starts with the devices of demo/scenario.json, the program's port
# COM16 is mapped to the simulator's terminal, and you put devices on the reader in the
# simulator's window. Later starts do the same as long as COM16 still leads to the
# simulator. Give --no-demo to start the program alone.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/deps.sh"
dir="$(bash "$top/scripts/build.sh" | tail -n 1)"
bin="$dir/bin"
ini="$bin/kordan.ini"
link="$bin/demo-reader"

demo=0
if [ "${1:-}" != "--no-demo" ]; then
    if [ ! -e "$ini" ]; then
        printf '[Port]\nIndex=15\nHandle=1\n[Ports]\nCOM16=%s\n' "$link" >"$ini"
        demo=1
    elif grep -qxF "COM16=$link" "$ini"; then
        demo=1
    fi
fi

if [ "$demo" != 1 ]; then
    exec "$bin/kordan"
fi

# The program first, the simulator a moment later: its window opens over the program's, where
# a newcomer sees it. The program finds the reader at its next poll tick. It runs in the demo
# folder, where its file dialogs open first: the routes file is at hand on the tab "Обходы".
(cd "$top/demo" && exec "$bin/kordan") &
program=$!
sleep 1.5
log="$bin/demo-reader.log"
"$bin/kordan-sim" --scenario "$top/demo/scenario.json" --link "$link" </dev/null >"$log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    grep -q '^ready ' "$log" 2>/dev/null && break
    kill -0 "$sim" 2>/dev/null || { cat "$log" >&2; break; }
    sleep 0.1
done
echo "Demo: the reader simulator is at $link (COM16); put devices on it in its window."
echo "Demo routes: $top/demo/routes.json (tab \"Обходы\", \"Загрузить...\")."
wait "$program"
