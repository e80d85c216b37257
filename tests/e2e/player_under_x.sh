#!/usr/bin/env bash
# The real player on a virtual X display (xvfb-run), driven from outside with xdotool:
#   1. a game folder without data: the start-up error shows in a window of its own (and on
#      standard error); Enter answers it and the player ends with status 1;
#   2. the demo game whose window is killed from outside (the X connection breaks under the
#      player): the player ends without crashing.
# Usage: player_under_x.sh <pelta> <demo game folder>. Exit status 77: skipped (no xvfb-run or
# xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
player=$(realpath "$2")
demo=$(realpath "$3")
failed=0

# 1. The start-up error box.
mkdir "$work/empty"
(cd "$work/empty" && exec "$player" 2>"$work/box_stderr.txt") &
pid=$!
box=$(timeout 20 xdotool search --sync --name '^Error!$' | head -1)
if [[ -z "$box" ]]; then
    echo "no error box window appeared"
    failed=1
    kill "$pid" 2>/dev/null
else
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key --window "$box" Return 2>/dev/null
fi
wait "$pid"
status=$?
if [[ $status -ne 1 ]]; then
    echo "a start without data ended with status $status (expected 1)"
    failed=1
fi
if ! grep -q "Data/" "$work/box_stderr.txt"; then
    echo "the error was not copied to standard error:"
    cat "$work/box_stderr.txt"
    failed=1
fi

# 2. The window killed from outside.
cp -r "$demo" "$work/demo"
(cd "$work/demo" && exec "$player" 2>"$work/kill_stderr.txt") &
pid=$!
window=$(timeout 20 xdotool search --sync --name 'Pelta' | head -1)
if [[ -z "$window" ]]; then
    echo "the demo's window did not appear"
    failed=1
    kill "$pid" 2>/dev/null
else
    sleep 0.5
    xdotool windowkill "$window"
fi
wait "$pid"
status=$?
if [[ $status -ge 128 ]]; then
    echo "the player died by signal $((status - 128)) when its window was killed"
    cat "$work/kill_stderr.txt"
    failed=1
fi
check_sanitizers "$work/box_stderr.txt" "$work/kill_stderr.txt"
exit $failed
