#!/usr/bin/env bash
# The real player on a virtual X display: a key or button held over one read of the input, let
# go and pressed again before the next read. The game (tap_count_game.json) runs at two frames a
# second, so that its reads are half a second apart, and counts the presses of Return, Down and
# the left mouse button, each from its held state read every frame; the sixth press of each
# leaves a folder. Each is pressed over a read, let go and pressed again 50 ms later (nine times
# in ten between the same two reads), three times: the second press of each pair must count.
# Usage: taps_under_x.sh <pelta> <gamebuild> <game description>. Exit status 77: skipped (no
# Xvfb or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
gamebuild=$(realpath "$3")
description=$(realpath "$4")
export SDL_AUDIODRIVER=dummy

"$gamebuild" "$description" "$work/game" || exit 1
start_player "$work/game" "$work/stderr.txt"
find_window || exit 1
# The title bar shows the start-up's progress until the game's first frame names the window.
named_after_game() {
    [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == "Game"* ]]
}
if ! wait_for named_after_game 300; then
    echo "the game's frames did not start"
    cat "$work/stderr.txt"
    exit 1
fi
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool mousemove --window "$window" 100 100
# Three pairs of presses of the device that "down" and "up" name (xdotool commands with their
# arguments), each pair in one xdotool call: the first press held over a read, the second 50 ms
# after the release. The reads after a pair show it before the next pair comes.
press_pairs() {
    local down=$1 up=$2
    for _ in 1 2 3; do
        # shellcheck disable=SC2086
        xdotool $down sleep 0.7 $up sleep 0.05 $down sleep 0.05 $up
        sleep 1.2
    done
}
for device in "Return:keydown Return:keyup Return" "Down:keydown Down:keyup Down" \
    "Click:mousedown 1:mouseup 1"; do
    IFS=: read -r name down up <<<"$device"
    press_pairs "$down" "$up"
    if ! wait_for '[[ -d "$work/game/${name}Counted" ]]' 50; then
        echo "six presses of $name did not all count"
        failed=1
    fi
done
end_player "$pid"
check_sanitizers "$work/stderr.txt"
exit $failed
