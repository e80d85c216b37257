#!/usr/bin/env bash
# Runs every benchmark once in its quickest form, so that a benchmark that no longer runs is seen
# (CI runs it): every benchmark program with every case once at the least time
# (bench/run_programs_once.sh), then each benchmark script of bench/ on the demo for one short
# round. It reads no figure and judges no speed: a loaded machine moves every figure (the README
# says how to compare two builds). It fails when any of them fails, naming each at the end.
#
#   scripts/bench.sh [build folder]      (default: build/, which it builds first as test.sh does)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir=$(realpath -m "${1:-$root/build}")
"$root/scripts/build.sh" "$dir"
started=$SECONDS
failures=()

# Runs a stage (its command follows its name), its output shown as it comes; a failed one is
# named again at the end.
stage() {
    local name=$1 status=0 begun=$SECONDS
    shift
    echo "== $name"
    "$@" 2>&1 || status=$?
    if ((status != 0)); then
        echo "== $name: FAILED (status $status), $((SECONDS - begun)) s"
        failures+=("$name")
    else
        echo "== $name: ok, $((SECONDS - begun)) s"
    fi
}

pelta=$dir/src/app/pelta
demo=$dir/demo-game
window="window:$dir/bench/bench_minimal_window 640 480 640 480 60"
stage "every benchmark program (bench/run_programs_once.sh)" \
    "$root/bench/run_programs_once.sh" "$dir"
stage idle_under_x.sh "$root/bench/idle_under_x.sh" 1 1 "$demo" "town-quiet:$pelta" \
    "title:$pelta" "$window"
stage frame_instructions_under_x.sh "$root/bench/frame_instructions_under_x.sh" 1 "$demo" \
    "town:$pelta" "$window"
stage present_intervals_under_x.sh "$root/bench/present_intervals_under_x.sh" 2 1 0 "$demo" \
    "$dir/bench/libbench_present_times.so" "$pelta"
# The comparison of two builds, given the same build twice: it must run and read the reports. A
# figure of one round says nothing, so no speed is flagged.
stage compare_builds.py "$root/bench/compare_builds.py" "$dir" "$dir" --rounds 1 \
    --programs bench_messages --min-time 0 --threshold 1000

echo "Benchmarks: $((SECONDS - started)) s"
if ((${#failures[@]} > 0)); then
    echo "Benchmark stages that failed: ${failures[*]}"
    exit 1
fi
echo "Every benchmark ran."
