#!/usr/bin/env bash
# Installs what is missing, builds Pellamy and starts it. Without arguments it sets up a
# solo game against the computer; arguments are passed on (name, host address, "true").
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target pellamy
exec build/pellamy "$@"
