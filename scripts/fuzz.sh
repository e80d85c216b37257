#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build for a short while (seconds per target: $1, default
# 10), as many at once as there are cores (each target is one process on one core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/leak_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Fuzzes one target into its own corpus; its log and verdict land in $work.
fuzz_one() {
    local target=$1 name
    name=$(basename "$target")
    mkdir "$work/$name.corpus"
    if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$work/$name.corpus" \
        >"$work/$name.log" 2>&1; then
        echo clean >"$work/$name.verdict"
    else
        echo FAILED >"$work/$name.verdict"
    fi
}

jobs_at_once=$(nproc)
targets=()
for target in "$root"/build-sanitize/fuzz/fuzz_*; do
    [[ -x "$target" ]] || continue
    targets+=("$target")
    while (($(jobs -rp | wc -l) >= jobs_at_once)); do wait -n || true; done
    fuzz_one "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
    name=$(basename "$target")
    verdict=$(cat "$work/$name.verdict" 2>/dev/null || echo FAILED)
    echo "$name: $verdict"
    if [[ "$verdict" != clean ]]; then
        tail -40 "$work/$name.log"
        status=1
    fi
done
exit $status
