#!/usr/bin/env bash
# Installs the build into a scratch root and checks what lands where (the user guide as a
# whole), then starts the installed program and checks that it keeps its store in the user's
# data folder.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
scratch="$(mktemp -d)"
program=""
cleanup() {
    if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null

expected="usr/bin/kordan
usr/bin/kordan-sim
usr/share/applications/kordan.desktop
usr/share/icons/hicolor/scalable/apps/kordan.svg
usr/share/kordan/erc.txt"
actual="$(cd "$scratch/root" && find . \( -type f -o -type l \) ! -path './usr/share/kordan/help/*' |
    sed 's|^\./||' | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "installed files differ:
$actual"
# The user guide, whole, where the installed program looks for its start page.
[ -s "$scratch/root/usr/share/kordan/help/index.html" ] || fail "no start page of the guide"
diff -r "$source/doc/help" "$scratch/root/usr/share/kordan/help" >/dev/null ||
    fail "the installed guide differs from doc/help"

[ -x "$scratch/root/usr/bin/kordan" ] || fail "kordan is not executable"
[ -x "$scratch/root/usr/bin/kordan-sim" ] || fail "kordan-sim is not executable"
cmp -s "$source/erc.txt" "$scratch/root/usr/share/kordan/erc.txt" || fail "erc.txt differs"

desktop="$scratch/root/usr/share/applications/kordan.desktop"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
grep -qx 'Name=Кордан 3' "$desktop" || fail "no Russian name"
grep -q '^Comment=.*СинхроЧасов' "$desktop" || fail "no Russian comment"
grep -qx 'Categories=Utility;' "$desktop" || fail "not in the category Utility"
grep -qx 'Exec=kordan' "$desktop" || fail "Exec is not kordan"
grep -qx 'Icon=kordan' "$desktop" || fail "Icon is not kordan"
grep -q '<svg' "$scratch/root/usr/share/icons/hicolor/scalable/apps/kordan.svg" || fail "icon is no SVG"

# The installed program keeps its files in the data folder, not beside itself.
mkdir -p "$scratch/runtime"
chmod 700 "$scratch/runtime"
XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
    "$scratch/root/usr/bin/kordan" >"$scratch/kordan.log" 2>&1 &
program=$!
for _ in $(seq 200); do
    [ -s "$scratch/data/kordan/kordan.dbs" ] && break
    kill -0 "$program" 2>/dev/null || { cat "$scratch/kordan.log" >&2; fail "the program ended"; }
    sleep 0.1
done
[ -s "$scratch/data/kordan/kordan.dbs" ] || fail "no store in the data folder"
beside="$(find "$scratch/root/usr/bin" -type f ! -name kordan ! -name kordan-sim)"
[ -z "$beside" ] || fail "files beside the installed program: $beside"
echo "installed files and data folder as expected"
