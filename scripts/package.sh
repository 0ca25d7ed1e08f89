#!/usr/bin/env bash
# Builds the Debian package of Pellamy into build/: installs what is missing, builds a
# release for the /usr prefix and lets CPack make build/pellamy_1.0.2.3_amd64.deb, its
# dependencies worked out by dpkg-shlibdeps. Install it with
#   apt install ./build/pellamy_1.0.2.3_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build --target pellamy pellamy-host pellamy-tally
(cd build && cpack -G DEB >/dev/null)
ls -l build/pellamy_*.deb
