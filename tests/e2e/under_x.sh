# The shared start of the tests that play the real player on a virtual X display, sourced first
# by each with its own arguments, the player always the first of them:
#   source "$(dirname "$0")/under_x.sh" "$@"
# Outside the display it starts a display server of its own (Xvfb, on a free display number)
# and runs the calling script again under it, with "--inside" before its arguments; whatever
# way the script ends, the server is ended and waited for (exit status 77, skipped, where Xvfb
# or xdotool are missing). The server keeps its screen in a file the script reads (see
# colour_at). Inside, the sanitizers report memory errors but not what the display libraries
# keep at exit, $player is the player, $work a folder removed when the script ends (with a
# player still running ended), and $failed the script's result so far.
set -u
if [[ "${1:-}" != "--inside" ]]; then
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
    screen_dir=$(mktemp -d)
    server=0
    inside=0
    # Ends the script run under the display (when it still runs) and the server, and waits for
    # both, so that no server outlives the test, however it ends.
    end_display() {
        ((inside > 0)) && kill "$inside" 2>/dev/null && wait "$inside" 2>/dev/null
        if ((server > 0)); then
            kill "$server" 2>/dev/null
            wait "$server" 2>/dev/null
        fi
        rm -rf "$screen_dir"
    }
    trap 'end_display' EXIT
    trap 'exit 1' INT TERM HUP
    # A display number far above the ones people and tools use by default (:0, :1, and :99 up
    # for xvfb-run), so that nothing else on the machine draws on this display or types into
    # it. The server writes the number to the pipe once it takes connections; a number taken
    # meanwhile ends it at once, and the next is tried. The server's own key repeat starts only
    # after 30 seconds: on a busy machine a tap's release may come late, and a repeat would
    # move a cursor twice. The server never resets itself: by default it does whenever its last
    # client leaves (each xdotool call is one), and a player connecting at that moment found no
    # display.
    display=""
    for number in $(seq 150 249); do
        [[ -e "/tmp/.X$number-lock" ]] && continue
        exec {ready}< <(
            exec Xvfb ":$number" -displayfd 1 -screen 0 1024x768x24 -fbdir "$screen_dir" -noreset \
                -nolisten tcp -ardelay 30000 2>"$screen_dir/server.log"
        )
        server=$!
        read -r -t 30 display <&"$ready"
        [[ -n "$display" ]] && break
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        server=0
    done
    if [[ -z "$display" ]]; then
        echo "the virtual display did not start:"
        cat "$screen_dir/server.log"
        exit 1
    fi
    DISPLAY=":$display" UNDER_X_SCREEN_DIR="$screen_dir" bash "$0" --inside "$@" &
    inside=$!
    wait "$inside"
    result=$?
    inside=0
    exit $result
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
player=$(realpath "$2")
work=$(mktemp -d)
# Exit statuses of the players end_player has ended and waited for, by process id.
declare -A ended_status=()
# Ends the player $1 if it still runs: asked to quit (it takes SIGTERM as a request to close),
# killed if it has not within 5 seconds; waits for it and keeps its exit status.
end_player() {
    local id=$1
    [[ -n "${ended_status[$id]:-}" ]] && return
    kill "$id" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$id" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$id" 2>/dev/null
    wait "$id" 2>/dev/null
    ended_status[$id]=$?
}
# Ends every player still running (see end_player).
end_players() {
    local id
    for id in $(jobs -p); do end_player "$id"; done
}
trap 'end_players; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
failed=0
pid=0
player_stderr=/dev/null
window=""
status=0

# Waits up to $2 tenths of a second for the condition command $1 (evaluated), by the clock, so a
# condition slow to evaluate does not stretch the wait; status 1 when it never held.
wait_for() {
    local now deadline
    clock
    deadline=$((now + $2 * 100))
    until eval "$1"; do
        clock
        ((now < deadline)) || return 1
        sleep 0.1
    done
}

# Starts the player in the folder $1 with the arguments after $2, its standard error appended to
# the file $2; $pid is the player's.
start_player() {
    local folder=$1 stderr=$2
    shift 2
    (cd "$folder" && exec "$player" "$@" 2>>"$stderr") &
    pid=$!
    player_stderr=$stderr
}

