#!/usr/bin/env bash
# The instructions a frame takes while a game stands still, counted by callgrind, beside a
# reference counted in the same run: a figure that neither the machine's load nor its speed
# moves, where bench/idle_under_x.sh gives the share of a core a player takes.
#
#   bench/frame_instructions_under_x.sh <seconds> <demo folder> <program>...
#
# A program is "town:<pelta>" (the demo's town without sound, entered from the title by keys as
# in bench/idle_under_x.sh) or "window:<program> [<argument>...]" (such as
# "build/bench/bench_minimal_window 640 480 640 480 60"). Each runs under callgrind on a virtual
# X display; once it stands, its counters are zeroed and <seconds> of its frames are counted.
# Prints per program the frames counted (a player's calls of its frame; a window's sleeps, one a
# frame), the instructions a frame of all its threads, and for a player the frame loop's parts
# that take at least 1 % of them; the callgrind files are kept in a folder it names. Ends with
# status 1 when a program had no frames counted (it ended, or never stood).
set -u
if [[ "${1:-}" != "--inside" ]]; then
    exec "$(dirname "$0")/on_virtual_display.sh" bash "$0" --inside "$@"
fi
shift
seconds=$1
demo=$(realpath "$2")
shift 2
command -v valgrind >/dev/null || {
    echo "valgrind is missing"
    exit 1
}
export SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
echo "callgrind files in $work"

tap() {
    xdotool sleep 0.1 keydown "$1" sleep 0.5 keyup "$1"
}

# Calls of the functions named $2 (a prefix of callgrind's name) in callgrind file $1.
calls_of() {
    awk -v name="$2" '
        /^fn=\(/ || /^cfn=\(/ {
            id = $1; sub(/^c?fn=/, "", id)
            rest = $0; sub(/^c?fn=\([0-9]+\) ?/, "", rest)
            if (rest != "") names[id] = rest
            callee = (substr($0, 1, 3) == "cfn") ? names[id] : ""
            next
        }
        /^calls=/ && callee != "" {
            if (index(callee, name) == 1) { split($0, f, /[= ]/); total += f[2] }
            callee = ""
        }
        END { print total + 0 }' "$1"
}

count() {
    local kind=${1%%:*} path=${1#*:} out=$work/$2 pid
    local -a valgrind=(valgrind --tool=callgrind --callgrind-out-file="$out" --dump-instr=no
        --instr-atstart=no)
    if [[ $kind == window ]]; then
        # shellcheck disable=SC2086 # the program's arguments follow its path
        "${valgrind[@]}" $path >/dev/null 2>&1 &
        pid=$!
        sleep 10
    else
        rm -rf "$work/game"
        cp -r "$demo" "$work/game"
        printf '[DEFAULT]\r\nSEandBGM=0\r\n' >"$work/game/Game.ini"
        (cd "$work/game" && exec "${valgrind[@]}" "$path" >/dev/null 2>&1) &
        pid=$!
        for _ in $(seq 600); do
            grep -q "Start=0" "$work/game/Game.ini" 2>/dev/null && break
            sleep 0.2
        done
        # Slowed down by callgrind, the title and the name box take longer to stand.
        sleep 5
        xdotool windowfocus --sync "$(xdotool search --sync --pid $pid | head -1)" 2>/dev/null
        tap Return
        sleep 8
        tap Return
        sleep 18
    fi
    callgrind_control -i on $pid >/dev/null 2>&1
    sleep 2
    callgrind_control -z $pid >/dev/null 2>&1
    sleep "$seconds"
    callgrind_control -d $pid >/dev/null 2>&1
    # A program that sleeps most of the time looks at callgrind's requests seldom: the dump is
    # waited for (its totals are its last line), not a fixed time.
    for _ in $(seq 600); do
        grep -q '^totals:' "$out.1" 2>/dev/null && break
        sleep 0.1
    done
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    local file=$out.1 frames total
    if [[ $kind == window ]]; then
        frames=$(calls_of "$file" "clock_nanosleep")
    else
        frames=$(calls_of "$file" "GameScreen::RunFrame()")
    fi
    total=$(callgrind_annotate "$file" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
    if [[ -z $frames || $frames == 0 || -z $total ]]; then
        echo "$1: no frames counted"
        return 1
    fi
    printf '%s: %d frames, %d instructions a frame\n' "$1" "$frames" $((total / frames))
    [[ $kind == window ]] && return
    callgrind_annotate --inclusive=yes "$file" 2>/dev/null |
        awk -v n="$frames" -v total="$total" '
            /\?\?\?:[A-Za-z_:~]+\(/ && !seen[$0]++ {
                ir = $1; gsub(",", "", ir); ir += 0
                if (ir < total / 100) next
                name = $0; sub(/.*\?\?\?:/, "", name); sub(/ \[.*/, "", name)
                printf "  %9d  %s\n", ir / n, name
            }' | head -40
}

index=0
status=0
for program in "$@"; do
    index=$((index + 1))
    count "$program" "program$index" || status=1
done
exit $status
