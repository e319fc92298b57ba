#!/usr/bin/env bash
# Makes the pictures of the user guide (doc/help/img/*.png) anew with the program itself.
#
# Builds kordan and kordan-sim, starts them in an X server of their own (Xvfb) with the
# demonstration scenario (demo/scenario.json), goes through a supervisor's shift with the
# mouse and the keyboard (scripts/help_screenshots.py) and captures every tab. Run it after a
# change of the window and commit the pictures it writes.
#
# Besides the build's packages (scripts/deps.sh) it needs these Debian packages, installed
# here when missing: xvfb xauth xdotool imagemagick pngquant dbus at-spi2-core
# python3-pyatspi gir1.2-atspi-2.0. The script is no part of the tests or of CI: its
# pictures are committed, and making them takes a minute and an X server.
#
# Usage: scripts/help-screenshots.sh [OUT_DIR]      (default: doc/help/img)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$top/doc/help/img}")"

bash "$top/scripts/deps.sh"
TOOLS=(xvfb xauth xdotool imagemagick pngquant dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0)
missing=()
for p in "${TOOLS[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

dir="$top/build"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target kordan kordan-sim

# The program as a Russian user sees it: Qt takes numbers and dates from LANG with locale
# data of its own. The controls are found through the accessibility bus, by their captions.
export LANG=ru_RU.UTF-8
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Runs a picture script in an X server of the given screen size with an accessibility bus.
shots() {
    local screen="$1"
    shift
    dbus-run-session -- xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
        set -euo pipefail
        /usr/libexec/at-spi-bus-launcher --launch-immediately &
        bus=$!
        trap "kill $bus 2>/dev/null || true" EXIT
        sleep 1
        /usr/bin/python3 "$@"
    ' shots "$@"
}
shots 2200x900 "$top/scripts/help_screenshots.py" --bin "$dir/bin" \
    --scenario "$top/demo/scenario.json" --out "$out"
# The tab "Обходы" at the smallest window, 800 x 600, with the demo's routes loaded.
shots 800x600 "$top/scripts/help_rounds_screenshots.py" --bin "$dir/bin" \
    --scenario "$top/demo/scenario.json" --routes "$top/demo/routes.json" --out "$out"
du -ch "$out"/*.png | tail -n 1
