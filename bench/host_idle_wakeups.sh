#!/usr/bin/env bash
# Wake-ups of an idle pellamy-host: one player logged in, nobody doing anything. Counts the
# context switches of all the host's threads over a quiet spell (expected: none).
#   bash bench/host_idle_wakeups.sh [build folder] [seconds]
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
out=$(mktemp)
"$build/pellamy-host" --port 0 >"$out" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$out"' EXIT
until grep -q 'Listening on port' "$out"; do sleep 0.1; done
port=$(sed -n 's/.*Listening on port \([0-9]*\).*/\1/p' "$out")
python3 - "$port" "$pid" "$seconds" <<'PY'
import glob, socket, sys, time
port, pid, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
player = socket.create_connection(("127.0.0.1", port))
player.recv(100)
player.sendall(b"CMD_logininfo+1+1.0.2+Idle\xff\xff")
time.sleep(1)

def switches():
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        with open(status) as f:
            for line in f:
                if "ctxt_switches" in line:
                    total += int(line.split()[1])
    return total

before = switches()
time.sleep(seconds)
after = switches()
print(f"{(after - before) / seconds:.2f} wake-ups per second "
      f"({after - before} context switches in {seconds:.0f} s)")
PY
