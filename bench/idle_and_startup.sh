#!/usr/bin/env bash
# The hosting instance at rest and its start-up, measured on the real program under a
# private X server:
#   idle: build/pellamy with no arguments (a solo table, logged in, no game started)
#         over a quiet spell: the process's CPU time (utime + stime, ended threads
#         included), and per thread that lives through the spell its time on the CPU
#         (schedstat, in nanoseconds) and its wake-ups (voluntary and involuntary context
#         switches);
#   start-up: from the start of the process to the chat line "You are Connected.", over
#         several runs, median and range;
#   beside an empty window: a solo start against an empty Qt main window of the same size
#         (bench_empty_window, built with the same compiler and flags), started in turns
#         in the same run on the same display: the time from the start of the process to
#         its mapped main window, and its resident (VmRSS) and proportional (Pss, from
#         smaps_rollup) memory 2 s after the start, medians over the runs, with the ratio
#         of the start times and the differences in memory.
#   bash bench/idle_and_startup.sh [build folder] [idle seconds] [start-up runs] [side-by-side runs]
# An idle spell of 0 seconds leaves the idle part out. Nothing here fails on a figure: it
# prints. The machine's load at the start and the end is printed with the figures, since
# only figures of one run on a quiet machine compare.
# The program hosts on port 7772, so nothing else may hold that port while it runs.
set -euo pipefail
build=${1:-build}
idle_seconds=${2:-30}
runs=${3:-9}
side_runs=${4:-7}
binary="$build/pellamy"
empty="$build/bench/bench_empty_window"
watch="$build/bench/bench_start_watch"
for program in "$binary" "$empty" "$watch"; do
    [[ -x $program ]] || { echo "no $program: build first" >&2; exit 1; }
done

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

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# The empty window and the game take turns, so a spell of load elsewhere on the machine
# falls on both alike.
echo "solo start beside an empty main window ($side_runs runs each, in turns):"
: >"$work/side.empty"
: >"$work/side.game"
for run in $(seq 1 "$side_runs"); do
    "$watch" --title Pellamy -- "$empty" >>"$work/side.empty" 2>"$work/side.err" ||
        { cat "$work/side.err" >&2; exit 1; }
    mkdir -p "$work/side$run"
    PELLAMY_HOME="$work/side$run" "$watch" --title Pellamy -- "$binary" \
        >>"$work/side.game" 2>"$work/side.err" || { cat "$work/side.err" >&2; exit 1; }
done
python3 - "$work/side.empty" "$work/side.game" <<'PY'
import statistics, sys
def read(path):
    rows = [list(map(float, line.split())) for line in open(path) if line.strip()]
    return [[r[i] for r in rows] for i in range(3)]
empty, game = read(sys.argv[1]), read(sys.argv[2])
med = statistics.median
print(f"  start to mapped window, median (min-max) ms: empty {med(empty[0]):.0f} "
      f"({min(empty[0]):.0f}-{max(empty[0]):.0f}), game {med(game[0]):.0f} "
      f"({min(game[0]):.0f}-{max(game[0]):.0f}); ratio {med(game[0]) / med(empty[0]):.2f}")
for name, i in (("resident (VmRSS)", 1), ("proportional (Pss)", 2)):
    e, g = med(empty[i]) / 1024, med(game[i]) / 1024
    print(f"  {name} 2 s after start, median MiB: empty {e:.1f}, game {g:.1f}; "
          f"difference {g - e:.1f}")
PY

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

if (( idle_seconds == 0 )); then
    echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi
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
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
