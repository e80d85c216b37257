# The shared start of the tests that play the real player on a virtual X display, sourced first
# by each with its own arguments, the player always the first of them:
#   source "$(dirname "$0")/under_x.sh" "$@"
# Outside the display it runs the calling script again inside xvfb-run, with "--inside" before
# its arguments (exit status 77, skipped, where xvfb-run or xdotool are missing). Inside, the
# sanitizers report memory errors but not what the display libraries keep at exit, $player is
# the player, $work a folder removed when the script ends (with a player still running ended),
# and $failed the script's result so far.
set -u
if [[ "${1:-}" != "--inside" ]]; then
    command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
player=$(realpath "$2")
work=$(mktemp -d)
trap 'kill $(jobs -pr) 2>/dev/null; rm -rf "$work"' EXIT
failed=0
pid=0
window=""
status=0

# Waits up to $2 tenths of a second for the condition command $1 (evaluated); status 1 when it
# never held.
wait_for() {
    for _ in $(seq "$2"); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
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
    local title=${1:-}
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
        [[ -n "$window" ]] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "the player's window ${title:+\"$title\" }did not show"
    kill "$pid" 2>/dev/null
    wait "$pid"
    return 1
}

# Waits up to $1 seconds for the player to end and sets $status to its exit status. A player
# still running then is ended: says so and returns 1.
await_end() {
    local ended=0
    wait_for '! kill -0 "$pid" 2>/dev/null' $(($1 * 10)) || ended=1
    if [[ $ended -ne 0 ]]; then
        echo "the player did not end within $1 seconds"
        kill "$pid" 2>/dev/null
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
