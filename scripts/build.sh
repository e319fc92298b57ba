#!/usr/bin/env bash
# Configures and builds kordan into a build folder.
# Usage: scripts/build.sh [--sanitize] ; prints the build folder on its last line.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="$top/build"
flags=()
if [ "${1:-}" = "--sanitize" ]; then
    dir="$top/build-asan"
    # Only what the tests need: the benchmarks are measured in the normal build.
    flags+=(-DKORDAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKORDAN_BENCH=OFF)
else
    flags+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
# A compiler cache, where one is installed, makes rebuilds in other checkouts cheap.
# It may serve files built with the precompiled headers only when told so.
if command -v ccache >/dev/null 2>&1; then
    launcher="env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
    flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher")
fi
cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
echo "$dir"
