#!/usr/bin/env bash
# Remakes docs/orbeck-lobby.png and docs/host-or-join.png, the README's pictures of the
# lists of tables: builds the picture maker in build/ and lets it run four machines of the
# test network (namespaces with their own system bus and Avahi daemon, so it needs root):
# three tables, players logged in from the test program, and on the fourth machine the
# lobby and the game's Host or Join window, offscreen (the game plays a solo game first,
# about a minute).
#   sudo bash tools/make_lobby_screenshot.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ -f $build/CMakeCache.txt ]] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j2 --target pellamy-lobby-screenshot
"$build/tests/e2e/pellamy-lobby-screenshot" docs
