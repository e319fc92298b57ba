#!/usr/bin/env bash
# Configures and builds kordan into a build folder.
# Usage: scripts/build.sh [--sanitize] ; prints the build folder on its last line.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="$top/build"
flags=()
if [ "${1:-}" = "--sanitize" ]; then
    dir="$top/build-asan"
    flags+=(-DKORDAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
    flags+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
# A compiler cache, where one is installed, makes rebuilds in other checkouts cheap.
if command -v ccache >/dev/null 2>&1; then
    flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
echo "$dir"
