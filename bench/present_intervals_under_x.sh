#!/usr/bin/env bash
# How evenly a player shows its frames while the player walks in the demo's town, in a window on
# a virtual X display: the intervals between the frames handed to the window (median, 99th
# percentile, largest), each player in turn, round after round, so that the machine's load falls
# on all alike. With <busy cores> > 0 that many busy loops run beside the player the whole time,
# as other programs would.
#
#   bench/present_intervals_under_x.sh <seconds> <rounds> <busy cores> <demo folder> \
#       <present_times library> <pelta>...
#
# Each start of a player plays a new game from the title (two Returns: the name box, then the
# town), waits for the town to fade in, then walks left and right, a second each way, for
# <seconds>. The library (build/bench/libbench_present_times.so, loaded with LD_PRELOAD) writes
# the time of every frame the player hands to the window; only frames that differ from the one
# before are handed over, so a step against a wall would show as a long interval: the walk
# stays in the open square. Ends with status 1 when a player handed over no frames.
set -u
if [[ "${1:-}" != "--inside" ]]; then
    command -v xdotool >/dev/null || {
        echo "xdotool is missing"
        exit 1
    }
    exec "$(dirname "$0")/on_virtual_display.sh" bash "$0" --inside "$@"
fi
shift
seconds=$1
rounds=$2
busy=$3
demo=$(realpath "$4")
library=$(realpath "$5")
shift 5
export SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
busy_pids=()
trap 'kill "${busy_pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq "$busy"); do
    (while :; do :; done) &
    busy_pids+=($!)
done

tap() {
    xdotool sleep 0.1 keydown "$1" sleep 0.05 keyup "$1"
}

# Plays program $1 once; writes the intervals (ms, one a line) to file $2.
measure() {
    local pelta=$1 out=$2 pid window
    rm -rf "$work/game" "$work/times"
    cp -r "$demo" "$work/game"
    (cd "$work/game" && PELTA_PRESENT_TIMES="$work/times" LD_PRELOAD="$library" \
        exec "$pelta" 2>/dev/null) &
    pid=$!
    for _ in $(seq 300); do
        grep -q "Start=0" "$work/game/Game.ini" 2>/dev/null && break
        sleep 0.1
    done
    window=$(xdotool search --sync --pid $pid 2>/dev/null | head -1)
    xdotool windowfocus --sync "$window" 2>/dev/null
    sleep 3
    tap Return
    sleep 2
    tap Return
    sleep 4
    : >"$work/times"
    local walks=$(((seconds + 1) / 2))
    for _ in $(seq "$walks"); do
        xdotool keydown Left sleep 1 keyup Left keydown Right sleep 1 keyup Right
    done
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    awk 'NR > 1 { printf "%.3f\n", ($1 - last) / 1000 } { last = $1 }' "$work/times" >"$out"
}

summary() {
    sort -n "$1" | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "no frames"; exit }
        p99 = v[int(NR * 0.99 + 0.5) < 1 ? 1 : int(NR * 0.99 + 0.5)]
        median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        over = 0; for (i = 1; i <= NR; ++i) if (v[i] > 25) ++over
        printf "%d intervals, median %.2f ms, p99 %.2f ms, max %.2f ms, %d over 25 ms\n",
            NR, median, p99, v[NR], over }'
}

index=0
for program in "$@"; do : >"$work/intervals.$index"; index=$((index + 1)); done
for round in $(seq "$rounds"); do
    index=0
    for program in "$@"; do
        measure "$program" "$work/round"
        echo "round $round $program: $(summary "$work/round")"
        cat "$work/round" >>"$work/intervals.$index"
        index=$((index + 1))
    done
done
index=0
status=0
for program in "$@"; do
    echo "all rounds $program: $(summary "$work/intervals.$index")"
    # A player that showed no frames (it ended, or never left its title) was not measured.
    [[ -s "$work/intervals.$index" ]] || status=1
    index=$((index + 1))
done
exit $status
