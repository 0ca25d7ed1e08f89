#!/usr/bin/env bash
# Remakes the README's pictures of a game, docs/download-window.png (at the solo start),
# docs/game-in-progress.png and docs/game-winner.png, and of the windows opened after it,
# docs/phrase-editor.png, docs/tally-window.png, docs/help-window.png and
# docs/about-window.png: builds the screenshot player in build/ and lets it play a solo
# game (about a minute, at the computer player's own pace) on the offscreen platform.
#   bash tools/make_screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ -f $build/CMakeCache.txt ]] ||
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j2 --target pellamy-screenshots
QT_QPA_PLATFORM=offscreen "$build/tests/app/pellamy-screenshots" docs
