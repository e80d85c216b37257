#!/usr/bin/env bash
# Runs every benchmark program of a build once, every case at the least time, and fails when one
# no longer runs: a program that ends with another status than 0 or leaves no report, or a case
# that reports an error (the library still ends with status 0 then). scripts/bench.sh runs it in
# CI; it reads no figure.
#
#   bench/run_programs_once.sh <build folder>
#
# Every executable bench/bench_* of the build is run, several at once, except the minimal window
# and music programs, which are the references other benchmarks start. Prints each program's
# verdict and time as it ends, then, when any failed, the end of each failed one's output.
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=()

# The cases of Google Benchmark report $1 (JSON) that reported an error, one a line with its
# message; fails when the report cannot be read or holds no case.
errors_in_report() {
    python3 - "$1" <<'PYTHON'
import json, sys
try:
    with open(sys.argv[1]) as report_file:
        cases = json.load(report_file).get("benchmarks", [])
except (OSError, ValueError):
    sys.exit(1)
for case in cases:
    if case.get("error_occurred"):
        print("%s: %s" % (case["name"], case.get("error_message", "")))
sys.exit(0 if cases else 1)
PYTHON
}

# Runs program $1 once; its verdict ("ok" or why it failed) goes to $work/<name>.verdict and is
# printed as one line, written at once, so that lines of programs ending together do not mix.
run_one() {
    local program=$1 name log started status=0 verdict="" errors
    name=$(basename "$program")
    log=$work/$name.log
    started=$SECONDS
    # --benchmark_min_time=0 stops a case after its first iteration, unless the case fixes its
    # own iterations or time; the installed library (1.7) takes seconds, without a unit.
    "$program" --benchmark_min_time=0 --benchmark_out="$work/$name.json" \
        --benchmark_out_format=json >"$log" 2>&1 || status=$?
    if ((status != 0)); then
        verdict="ended with status $status"
    elif ! errors=$(errors_in_report "$work/$name.json"); then
        verdict="left no report"
    elif [[ -n $errors ]]; then
        verdict="a case reported an error: ${errors//$'\n'/; }"
    fi
    echo "${verdict:-ok}" >"$work/$name.verdict"
    if [[ -n $verdict ]]; then
        echo "$name: FAILED ($verdict), $((SECONDS - started)) s"
    else
        echo "$name: ok, $((SECONDS - started)) s"
    fi
}

# Half as many programs at once as there are cores: the start benchmarks run several threads,
# and the figures are not read, so programs sharing a core only take longer.
jobs_at_once=$((($(nproc) + 1) / 2))
# The programs that take minutes start first, so that the stage ends soon after the longest.
long_first=(bench_save bench_data_load bench_chained_links bench_startup bench_first_music
    bench_download bench_big_game)
programs=()
for name in "${long_first[@]}"; do
    [[ -f $build/bench/$name && -x $build/bench/$name ]] && programs+=("$build/bench/$name")
done
for program in "$build"/bench/bench_*; do
    [[ -f $program && -x $program ]] || continue
    name=$(basename "$program")
    [[ $name == bench_minimal_* || " ${long_first[*]} " == *" $name "* ]] && continue
    programs+=("$program")
done
for program in "${programs[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs_at_once)); do wait -n || true; done
    run_one "$program" &
done
wait
if ((${#programs[@]} == 0)); then
    echo "no benchmark program in $build/bench"
    exit 1
fi
for program in "${programs[@]}"; do
    name=$(basename "$program")
    verdict=$(cat "$work/$name.verdict" 2>/dev/null || echo "left no verdict")
    [[ $verdict == ok ]] && continue
    failures+=("$name: $verdict")
    echo "--- $name (the end of its output):"
    tail -n 30 "$work/$name.log"
done
if ((${#failures[@]} > 0)); then
    echo "Benchmark programs that failed: ${#failures[@]} of ${#programs[@]}"
    printf '  %s\n' "${failures[@]}"
    exit 1
fi
echo "Every benchmark program ran: ${#programs[@]}"
