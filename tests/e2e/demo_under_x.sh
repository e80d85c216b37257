#!/usr/bin/env bash
# The real player on the demo, on a virtual X display (xvfb-run) with SDL's dummy audio driver,
# played from outside with xdotool as a user plays it:
#   1. the title's "New game", a name typed into the name box, the menu's "Save" into slot 1,
#      then "Quit to title" and the title's "Quit": the player ends with status 0 and the save
#      file is there;
#   2. a second start: "Continue" loads that save (the game is in play again: only then does
#      the menu open and save into slot 2), then quit the same way, status 0;
#   3. the saves left behind, read by the headless runtime (test_e2e's DemoSavesLeftBehind):
#      continuing from them brings back the typed name in the town.
# Nothing is reported in the error log or by the sanitizers. Usage: demo_under_x.sh <pelta>
# <demo game folder> <test_e2e>. Exit status 77: skipped (no xvfb-run or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
demo=$(realpath "$3")
e2e=$(realpath "$4")
export SDL_AUDIODRIVER=dummy
cp -r "$demo" "$work/game"
game="$work/game"

# Starts the player and waits until its frame loop runs ("Game.ini" then says Start=0) and the
# title's menu is up.
start() {
    rm -f "$game/Game.ini"
    start_player "$game" "$work/stderr.txt"
    if ! find_window ||
        ! wait_for 'grep -q "Start=0" "$game/Game.ini" 2>/dev/null' 200; then
        echo "the demo did not start"
        kill "$pid" 2>/dev/null
        exit 1
    fi
    sleep 4  # the logo fades in, then the menu comes up
}

# Holds each key a moment, as a finger does, with a pause after it.
keys() {
    xdotool windowfocus --sync "$window" 2>/dev/null
    for key in "$@"; do
        xdotool keydown "$key"
        sleep 0.15
        xdotool keyup "$key"
        sleep 0.4
    done
}

# The menu's "Quit to title", then the title's "Quit"; the player must end with status 0.
quit() {
    keys Escape
    sleep 0.5
    keys Down Down Return
    sleep 3
    keys Down Down Return
    if ! await_end 20; then
        echo "the player did not end after Quit"
        failed=1
    fi
    if [[ $status -ne 0 ]]; then
        echo "the player ended with status $status"
        failed=1
    fi
}

# Menu, "Save", the slot $1 rows down; waits for the save file $2.
save() {
    keys Escape
    sleep 0.5
    keys Return
    sleep 0.5
    for _ in $(seq "$1"); do keys Down; done
    keys Return
    save_file="$game/Save/$2"
    if ! wait_for '[[ -s "$save_file" ]]' 100; then
        echo "no $2 after saving"
        failed=1
    fi
}

# 1. A new game, named, saved, quit.
start
keys Return
sleep 1
keys BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 80 "Zed"
sleep 0.3
keys Return
sleep 3
save 0 SaveData01.sav
quit

# 2. The next start continues from that save.
start
keys Down Return
sleep 3
save 1 SaveData02.sav
quit
# 3. The saves, read back headless.
if ! DEMO_SAVES="$game/Save" DEMO_SAVED_NAME="Zed" "$e2e" --gtest_filter='DemoSavesLeftBehind.*' \
    >"$work/headless.txt" 2>&1; then
    echo "the saves left by the player do not continue headless:"
    cat "$work/headless.txt"
    failed=1
fi
if [[ -s "$game/Game_ErrorLog.txt" ]]; then
    echo "the error log is not empty:"
    cat "$game/Game_ErrorLog.txt"
    failed=1
fi
check_sanitizers "$work/stderr.txt"
exit $failed
