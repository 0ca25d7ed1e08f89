#!/usr/bin/env bash
# The hosting instance at rest and its start-up, measured on the real program under a
# private X server:
#   idle: build/pellamy with no arguments (a solo table, logged in, no game started)
#         over a quiet spell: the process's CPU time (utime + stime, ended threads
#         included), and per thread that lives through the spell its time on the CPU
#         (schedstat, in nanoseconds) and its wake-ups (voluntary and involuntary context
#         switches);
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
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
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
python3 - "$game_pid" "$idle_seconds" <<'PY'
import glob, os, sys, time
pid, seconds = sys.argv[1], float(sys.argv[2])
hz = os.sysconf("SC_CLK_TCK")

def process_ticks():
    # utime and stime (fields 14 and 15) of the whole process, ended threads included.
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])

def threads():
    seen = {}
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(f"{task}/comm") as f:
                name = f.read().strip()
            with open(f"{task}/schedstat") as f:
                ns = int(f.read().split()[0])
            switches = 0
            with open(f"{task}/status") as f:
                for line in f:
                    if "ctxt_switches" in line:
                        switches += int(line.split()[1])
        except FileNotFoundError:
            continue
        seen[os.path.basename(task)] = (name, ns, switches)
    return seen

ticks_before, before = process_ticks(), threads()
time.sleep(seconds)
ticks_after, after = process_ticks(), threads()
kept = before.keys() & after.keys()
cpu_ns = sum(after[t][1] - before[t][1] for t in kept)
wakeups = sum(after[t][2] - before[t][2] for t in kept)
print(f"  CPU {(ticks_after - ticks_before) / hz:.2f} s of process time "
      f"({cpu_ns / 1e6:.1f} ms on the CPU, {100 * cpu_ns / 1e9 / seconds:.3f}% of one core)")
print(f"  {wakeups} wake-ups ({wakeups / seconds:.2f} per second) over {len(kept)} threads:")
for t in sorted(kept, key=int):
    name = before[t][0]
    print(f"    {name:16} {after[t][2] - before[t][2]:6} switches "
          f"{(after[t][1] - before[t][1]) / 1e6:8.2f} ms")
gone, born = before.keys() - after.keys(), after.keys() - before.keys()
if gone or born:
    print(f"  threads ended: {sorted(before[t][0] for t in gone)}, "
          f"started: {sorted(after[t][0] for t in born)}")
PY
stop_game
