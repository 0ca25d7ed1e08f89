#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Pellamy need, starting
# from a minimal Debian 12 (a container image or `debootstrap --variant=minbase`). Does
# nothing (and touches no package list) when everything is already there.
# The asset generator (tools/make_assets.sh) installs its own Python packages and voice;
# tools/make_screenshots.sh needs nothing beyond what is here.
set -euo pipefail

packages=(
    # compilers and build tools; clang and its runtime build the fuzzers, clang-format
    # is the format check of scripts/test.sh
    g++ cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
    # libraries the program links: Qt widgets, sound, the X11 platform plugin, JPEG
    # board art, libcurl for the lobby download, LZ4, the Avahi client (tables announce
    # themselves and are found on the local network)
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6multimedia6 qt6-qpa-plugins
    libgl-dev libjpeg62-turbo-dev libcurl4-openssl-dev liblz4-dev libavahi-client-dev
    # the discovery tests run machines of their own (network, mount and process namespaces,
    # joined by a bridge), each with its own system bus and Avahi daemon; util-linux's
    # unshare and nsenter come with every Debian system
    avahi-daemon dbus
    # the service database (/etc/services): the program and its tests accept a port by
    # its service name, and a minimal system has none
    netbase
    # unit tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # the end-to-end tests run the real program on a private X server, type on it
    # (XTest) and read window titles, places and stacking from it (xwininfo, xprop)
    xvfb libx11-dev libxtst-dev x11-utils
    # metric-compatible fonts for the families the windows name; a minimal system has
    # no fonts at all
    fonts-liberation
    # the installed game's checks (scripts/check-install.sh) and its Debian package:
    # validators of the desktop entry, the metadata, the manual pages and the service,
    # what CPack needs to work out the package's dependencies, xvfb-run's authority file
    # and the loopback of the installed program's own network (ip)
    desktop-file-utils appstream man-db systemd dpkg-dev file xauth iproute2
    # fallbacks, so that a player's name in any script is drawn: DejaVu for Greek,
    # Cyrillic, Arabic, Hebrew, Georgian and symbols, Noto for the scripts of India and
    # South-East Asia, WenQuanYi Micro Hei for Chinese, Japanese and Korean
    fonts-dejavu-core fonts-noto-core fonts-wqy-microhei
    # the home router's port: the libraries that ask a router to forward it (UPnP IGD,
    # NAT-PMP), and for its tests a real router in a namespace: Debian's miniupnpd with
    # its nftables backend, and nftables itself
    libminiupnpc-dev libnatpmp-dev miniupnpd miniupnpd-nftables nftables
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