# Waits up to 20 seconds for a window of the running player to show and sets $window to it: the
# player's first window, or with $1 the window of exactly that title (compared here: xdotool's
# own name search does not match every script under every locale). When none shows, says so,
# ends the player and returns 1.
find_window() {
    local title=${1:-} name value
    window=""
    for _ in $(seq 200); do
        if [[ -n "$title" ]]; then
            for candidate in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
                if [[ "$(xdotool getwindowname "$candidate" 2>/dev/null)" == "$title" ]]; then
                    window=$candidate
                fi
            done
        else
            window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        fi
        if [[ -n "$window" ]]; then
            window_width=0
            while IFS== read -r name value; do
                [[ $name == X ]] && window_left=$value
                [[ $name == Y ]] && window_top=$value
                [[ $name == WIDTH ]] && window_width=$value
                [[ $name == HEIGHT ]] && window_height=$value
            done < <(xdotool getwindowgeometry --shell "$window" 2>/dev/null)
            # A window replaced while it was asked about gives no geometry: the search goes on.
            ((window_width > 0)) && return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "the player's window ${title:+\"$title\" }did not show"
    end_player "$pid"
    # Why the window never showed is what the player wrote and how it ended.
    echo "the player ended with status ${ended_status[$pid]}; its standard error:"
    cat "$player_stderr"
    return 1
}

# Presses and releases the key $1 in one xdotool call, held for a short fixed time: the player
# latches a press until a frame reads it, so a slow frame still sees it, and the key is let go
# long before the display's own key repeat could start. The tap comes a tenth of a second after
# the answer a step waited for, so a slow frame on a loaded machine has read the previous key's
# release before this press (a press after an unread release is answered one read later).
tap() {
    xdotool sleep 0.1 keydown "$1" sleep 0.05 keyup "$1"
}

# The screen as the display keeps it: an XWD file, a header (with 12 bytes per colour of its
# colour map) then rows of 4-byte pixels, red, green and blue in the low three bytes of each, in
# the byte order the header gives.
screen="$UNDER_X_SCREEN_DIR/Xvfb_screen0"
read -ra screen_header < <(od -An -tu4 --endian=big -N 80 -w80 "$screen")
pixels_start=$((screen_header[0] + screen_header[19] * 12))
bytes_per_line=${screen_header[12]}
pixel_endian=$( ((screen_header[7] == 0)) && echo little || echo big)
window_left=0
window_top=0
window_width=0
window_height=0

# The colour the display shows at ($1, $2) of the player's window: six hex digits, red, green,
# blue.
colour_at() {
    local word
    word=$(od -An -tx4 --endian="$pixel_endian" -N4 "$screen" \
        -j $((pixels_start + (window_top + $2) * bytes_per_line + (window_left + $1) * 4)))
    printf '%06x\n' $((0x${word// /} & 0xffffff))
}

# The pixels of the player's window's rows $1 to $2 (from its top), one row a line, as words
# whose low six hex digits are the colour; the window's columns are the fields from
# $((window_left + 1)).
window_rows() {
    dd if="$screen" iflag=skip_bytes,count_bytes bs=64K status=none \
        skip=$((pixels_start + (window_top + $1) * bytes_per_line)) \
        count=$((($2 - $1 + 1) * bytes_per_line)) |
        od -An -v -tx4 --endian="$pixel_endian" -w"$bytes_per_line"
}

# Status 0 when a pixel of the colour $1 (six hex digits, as colour_at gives them) shows in the
# player's window.
shows_colour() {
    window_rows 0 $((window_height - 1)) |
        awk -v first=$((window_left + 1)) -v last=$((window_left + window_width)) -v colour="$1" '
            { for (i = first; i <= last; ++i) if (substr($i, 3) == colour) { found = 1; exit } }
            END { exit !found }'
}

# The rightmost column of the player's window, within columns $4 to $5 of its rows $2 to $3,
# that shows the colour $1; -1 when none does.
rightmost_colour() {
    window_rows "$2" "$3" |
        awk -v first=$((window_left + 1 + $4)) -v last=$((window_left + 1 + $5)) \
            -v left="$window_left" -v colour="$1" '
            BEGIN { right = -1 }
            { for (i = last; i >= first && i - 1 - left > right; --i)
                  if (substr($i, 3) == colour) { right = i - 1 - left; break } }
            END { print right }'
}

# Sets $now to the time in milliseconds.
clock() {
    local micro=${EPOCHREALTIME/./}
    now=$((micro / 1000))
}

# Waits up to $1 seconds for the player to end and sets $status to its exit status. A player
# still running then is ended (its status is then the one it ended with): says so and returns 1.
await_end() {
    local ended=0
    wait_for '! kill -0 "$pid" 2>/dev/null' $(($1 * 10)) || ended=1
    if [[ $ended -ne 0 ]]; then
        echo "the player did not end within $1 seconds"
    fi
    end_player "$pid"
    status=${ended_status[$pid]}
    return $ended
}

# Fails the test ($failed) when the sanitizers reported anything in the stderr files named.
check_sanitizers() {
    if grep -q "Sanitizer\|runtime error" "$@"; then
        echo "the sanitizers found a fault:"
        cat "$@"
        failed=1
    fi
}
