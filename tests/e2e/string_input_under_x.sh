#!/usr/bin/env bash
# The real player on a virtual X display (xvfb-run), typed at from outside with xdotool: a small
# game asks for a text at its start, writes what was typed to "typed.txt" and ends. The keys
# reach the string-input box as the system's own text input, Backspace edits and Return decides.
# Usage: string_input_under_x.sh <pelta> <gamebuild> <game description>. Exit status 77: skipped
# (no xvfb-run or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
gamebuild=$(realpath "$3")
description=$(realpath "$4")
export SDL_AUDIODRIVER=dummy

"$gamebuild" "$description" "$work/game" || exit 1
start_player "$work/game" "$work/stderr.txt"
find_window || exit 1
# The box opens with the game's first frames.
sleep 1.5
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool type --delay 60 "Hello"
xdotool key --delay 60 BackSpace
xdotool type --delay 60 "p!"
sleep 0.3
xdotool key Return
if ! await_end 10; then
    echo "the game did not end after Return"
    exit 1
fi
typed=$(cat "$work/game/typed.txt" 2>/dev/null)
if [[ $status -ne 0 || "$typed" != "Hellp!" ]]; then
    echo "status $status, typed.txt holds '$typed' (expected 'Hellp!')"
    cat "$work/stderr.txt"
    exit 1
fi
check_sanitizers "$work/stderr.txt"
exit $failed
