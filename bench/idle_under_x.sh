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
# 480 60", the least a game standing still at 60 frames per second does, or with "10" after the
# rate the same showing four changed rectangles every tenth frame, about what the demo's town
# shows while it stands, or
# "build/bench/bench_minimal_music 640 480 640 480 60 <sound font> <MIDI file>", the same while it
# plays a MIDI file the least way the player's synthesizer offers, or with an Ogg Vorbis file in
# place of the font and the MIDI file, playing that the least way its decoder offers; measured
# after two seconds).
# The scene is where the player stands still, in a copy of the demo folder: "title"
# (measured once the title stands: "Game.ini" says Start=0 and five more seconds have passed) or
# "town" (a new game started from the title, measured once the town stands), each with sound
# ("title", "town") or without ("title-quiet", "town-quiet": "Game.ini" says SEandBGM=0);
# "player" is "title". Prints one line per measurement (the whole program's share of a core,
# its audio thread's and the X server's meanwhile), per program the median share of a core, and
# each player against each "window:" program of the same run: the ratio and the difference of
# their medians, and the median of the ratios round by round (a round's programs ran closest in
# time, under the same load). Sound goes to SDL's dummy driver, which mixes in real time like a sound card.
# With IDLE_PROFILE_SECONDS set (and perf at hand), each player of the first round is profiled
# that long once its share is measured, and the tree of its frame loop's calls is printed on
# standard error (bench/profile_tree.py): what is left of its cost.
# A program that ends before its time is read ends the run with status 1.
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
# seconds is a dozen ticks). Printed as a whole number of the awk's floating point: its "%d" stops
# at 2^31, 2.1 s, which a player or the X server passes within a run.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'
}

# The same for the threads of process $1 that SDL made to feed the sound device.
audio_ns() {
    local task sum=0
    for task in /proc/"$1"/task/*; do
        [[ $(cat "$task/comm" 2>/dev/null) == SDLAudio* ]] || continue
        sum=$((sum + $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null || echo 0)))
    done
    echo $sum
}

# Whether process $1 still runs (one that ended stays a zombie until it is waited for).
running() {
    local state
    state=$(sed 's/.*) //' /proc/"$1"/stat 2>/dev/null | cut -d' ' -f1)
    [[ -n $state && $state != Z && $state != X ]]
}

# Taps the key $1 in the window that has the focus.
tap() {
    xdotool sleep 0.1 keydown "$1" sleep 0.05 keyup "$1"
}

# Runs program $1 (see above) once; prints its share of a core in percent, then its audio
# thread's, then the X server's over the same span (what the program's requests cost there).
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
    local before after audio_before audio_after server_before server_after
    before=$(cpu_ns $pid)
    audio_before=$(audio_ns $pid)
    server_before=$(cpu_ns $server)
    sleep "$seconds"
    after=$(cpu_ns $pid)
    audio_after=$(audio_ns $pid)
    server_after=$(cpu_ns $server)
    # A program that ended (or never started) has no threads left to read: no share, not 0 %.
    if ! running $pid; then
        wait $pid 2>/dev/null
        echo ended
        echo ended
        echo ended
        return
    fi
    [[ $kind != window && -n ${IDLE_PROFILE_SECONDS:-} && $round == 1 ]] && profile $pid >&2
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    echo "scale=2; 100 * ($after - $before) / ($seconds * 1000000000)" | bc
    echo "scale=2; 100 * ($audio_after - $audio_before) / ($seconds * 1000000000)" | bc
    echo "scale=2; 100 * ($server_after - $server_before) / ($seconds * 1000000000)" | bc
}

# Records the calls of process $1 for IDLE_PROFILE_SECONDS and prints its frame loop's tree.
profile() {
    command -v perf >/dev/null || {
        echo "perf is missing: no profile"
        return
    }
    perf record -q -F 2000 --call-graph dwarf,16384 -p "$1" -o "$work/perf.data" \
        -- sleep "$IDLE_PROFILE_SECONDS" >/dev/null 2>&1
    "$(dirname "$0")/profile_tree.py" "$work/perf.data" "GameScreen::RunFrameLoop,4,0.8"
}

median() {
    tr ' ' '\n' <<<"$1" | grep . | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The X server of the display, started for this run.
server=$VIRTUAL_DISPLAY_SERVER
declare -A results audio servers
for round in $(seq "$rounds"); do
    for program in "$@"; do
        { read -r share; read -r audio_share; read -r server_share; } < <(measure "$program")
        if [[ $share == ended ]]; then
            echo "round $round $program: ended before its time was read"
            exit 1
        fi
        echo "round $round $program: $share % of a core (audio thread $audio_share %," \
            "X server $server_share %)"
        results[$program]="${results[$program]:-} $share"
        audio[$program]="${audio[$program]:-} $audio_share"
        servers[$program]="${servers[$program]:-} $server_share"
    done
done
for program in "$@"; do
    echo "median $program: $(median "${results[$program]}") % of a core" \
        "(audio thread $(median "${audio[$program]}") %," \
        "X server $(median "${servers[$program]}") %)"
done
for program in "$@"; do
    [[ $program == window:* ]] && continue
    for reference in "$@"; do
        [[ $reference == window:* ]] || continue
        mine=$(median "${results[$program]}")
        theirs=$(median "${results[$reference]}")
        read -ra own <<<"${results[$program]}"
        read -ra other <<<"${results[$reference]}"
        ratios=""
        for i in "${!own[@]}"; do
            ratios+=" $(echo "scale=3; ${own[$i]} / ${other[$i]}" | bc)"
        done
        printf '%s against %s: %.2f x, %+.2f points; round by round %.2f x\n' "$program" \
            "$reference" "$(echo "scale=3; $mine / $theirs" | bc)" \
            "$(echo "$mine - $theirs" | bc)" "$(median "$ratios")"
    done
done
