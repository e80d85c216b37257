#!/usr/bin/env bash
# The processor time a player takes while its game stands still, in a window on a virtual X
# display, beside a reference measured in the same run: each program in turn, round after round
# (so that the machine's load falls on all alike), started afresh, left to settle, then its
# time on the processor (all its threads) read over a span of wall time.
#
#   bench/idle_under_x.sh <seconds> <rounds> <demo folder> <program>...
#
# A program is a player on the demo ("<scene>:<pelta>") or "window:<program> [<argument>...]" (a
# program that opens its window and idles, such as "build/bench/bench_minimal_window 640 480 640
# 480 60", the least a game standing still at 60 frames per second does, or
# "build/bench/bench_minimal_music 640 480 640 480 60 <sound font> <MIDI file>", the same while it
# plays a MIDI file the least way the player's synthesizer offers, or with an Ogg Vorbis file in
# place of the font and the MIDI file, playing that the least way its decoder offers; measured
# after two seconds).
# The scene is where the player stands still, in a copy of the demo folder: "title"
# (measured once the title stands: "Game.ini" says Start=0 and five more seconds have passed) or
# "town" (a new game started from the title, measured once the town stands), each with sound
# ("title", "town") or without ("title-quiet", "town-quiet": "Game.ini" says SEandBGM=0);
# "player" is "title". Prints one line per measurement and, per program, the median share of a
# core. Sound goes to SDL's dummy driver, which mixes in real time like a sound card.
set -u
if [[ "${1:-}" != "--inside" ]]; then
    exec "$(dirname "$0")/on_virtual_display.sh" bash "$0" --inside "$@"
fi
shift
seconds=$1
rounds=$2
demo=$(realpath "$3")
shift 3
export SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The time the threads of process $1 have run so far, in nanoseconds: the scheduler's own count,
# finer than the clock ticks of user and system time (a share near 1 % of a core over a few
# seconds is a dozen ticks).
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
}

# Taps the key $1 in the window that has the focus.
tap() {
    xdotool sleep 0.1 keydown "$1" sleep 0.05 keyup "$1"
}

# Runs program $1 (see above) once; prints its share of a core in percent.
measure() {
    local kind=${1%%:*} path=${1#*:} pid
    if [[ $kind == window ]]; then
        # shellcheck disable=SC2086 # the program's arguments follow its path
        $path 2>/dev/null &
        pid=$!
        sleep 2
    else
        rm -rf "$work/game"
        cp -r "$demo" "$work/game"
        [[ $kind == *-quiet ]] && printf '[DEFAULT]\r\nSEandBGM=0\r\n' >"$work/game/Game.ini"
        (cd "$work/game" && exec "$path" 2>/dev/null) &
        pid=$!
        for _ in $(seq 300); do
            grep -q "Start=0" "$work/game/Game.ini" 2>/dev/null && break
            sleep 0.1
        done
        if [[ $kind == town* ]]; then
            # A new game: the name box, then the town.
            xdotool windowfocus --sync "$(xdotool search --sync --pid $pid | head -1)" 2>/dev/null
            sleep 3
            tap Return
            sleep 2
            tap Return
        fi
        sleep 5
    fi
    local before after
    before=$(cpu_ns $pid)
    sleep "$seconds"
    after=$(cpu_ns $pid)
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    echo "scale=2; 100 * ($after - $before) / ($seconds * 1000000000)" | bc
}

declare -A results
for round in $(seq "$rounds"); do
    for program in "$@"; do
        share=$(measure "$program")
        echo "round $round $program: $share % of a core"
        results[$program]="${results[$program]:-} $share"
    done
done
for program in "$@"; do
    median=$(tr ' ' '\n' <<<"${results[$program]}" | grep . | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    echo "median $program: $median % of a core"
done
