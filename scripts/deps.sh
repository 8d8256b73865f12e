#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Navorel need, when
# they are missing. As root it runs apt-get itself; otherwise it prints the apt-get line
# to run and stops.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-svg-dev libgl-dev
    libgeographiclib-dev
    libgeos-dev libgdal-dev gdal-bin
    libcli11-dev nlohmann-json3-dev libtomlplusplus-dev libssl-dev
    fonts-liberation
    poppler-utils
    xvfb xauth
    desktop-file-utils
    clang-14 libclang-rt-14-dev clang-format
    locales
    python3-numpy
)

# The text reader's test of locale independence runs under a locale with a decimal comma.
decimalCommaLocale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'
}
generateLocale() {
    if ! decimalCommaLocale; then
        echo "Generating the locale de_DE.UTF-8" >&2
        localedef -i de_DE -f UTF-8 de_DE.UTF-8
    fi
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then generateLocale; fi
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    generateLocale
else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
