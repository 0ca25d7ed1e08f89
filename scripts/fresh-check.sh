#!/usr/bin/env bash
# Proves the README's promise on a fresh machine: builds a minimal Debian 12 root
# (debootstrap --variant=minbase), copies a clean clone of this checkout's HEAD into it and
# runs scripts/test.sh there as root, which installs what is missing, builds and runs every
# test. Needs root, a Debian package mirror and many minutes; see the README.
#   sudo scripts/fresh-check.sh
# The minimal root and the downloaded packages are kept in the cache folder
# (PELLAMY_FRESH_CACHE, default ~/.cache/pellamy-fresh), so a second run downloads nothing;
# every run starts from the untouched minimal root. PELLAMY_DEBIAN_MIRROR names the mirror
# (default: the first one this machine's apt uses, else deb.debian.org), and
# PELLAMY_FUZZ_SECONDS is passed on to scripts/test.sh.
set -euo pipefail
# Read whole before it runs, so editing the checkout meanwhile cannot change a running check.
{
cd "$(dirname "$0")/.."
checkout=$PWD

if [[ $(id -u) -ne 0 ]]; then
    echo "fresh-check: needs root (debootstrap and chroot)" >&2
    exit 1
fi
git rev-parse --verify -q HEAD >/dev/null || {
    echo "fresh-check: run it from a git checkout" >&2
    exit 1
}

cache=${PELLAMY_FRESH_CACHE:-$HOME/.cache/pellamy-fresh}
base=$cache/bookworm-minbase
debs=$cache/debs
mkdir -p "$cache" "$debs/partial"

default_mirror() {
    local uri
    uri=$(grep -hsE '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
        /etc/apt/sources.list.d/*.list 2>/dev/null |
        grep -oE 'https?://[^ ]*/debian/?( |$)' | head -n 1 | tr -d ' ')
    echo "${uri:-http://deb.debian.org/debian}"
}
mirror=${PELLAMY_DEBIAN_MIRROR:-$(default_mirror)}
mirror=${mirror%/}

if ! command -v debootstrap >/dev/null; then
    echo "fresh-check: installing debootstrap"
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi

started=$(date +%s)
if [[ ! -f $base/.complete ]]; then
    echo "== minimal Debian 12 from $mirror into $base"
    rm -rf "$base"
    debootstrap --variant=minbase --cache-dir="$debs" bookworm "$base" "$mirror"
    touch "$base/.complete"
fi

# Each run works on a copy, so nothing a run installs or builds reaches the next one.
root=$(mktemp -d "$cache/run.XXXXXX")
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
bind() { # source, target inside the root
    mkdir -p "$root$2"
    mount --bind "$1" "$root$2"
    mounted+=("$root$2")
}

echo "== copying the minimal root"
cp -a "$base/." "$root/"
rm -f "$root/.complete"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
EOF

mkdir -p "$root/proc" "$root/sys" "$root/dev"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t sysfs sys "$root/sys" && mounted+=("$root/sys")
bind /dev /dev
bind /dev/pts /dev/pts
mkdir -p "$root/dev/shm"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm" && mounted+=("$root/dev/shm")
# Packages downloaded once serve every later run.
bind "$debs" /var/cache/apt/archives

head=$(git rev-parse HEAD)
echo "== clean clone of ${head:0:12} (uncommitted changes are not part of it)"
git clone -q --no-hardlinks --no-checkout "$checkout" "$root/root/pellamy"
git -C "$root/root/pellamy" checkout -q --detach "$head"

echo "== scripts/test.sh inside the minimal root"
set +e
chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${PELLAMY_FUZZ_SECONDS:+PELLAMY_FUZZ_SECONDS=$PELLAMY_FUZZ_SECONDS} \
    bash /root/pellamy/scripts/test.sh
status=$?
set -e
minutes=$((($(date +%s) - started + 59) / 60))
if ((status == 0)); then
    echo "fresh-check: passed on a minimal Debian 12 in about $minutes minutes"
else
    echo "fresh-check: scripts/test.sh failed ($status) after $minutes minutes" >&2
fi
exit "$status"
}
