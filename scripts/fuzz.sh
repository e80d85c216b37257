#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build for a short while (seconds per target: $1, default 10).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/leak_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
for target in "$root"/build-sanitize/fuzz/fuzz_*; do
    [[ -x "$target" ]] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" >"$corpus.log" 2>&1; then
        echo "$name: clean"
    else
        echo "$name: FAILED"
        tail -40 "$corpus.log"
        status=1
    fi
    rm -rf "$corpus" "$corpus.log"
done
exit $status
