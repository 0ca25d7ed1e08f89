#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Pellamy need.
# Does nothing (and touches no package list) when everything is already there.
set -euo pipefail

packages=(
    # build
    g++ cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
    # libraries
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6multimedia6 qt6-qpa-plugins
    libgl-dev libjpeg62-turbo-dev libcurl4-openssl-dev liblz4-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
    # end-to-end tests type on the private X server and find windows by title
    libx11-dev libxtst-dev
    # the end-to-end tests read window titles, places and stacking from the X server
    x11-utils
    # metric-compatible fonts for the families the windows name
    fonts-liberation
    # the installed game's checks (scripts/check-install.sh) and its Debian package:
    # validators of the desktop entry, the metadata, the manual pages and the service,
    # and what CPack needs to work out the package's dependencies
    desktop-file-utils appstream man-db systemd dpkg-dev file
    # fallbacks, so that a player's name in any script is drawn: DejaVu for Greek,
    # Cyrillic, Arabic, Hebrew, Georgian and symbols, Noto for the scripts of India and
    # South-East Asia, WenQuanYi Micro Hei for Chinese, Japanese and Korean
    fonts-dejavu-core fonts-noto-core fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "deps: installing ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
        as_root=(sudo)
    else
        echo "deps: missing packages and not root: ${missing[*]}" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
