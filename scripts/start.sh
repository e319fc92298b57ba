#!/usr/bin/env bash
# Installs what is missing, builds kordan and starts it.
#
# Until the program has settings of its own (build/bin/kordan.ini), it starts as the
# demonstration (kordan --demo): the reader simulator (kordan-sim) with the devices of
# demo/scenario.json, and the program on it with a data folder of its own (build/bin/demo),
# its port COM16 leading to the simulator. Give --no-demo to start the program alone.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/deps.sh"
dir="$(bash "$top/scripts/build.sh" | tail -n 1)"
bin="$dir/bin"
ini="$bin/kordan.ini"

# Settings an earlier version of this script wrote for its demonstration are none of the
# program's own.
if [ "${1:-}" = "--no-demo" ] ||
    { [ -e "$ini" ] && ! grep -qxF "COM16=$bin/demo-reader" "$ini"; }; then
    exec "$bin/kordan"
fi
echo "Demo: put devices on the reader in the simulator's window; --no-demo starts the program alone."
echo "Demo routes: $top/demo/routes.json (tab \"Обходы\", \"Загрузить...\")."
# In the demo folder, where the program's file dialogs open first: the routes file is at hand.
cd "$top/demo"
exec "$bin/kordan" --demo
