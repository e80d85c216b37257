#!/usr/bin/env bash
# Runs every fuzz target of the sanitizer build for a short while (seconds per target: $1, default
# 10), as many at once as there are cores (each target is one process on one core). Each
# target's verdict is printed as soon as it finishes (with the end of its log when it failed).
#
# Each target starts from its kept corpus, fuzz/corpus/<target>/ (small valid inputs of each
# form it reads, and every input a longer run found), so that a short run starts where longer
# runs reached. The kept folder is only read: what a run finds goes to a scratch folder named
# first, which is thrown away at the end. A target without a kept folder starts from nothing
# (tests/scripts/check_fuzz_corpus.py fails on it). A crashing input is written to the current
# folder as crash-<hash> (leak-, timeout-, oom- likewise).
#
# A long run of one target (3 minutes on the code an issue changes, before closing it), then the
# inputs it found that reach new code merged into the kept folder. A merge adds only inputs that
# reach something the folder does not; counting edges alone (-use_counters=0) and choosing the
# fewest inputs (-set_cover_merge=1, a -merge=1 that keeps fewer) keeps the folder small. Review
# what it adds; a file stays under 100 KB:
#
#   build-sanitize/fuzz/fuzz_X -max_total_time=180 -rss_limit_mb=2048 /tmp/found fuzz/corpus/fuzz_X
#   build-sanitize/fuzz/fuzz_X -set_cover_merge=1 -use_counters=0 fuzz/corpus/fuzz_X /tmp/found
#
# A crash, leak or timeout input goes into the kept folder once it is mended.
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
    local corpora=("$work/$name.corpus")
    [[ -d "$root/fuzz/corpus/$name" ]] && corpora+=("$root/fuzz/corpus/$name")
    "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "${corpora[@]}" \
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
