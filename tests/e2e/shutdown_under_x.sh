#!/usr/bin/env bash
# The real player in a window on a virtual X display, asked to stop by a signal while "Game.ini"
# cannot be written (a folder holds its name, so the shut-down's write fails as on a full disk):
# the write error goes to standard error and to "Game_ErrorLog.txt", and the player ends with
# status 0 instead of waiting for a click on a box that no one is there to answer; and asked to
# stop while such a box of the start is open.
# Usage: shutdown_under_x.sh <pelta> <demo game folder>. Exit status 77: skipped (no Xvfb or
# xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
demo=$(realpath "$3")

# Status 0 when the player's window bears the demo's name: the start is through, and its own
# writes of "Game.ini" are done.
named_after_game() {
    [[ "$(xdotool getwindowname "$window" 2>/dev/null)" == "Pelta Town"* ]]
}

for signal in TERM HUP; do
    game="$work/$signal"
    stderr="$work/$signal.txt"
    cp -r "$demo" "$game"
    start_player "$game" "$stderr"
    find_window || {
        failed=1
        continue
    }
    if ! wait_for named_after_game 200; then
        echo "SIG$signal: the demo's frames did not start"
        failed=1
    fi
    rm -f "$game/Game.ini"
    mkdir -p "$game/Game.ini/kept"
    kill -"$signal" "$pid"
    if ! await_end 20; then
        echo "SIG$signal: the player waited at its shut-down"
        failed=1
    fi
    if [[ $status -ne 0 ]]; then
        echo "SIG$signal: the player ended with status $status (expected 0)"
        failed=1
    fi
    if ! grep -q "Game.ini" "$stderr"; then
        echo "SIG$signal: the failed write of Game.ini is not on standard error:"
        cat "$stderr"
        failed=1
    fi
    if ! grep -aq "Game.ini" "$game/Game_ErrorLog.txt" 2>/dev/null; then
        echo "SIG$signal: the failed write of Game.ini is not in Game_ErrorLog.txt"
        failed=1
    fi
done

# A stop signal while a box of the start is open (the start's first write of "Game.ini" fails):
# the box is answered for no one, the start goes no further (the window never opens, and its
# second write is never tried), and the player shuts down with status 0. Two write errors are
# said: the start's and the shut-down's.
game="$work/box"
stderr="$work/box.txt"
cp -r "$demo" "$game"
rm -f "$game/Game.ini"
mkdir -p "$game/Game.ini/kept"
LANG=C LC_ALL= LC_MESSAGES= start_player "$game" "$stderr"
if find_window "Write Error"; then
    kill -TERM "$pid"
    if ! await_end 20; then
        echo "the box of the start stayed open after a stop signal"
        failed=1
    fi
    if [[ $status -ne 0 ]]; then
        echo "a start stopped in its box ended with status $status (expected 0)"
        failed=1
    fi
    said=$(grep -c "^Write Error" "$stderr")
    if [[ $said -ne 2 ]]; then
        echo "a start stopped in its box said $said write errors (expected 2: it went on):"
        cat "$stderr"
        failed=1
    fi
else
    failed=1
fi
# On a display the player has a window: it never says it plays without one.
if grep -l "no display is named" "$work"/*.txt; then
    echo "a player with a display said it plays without a window"
    failed=1
fi
check_sanitizers "$work"/*.txt
exit $failed
