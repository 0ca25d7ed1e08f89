#!/usr/bin/env bash
# Remakes every picture and sound under assets/ (and the sheets in docs/) from
# tools/make_assets.py, installing the Debian packages the generator needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(python3 python3-numpy python3-pil espeak-ng fonts-liberation)
missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
    as_root=()
    [[ $(id -u) -ne 0 ]] && as_root=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -q
    "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian's own interpreter, which sees the packages installed above.
exec /usr/bin/python3 tools/make_assets.py "$@"
