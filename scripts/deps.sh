#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing kordan need.
# Only what is missing is installed, so a second run does nothing and needs no network.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev
    libsqlite3-dev sqlite3
    postgresql libpq-dev openssl
    libgtest-dev libgmock-dev libbenchmark-dev
    tango-icon-theme fonts-dejavu-core
    qt6-translations-l10n
    xvfb xauth
    dpkg-dev desktop-file-utils
    tzdata
    libgsf-1-dev fonts-liberation2
    python3 python3-xlrd poppler-utils
    libreoffice-calc-nogui libreoffice-writer-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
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
