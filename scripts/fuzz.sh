#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build for a short while (seconds per target: $1, default
# 10), as many at once as there are cores (each target is one process on one core). Each
# target's verdict is printed as soon as it finishes (with the end of its log when it failed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/leak_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Fuzzes one target into its own corpus; its log and verdict land in $work, and the verdict
# is printed (one line, written at once, so lines of targets finishing together do not mix).
fuzz_one() {
    local target=$1 name verdict=clean
    name=$(basename "$target")
    mkdir "$work/$name.corpus"
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$work/$name.corpus" \
        >"$work/$name.log" 2>&1 || verdict=FAILED
    echo "$verdict" >"$work/$name.verdict"
    echo "$name: $verdict"
}

jobs_at_once=$(nproc)
echo "Fuzzing every target for $seconds s, $jobs_at_once at once:"
targets=()
for target in "$root"/build-sanitize/fuzz/fuzz_*; do
    [[ -x "$target" ]] || continue
    targets+=("$target")
    while (($(jobs -rp | wc -l) >= jobs_at_once)); do wait -n || true; done
    fuzz_one "$target" &
done
wait

# The logs of the targets that failed (or left no verdict), after every verdict.
status=0
for target in "${targets[@]}"; do
    name=$(basename "$target")
    verdict=$(cat "$work/$name.verdict" 2>/dev/null || echo FAILED)
    if [[ "$verdict" != clean ]]; then
        echo "$name: $verdict; the end of its log:"
        tail -40 "$work/$name.log"
        status=1
    fi
done
exit $status
