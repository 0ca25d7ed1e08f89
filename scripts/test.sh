#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit, widget,
# integration and end-to-end tests, the installed game and its Debian package, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each
# fuzzer over its saved corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

jobs=$(nproc)
fuzz_seconds=${PELLAMY_FUZZ_SECONDS:-20}
summary=()

run_ctest() { # build folder, label
    local log
    log=$(mktemp)
    (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" \
        --timeout 300) | tee "$log"
    summary+=("$2: $(grep -E 'tests passed' "$log" | tail -n 1)")
    rm -f "$log"
}

echo "== format"
# A checkout lists its own sources; an unpacked copy (or a system without git) is searched.
if command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h'
else
    find src tests fuzz bench tools \( -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run --Werror

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLAMY_WERROR=ON \
    -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build
echo "== tests"
run_ctest build tests

echo "== installed game and Debian package"
bash scripts/check-install.sh build
summary+=("installed game: checked")

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLAMY_SANITIZE=ON \
    -DPELLAMY_BENCH=OFF -DPELLAMY_WERROR=ON
cmake --build build-asan
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build-asan sanitizers

echo "== fuzzers (${fuzz_seconds}s each)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELLAMY_FUZZ=ON
cmake --build build-fuzz
fuzzers=0
for target in fuzz/*.cpp; do
    name=$(basename "$target" .cpp)
    [[ "$name" == replay_main ]] && continue
    work=$(mktemp -d)
    (cd build-fuzz && "./fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
        -artifact_prefix="$work/" -print_final_stats=0 "$work" "../fuzz/corpus/$name")
    rm -rf "$work"
    fuzzers=$((fuzzers + 1))
done
summary+=("fuzzers: $fuzzers ran without a finding")

echo "== summary"
printf '%s\n' "${summary[@]}"
total=0
for line in "${summary[@]}"; do
    n=$(sed -nE 's/.*out of ([0-9]+).*/\1/p' <<<"$line")
    total=$((total + ${n:-0}))
done
echo "$total passed, 0 failed"
