#!/usr/bin/env bash
# Remakes the README's pictures of every window: docs/download-window.png (at the solo
# start), docs/main-window.png, docs/phrase-editor.png and docs/game-options.png before
# the game, docs/game-in-progress.png and docs/game-winner.png during and after it, and
# docs/tally-window.png, docs/spy-list.png, docs/help-window.png, docs/about-window.png and
# docs/host-or-join.png opened from the menus: builds the screenshot player in build/ and
# lets it play a solo game (about a minute, at the computer player's own pace) on the
# offscreen platform. Without an Avahi daemon the Host or Join window's list of tables is
# empty: tools/make_lobby_screenshot.sh remakes that picture with the tables of a test
# network.
#   bash tools/make_screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ -f $build/CMakeCache.txt ]] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j2 --target pellamy-screenshots
QT_QPA_PLATFORM=offscreen "$build/tests/app/pellamy-screenshots" docs
