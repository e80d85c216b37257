#!/usr/bin/env bash
# The real player on a virtual X display, driven from outside with xdotool:
#   1. a game folder without data: the start-up error shows in a window of its own (and on
#      standard error); Enter answers it and the player ends with status 1;
#   2. the demo game whose window is killed from outside (the X connection breaks under the
#      player): the player ends without crashing.
# Usage: player_under_x.sh <pelta> <demo game folder>. Exit status 77: skipped (no Xvfb or
# xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
demo=$(realpath "$3")

# 1. The start-up error box.
mkdir "$work/empty"
start_player "$work/empty" "$work/box_stderr.txt"
if find_window "Error!"; then
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --window "$window" Return 2>/dev/null
    await_end 20 || failed=1
    if [[ $status -ne 1 ]]; then
        echo "a start without data ended with status $status (expected 1)"
        failed=1
    fi
else
    failed=1
fi
if ! grep -q "Data/" "$work/box_stderr.txt"; then
    echo "the error was not copied to standard error:"
    cat "$work/box_stderr.txt"
    failed=1
fi

# 2. The window killed from outside.
# Status 0 when the player's window bears the demo's name.
named_after_game() {
    [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == "Pelta Town"* ]]
}
cp -r "$demo" "$work/demo"
start_player "$work/demo" "$work/kill_stderr.txt"
if find_window; then
    # The window is killed under a game in play: the title bar shows the start-up's progress
    # until the game's first frame names the window after the game.
    if ! wait_for named_after_game 200; then
        echo "the demo's frames did not start: the window is named" \
            "'$(xdotool getwindowname "$window" 2>/dev/null)'"
        failed=1
    fi
    # Whether the closed connection is first met by a read or by a write is a race; a write
    # would end a player that kept the default for SIGPIPE by that signal.
    ignored=$(awk '/^SigIgn:/ { print $2 }' /proc/"$pid"/status 2>/dev/null)
    if (((0x${ignored:-0} & (1 << (13 - 1))) == 0)); then
        echo "the player does not ignore SIGPIPE: a write to its closed display would end it"
        failed=1
    fi
    xdotool windowkill "$window"
    await_end 20 || failed=1
    if [[ $status -ge 128 ]]; then
        echo "the player died by signal $((status - 128)) when its window was killed"
        cat "$work/kill_stderr.txt"
        failed=1
    fi
else
    failed=1
fi
check_sanitizers "$work/box_stderr.txt" "$work/kill_stderr.txt"
exit $failed
