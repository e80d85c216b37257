#!/usr/bin/env bash
# The real player on a virtual X display: a replay whose recording ends while an error screen of
# the game waits. At its first start the game (replay_end_game.json) marks a save slot and
# replays a save of twenty recorded frames; every later start shows an error screen, waits half
# a second, leaves the folder "Ended" and ends. In the replay the error screen's own reads of the
# input play the rest of the recording, so the end of the replay is met inside it and reported
# on a second screen over it. Return closes the report and the next Return (not the same one)
# the game's screen; the replay then ends and the next start is an ordinary game, which shows
# its error again and ends after Return with status 0.
# Usage: replay_end_under_x.sh <pelta> <gamebuild> <game description>. Exit status 77: skipped
# (no Xvfb or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
gamebuild=$(realpath "$3")
description=$(realpath "$4")
export SDL_AUDIODRIVER=dummy

"$gamebuild" "$description" "$work/game" || exit 1
log="$work/game/Game_ErrorLog.txt"
# Error screens shown so far: each ends its lines in the error log with a separator.
shown_errors() {
    local count
    count=$(grep -c -- "--------------------" "$log" 2>/dev/null)
    echo "${count:-0}"
}
# Stops the test with the message $1, the log and the player's standard error.
stop() {
    echo "$1"
    echo "error log:"
    cat "$log" 2>/dev/null
    cat "$work/stderr.txt"
    exit 1
}

start_player "$work/game" "$work/stderr.txt"
find_window || exit 1
xdotool windowfocus --sync "$window" 2>/dev/null
wait_for '(($(shown_errors) >= 2))' 300 || stop "the end of the replay was not reported"
(($(shown_errors) == 2)) || stop "more error screens than the game's and the report"
tap Return
# The press that closed the report leaves the game's screen waiting: no new start yet.
sleep 1.5
(($(shown_errors) == 2)) || stop "the game's screen closed with the report, on the same press"
tap Return
wait_for '(($(shown_errors) >= 3))' 100 ||
    stop "the game's screen under the report did not close: the replay did not end"
# The start after the replay is an ordinary game: its own error again, then its end.
(($(grep -c 1500000 "$log") == 2)) || stop "the third error screen is not the game's"
tap Return
if ! await_end 20; then
    stop "the game started after the replay did not end after Return"
fi
if [[ $status -ne 0 || ! -d "$work/game/Ended" ]]; then
    stop "status $status (expected 0), the folder Ended $([[ -d "$work/game/Ended" ]] || echo "not ")made"
fi
check_sanitizers "$work/stderr.txt"
exit $failed
