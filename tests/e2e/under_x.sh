# The shared start of the tests that play the real player on a virtual X display, sourced first
# by each with its own arguments, the player always the first of them:
#   source "$(dirname "$0")/under_x.sh" "$@"
# Outside the display it runs the calling script again inside xvfb-run, with "--inside" before
# its arguments (exit status 77, skipped, where xvfb-run or xdotool are missing); the display
# keeps its screen in a file the script reads (see picture). Inside, the sanitizers report
# memory errors but not what the display libraries keep at exit, $player is the player, $work a
# folder removed when the script ends (with a player still running ended), and $failed the
# script's result so far.
set -u
if [[ "${1:-}" != "--inside" ]]; then
    command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
    screen_dir=$(mktemp -d)
    exec xvfb-run -a -s "-screen 0 1024x768x24 -fbdir $screen_dir" \
        env UNDER_X_SCREEN_DIR="$screen_dir" bash "$0" --inside "$@"
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
player=$(realpath "$2")
work=$(mktemp -d)
# Ends the players still running: asked to quit (SDL turns SIGTERM into a quit request), killed
# if they have not within 5 seconds, and waited for.
end_players() {
    kill $(jobs -pr) 2>/dev/null
    for _ in $(seq 50); do
        [[ -z "$(jobs -pr)" ]] && break
        sleep 0.1
    done
    kill -KILL $(jobs -pr) 2>/dev/null
    wait
}
trap 'end_players; rm -rf "$work" "$UNDER_X_SCREEN_DIR"' EXIT
failed=0
pid=0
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
            while IFS== read -r name value; do
                [[ $name == X ]] && window_left=$value
                [[ $name == Y ]] && window_top=$value
                [[ $name == WIDTH ]] && window_width=$value
                [[ $name == HEIGHT ]] && window_height=$value
            done < <(xdotool getwindowgeometry --shell "$window")
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "the player's window ${title:+\"$title\" }did not show"
    end_players
    return 1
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
# How many rows of the window, from its top, picture and the waits on it watch (all of them
# unless a script sets fewer).
watched_rows=0

# The screen's rows that show the watched rows of the player's window ($window, as find_window
# found it), as the display keeps them.
watched_screen_rows() {
    local rows=$((watched_rows > 0 ? watched_rows : window_height))
    dd if="$screen" iflag=skip_bytes,count_bytes bs=64K status=none \
        skip=$((pixels_start + window_top * bytes_per_line)) count=$((rows * bytes_per_line))
}

# A checksum of the watched rows (see watched_screen_rows).
picture() {
    watched_screen_rows | cksum
}

# The colour the display shows at ($1, $2) of the player's window: six hex digits, red, green,
# blue.
colour_at() {
    local word
    word=$(od -An -tx4 --endian="$pixel_endian" -N4 "$screen" \
        -j $((pixels_start + (window_top + $2) * bytes_per_line + (window_left + $1) * 4)))
    printf '%06x\n' $((0x${word// /} & 0xffffff))
}

# Status 0 when a pixel of the colour $1 (six hex digits, as colour_at gives them) shows in the
# watched rows of the player's window.
shows_colour() {
    watched_screen_rows | od -An -v -tx4 --endian="$pixel_endian" -w"$bytes_per_line" |
        awk -v first=$((window_left + 1)) -v last=$((window_left + window_width)) -v colour="$1" '
            { for (i = first; i <= last; ++i) if (substr($i, 3) == colour) { found = 1; exit } }
            END { exit !found }'
}

# Sets $now to the time in milliseconds.
clock() {
    local micro=${EPOCHREALTIME/./}
    now=$((micro / 1000))
}

# Waits up to $2 seconds for the picture to differ from $1 (an earlier picture); status 1 when
# it never did.
await_change() {
    local now deadline
    clock
    deadline=$((now + $2 * 1000))
    while [[ "$(picture)" == "$1" ]]; do
        clock
        ((now < deadline)) || return 1
        sleep 0.05
    done
}

# Waits up to $2 seconds for the picture to stay the same for $1 milliseconds; status 1 when it
# kept changing.
await_still() {
    local now start since current last=""
    clock
    start=$now
    since=$now
    while :; do
        current=$(picture)
        clock
        if [[ "$current" != "$last" ]]; then
            last=$current
            since=$now
        fi
        ((now - since >= $1)) && return 0
        ((now - start < $2 * 1000)) || return 1
        sleep 0.05
    done
}

# Waits up to $1 seconds for the player to end and sets $status to its exit status. A player
# still running then is ended: says so and returns 1.
await_end() {
    local ended=0
    wait_for '! kill -0 "$pid" 2>/dev/null' $(($1 * 10)) || ended=1
    if [[ $ended -ne 0 ]]; then
        echo "the player did not end within $1 seconds"
        end_players
    fi
    wait "$pid"
    status=$?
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
