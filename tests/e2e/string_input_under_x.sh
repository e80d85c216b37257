#!/usr/bin/env bash
# The real player on a virtual X display (xvfb-run), typed at from outside with xdotool: a small
# game asks for a text at its start, writes what was typed to "typed.txt" and ends. The keys
# reach the string-input box as the system's own text input, Backspace edits and Return decides.
# Usage: string_input_under_x.sh <pelta> <gamebuild> <game description>. Exit status 77: skipped
# (no xvfb-run or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
player=$(realpath "$2")
gamebuild=$(realpath "$3")
description=$(realpath "$4")
export SDL_AUDIODRIVER=dummy

"$gamebuild" "$description" "$work/game" || exit 1
(cd "$work/game" && exec "$player" 2>"$work/stderr.txt") &
pid=$!
window=$(timeout 20 xdotool search --sync --pid "$pid" | head -1)
if [[ -z "$window" ]]; then
    echo "the game's window did not appear"
    kill "$pid" 2>/dev/null
    exit 1
fi
# The box opens with the game's first frames.
sleep 1.5
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool type --delay 60 "Hello"
xdotool key --delay 60 BackSpace
xdotool type --delay 60 "p!"
sleep 0.3
xdotool key Return
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the game did not end after Return"
    kill "$pid"
    exit 1
fi
wait "$pid"
status=$?
typed=$(cat "$work/game/typed.txt" 2>/dev/null)
if [[ $status -ne 0 || "$typed" != "Hellp!" ]]; then
    echo "status $status, typed.txt holds '$typed' (expected 'Hellp!')"
    cat "$work/stderr.txt"
    exit 1
fi
failed=0
check_sanitizers "$work/stderr.txt"
exit $failed
