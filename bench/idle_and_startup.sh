#!/usr/bin/env bash
# The hosting instance at rest and its start-up, measured on the real program under a
# private X server:
#   idle: build/pellamy with no arguments (a solo table, logged in, no game started);
#         CPU time (utime + stime of all threads) and wake-ups (voluntary and involuntary
#         context switches of all threads) over a quiet spell;
#   start-up: from the start of the process to the chat line "You are Connected.", over
#         several runs, median and range.
#   bash bench/idle_and_startup.sh [build folder] [idle seconds] [start-up runs]
# The program hosts on port 7772, so nothing else may hold that port while it runs.
set -euo pipefail
build=${1:-build}
idle_seconds=${2:-30}
runs=${3:-9}
binary="$build/pellamy"
[[ -x $binary ]] || { echo "no $binary: build first" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes the display number it chose once it is ready.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# A private run folder: the single-instance socket and the temporary files stay ours.
export TMPDIR="$work" XDG_RUNTIME_DIR="$work"

now_ns() { date +%s%N; }

# Starts the program with its own data folder; sets game_pid, and start_ns to the moment
# just before the process was started.
launch() {
    local run=$1
    mkdir -p "$work/$run"
    : >"$work/$run/chat.log"
    start_ns=$(now_ns)
    PELLAMY_HOME="$work/$run" PELLAMY_CHAT_LOG="$work/$run/chat.log" \
        "$binary" >"$work/$run/out.log" 2>&1 &
    game_pid=$!
}

# Waits for "You are Connected." and prints the nanoseconds since start_ns.
connected_after() {
    local run=$1 deadline=$(( $(now_ns) + 20000000000 ))
    until grep -qx 'You are Connected.' "$work/$run/chat.log"; do
        if (( $(now_ns) > deadline )) || ! kill -0 "$game_pid" 2>/dev/null; then
            echo "run $run never connected:" >&2
            cat "$work/$run/chat.log" "$work/$run/out.log" >&2
            exit 1
        fi
        sleep 0.002
    done
    echo $(( $(now_ns) - start_ns ))
}

stop_game() {
    kill -TERM "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
}

# CPU ticks and context switches of every thread of $game_pid.
cpu_ticks() {
    local total=0 stat
    for stat in /proc/"$game_pid"/task/*/stat; do
        # utime and stime are fields 14 and 15; the name in brackets may hold spaces.
        read -r -a f <<<"$(sed 's/.*) //' "$stat")"
        total=$(( total + f[11] + f[12] ))
    done
    echo "$total"
}
switches() {
    awk '/ctxt_switches/ { n += $2 } END { print n }' /proc/"$game_pid"/task/*/status
}

echo "start-up to \"You are Connected.\" ($runs runs):"
times=()
for run in $(seq 1 "$runs"); do
    launch "start$run"
    ns=$(connected_after "start$run")
    times+=("$(( ns / 1000000 ))")
    stop_game
done
printf '%s\n' "${times[@]}" | sort -n | awk '
    { t[NR] = $1 }
    END {
        median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "  median %d ms (min %d ms, max %d ms; runs: ", median, t[1], t[NR]
    }'
echo "${times[*]} ms)"

echo "idle hosting instance over $idle_seconds s:"
launch idle
connected_after idle >/dev/null
# Let the launch's last events (the settings load, the first paints) finish.
sleep 2
hz=$(getconf CLK_TCK)
ticks_before=$(cpu_ticks)
switches_before=$(switches)
sleep "$idle_seconds"
ticks_after=$(cpu_ticks)
switches_after=$(switches)
stop_game
awk -v t=$(( ticks_after - ticks_before )) -v hz="$hz" -v s="$idle_seconds" \
    -v w=$(( switches_after - switches_before )) 'BEGIN {
    printf "  CPU %.3f s (%.3f%% of one core), %d wake-ups (%.2f per second)\n",
        t / hz, 100 * t / hz / s, w, w / s
}'
