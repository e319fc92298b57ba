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
usr/share/doc/kordan/changelog.gz
usr/share/doc/kordan/copyright
usr/share/icons/hicolor/scalable/apps/kordan.svg
usr/share/kordan/demo/routes.json
usr/share/kordan/demo/scenario.json
usr/share/kordan/erc.txt
usr/share/man/man1/kordan-sim.1.gz
usr/share/man/man1/kordan.1.gz
usr/share/metainfo/kordan.metainfo.xml"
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

cmp -s "$source/demo/scenario.json" "$scratch/root/usr/share/kordan/demo/scenario.json" ||
    fail "the demonstration's scenario differs"
root="$scratch/root/usr"
for page in kordan kordan-sim; do
    zcat "$root/share/man/man1/$page.1.gz" | grep -q "^\.TH" || fail "no manual page $page"
done
zcat "$root/share/doc/kordan/changelog.gz" | head -n 1 | grep -q "^kordan (" ||
    fail "the changelog has no Debian heading"
grep -q "<id>kordan</id>" "$root/share/metainfo/kordan.metainfo.xml" || fail "no metainfo id"
grep -q "<screenshot" "$root/share/metainfo/kordan.metainfo.xml" || fail "no screenshot"

# --help and --version answer on the terminal: no display, no data folder.
for program in kordan kordan-sim; do
    for option in --help --version; do
        out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_DATA_HOME="$scratch/quiet" \
            "$root/bin/$program" "$option" 2>&1)" || fail "$program $option failed: $out"
        case "$option" in
        --help) echo "$out" | grep -q -- "--trace" || fail "$program --help: $out" ;;
        --version) echo "$out" | grep -qE "^$program [0-9]+(\.[0-9]+)+$" ||
            fail "$program --version: $out" ;;
        esac
    done
done
[ ! -e "$scratch/quiet" ] || fail "--help or --version made a data folder"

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
[ "$(stat -c %a "$scratch/data/kordan")" = 700 ] || fail "the data folder is open to others"
beside="$(find "$scratch/root/usr/bin" -type f ! -name kordan ! -name kordan-sim)"
[ -z "$beside" ] || fail "files beside the installed program: $beside"
kill "$program"
wait "$program" 2>/dev/null || true
program=""

# The demonstration: the simulator and the program on it, with a data folder of its own.
XDG_DATA_HOME="$scratch/trainee" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
    "$root/bin/kordan" --demo --trace "$scratch/demo.trace" >"$scratch/demo.log" 2>&1 &
program=$!
demo="$scratch/trainee/kordan/demo"
for _ in $(seq 300); do
    [ -s "$demo/kordan.dbs" ] && grep -q '^ready ' "$demo/demo-reader.log" 2>/dev/null && break
    kill -0 "$program" 2>/dev/null || { cat "$scratch/demo.log" >&2; fail "the demo ended"; }
    sleep 0.1
done
grep -q '^ready ' "$demo/demo-reader.log" 2>/dev/null || fail "the demo's simulator is not ready"
[ -s "$demo/kordan.dbs" ] || fail "no store in the demo's folder"
grep -qx "COM16=$demo/reader" "$demo/kordan.ini" || fail "COM16 does not lead to the simulator"
[ -e "$demo/reader" ] || fail "no link to the simulator's adapter"
[ ! -e "$scratch/trainee/kordan/kordan.dbs" ] || fail "the demo opened the real store"
# The program's poll finds the simulator's adapter: a session on COM16 and the adapter set up.
for _ in $(seq 100); do
    grep -q '^[0-9.]* call setup [0-9]* = 1$' "$scratch/demo.trace" 2>/dev/null && break
    sleep 0.1
done
grep -q '^[0-9.]* call startSession 16 = [1-9]' "$scratch/demo.trace" ||
    fail "the demo's program opened no session on the simulator's port"
grep -q '^[0-9.]* call setup [0-9]* = 1$' "$scratch/demo.trace" ||
    fail "the demo's program did not set the simulator's adapter up"
simulator=""
for child in /proc/[0-9]*; do
    if [ "$(cat "$child/comm" 2>/dev/null)" = kordan-sim ] &&
        [ "$(cut -d' ' -f4 "$child/stat" 2>/dev/null)" = "$program" ]; then
        simulator="${child#/proc/}"
    fi
done
[ -n "$simulator" ] || fail "the simulator is not the program's child"
# A killed program takes its simulator with it.
kill -9 "$program"
wait "$program" 2>/dev/null || true
program=""
for _ in $(seq 50); do kill -0 "$simulator" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$simulator" 2>/dev/null || fail "the simulator outlived the program"
echo "installed files, data folder and demonstration as expected"
