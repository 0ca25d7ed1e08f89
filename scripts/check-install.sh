#!/usr/bin/env bash
# Checks the installed game, built in the folder given (build/ by default): installs it
# into a scratch DESTDIR and validates the desktop entry, the metadata, the manual pages
# and the service; starts the installed program under its own X server with a fresh home
# and checks that it logs in solo and keeps its files in the user's data folder; builds
# the Debian package and checks its contents.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
app_id=org.pellamy.Pellamy

scratch=$(mktemp -d)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$scratch"' EXIT
dest=$scratch/root
fail() {
    echo "check-install: $*" >&2
    exit 1
}

DESTDIR=$dest cmake --install "$build" >/dev/null
usr=$dest/usr
[[ -x $usr/games/pellamy && -x $usr/games/pellamy-host && -x $usr/games/pellamy-tally &&
    -x $usr/games/orbecklobby ]] ||
    fail "the programs are not in $usr/games"

# The sound output, a module the game opens at its first sound: where the game looks for
# it, and with every library it needs found.
sought=$(strings "$usr/games/pellamy" | grep -m 1 '/libpellamy-sound\.so$' || true)
[[ -n $sought && -f $usr/games/$sought ]] ||
    fail "the sound module is not where the game looks for it ($usr/games/$sought)"
sound_module=$(realpath "$usr/games/$sought")
! ldd "$sound_module" | grep -q 'not found' || fail "$sound_module: $(ldd "$sound_module")"
! ldd "$usr/games/pellamy" | grep -q 'libQt6Multimedia' ||
    fail "the installed game links Qt Multimedia itself"

desktop-file-validate "$usr/share/applications/$app_id.desktop"
desktop-file-validate "$usr/share/applications/org.pellamy.OrbeckLobby.desktop"
# The lobby starts without a display for its usage, and sits beside the game, where
# "Play with Others" looks first.
"$usr/games/orbecklobby" --help | grep -q '^usage: orbecklobby' ||
    fail "the installed lobby does not start"
# Invitation links (pellamy://ADDRESS) reach the game: the desktop's cache of handlers,
# built from the installed entry, names it for the scheme, and the entry passes the link on.
update-desktop-database "$usr/share/applications"
grep -qxE "x-scheme-handler/pellamy=$app_id\.desktop;?" "$usr/share/applications/mimeinfo.cache" ||
    fail "the desktop entry does not handle pellamy:// links"
grep -qx 'Exec=pellamy %u' "$usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not pass the link to the program"
appstreamcli validate --no-net --explain "$usr/share/metainfo/$app_id.metainfo.xml"
for page in "$usr"/share/man/man6/pellamy*.6 "$usr"/share/man/man6/orbecklobby.6; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$page: $warnings"
done
for size in 16 32 48 64 128 256; do
    [[ -f $usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png ]] || fail "no ${size}px icon"
done
[[ -f $usr/share/icons/hicolor/scalable/apps/$app_id.svg ]] || fail "no scalable icon"
# The unit as installed, checked against the programs and manual pages of the scratch
# root (outside it, /usr/games/pellamy-host does not exist yet).
mkdir -p "$scratch/unit"
sed "s|/usr/games/|$usr/games/|" "$usr/lib/systemd/system/pellamy-host.service" \
    >"$scratch/unit/pellamy-host.service"
verify=$(MANPATH="$usr/share/man" systemd-analyze verify "$scratch/unit/pellamy-host.service" 2>&1)
[[ -z $verify ]] || fail "pellamy-host.service: $verify"

# The installed program, as a new user starts it from the menu.
home=$scratch/home
mkdir -p "$home/tmp"
before=$(ls "$usr/games")
# In a network of its own where the system allows one, so a game being played on this
# machine (on 7772) neither stops the check nor is disturbed by it.
netns=()
if command -v ip >/dev/null && unshare -rn true 2>/dev/null; then
    netns=(unshare -rn sh -c 'ip link set lo up && exec "$@"' sh)
fi
"${netns[@]}" env -i HOME="$home" TMPDIR="$home/tmp" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    PELLAMY_CHAT_LOG="$home/chat.log" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$usr/games/pellamy" >"$scratch/run.log" 2>&1 &
runner=$!
for _ in $(seq 1 300); do
    grep -q "You are Connected." "$home/chat.log" 2>/dev/null && break
    sleep 0.1
done
grep -q "You are Connected." "$home/chat.log" 2>/dev/null || {
    cat "$scratch/run.log" >&2
    fail "the installed program did not log in to its solo game"
}
# SIGTERM closes the window as "Exit" does; xvfb-run ends when the program has.
pkill -TERM -f "^$usr/games/pellamy\$" || true
wait "$runner" || true
data=$home/.local/share/Pellamy
[[ -f $data/Quintelltally.tld ]] || fail "the tally is not in the user's data folder $data"
[[ "$(ls "$usr/games")" == "$before" ]] || fail "the program wrote beside itself in $usr/games"

# The Debian package.
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/pellamy_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/games/pellamy ./usr/games/pellamy-host ./usr/games/pellamy-tally \
    ./usr/games/orbecklobby ./usr/share/applications/org.pellamy.OrbeckLobby.desktop \
    ./usr/share/man/man6/orbecklobby.6 "./usr/share/applications/$app_id.desktop" \
    "./usr/share/metainfo/$app_id.metainfo.xml" \
    "./usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" ./usr/share/man/man6/pellamy.6 \
    ./usr/share/man/man6/pellamy-host.6 ./usr/share/man/man6/pellamy-tally.6 \
    ./usr/lib/systemd/system/pellamy-host.service ./usr/share/doc/pellamy/LICENSE \
    ".${sound_module#"$dest"}"; do
    grep -q " $path\$" <<<"$contents" || fail "$deb lacks $path"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "$deb names no Qt dependency"
dpkg-deb -f "$deb" Depends | grep -q libavahi-client3 || fail "$deb names no Avahi dependency"
dpkg-deb -f "$deb" Depends | grep -q libqt6multimedia6 ||
    fail "$deb names no Qt Multimedia dependency for its sound module"
echo "check-install: the installed game and $(basename "$deb") are complete"
