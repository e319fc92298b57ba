#!/usr/bin/env bash
# Installs what is missing, builds kordan and starts it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
bash "$top/scripts/deps.sh"
dir="$(bash "$top/scripts/build.sh" | tail -n 1)"
exec "$dir/bin/kordan"
