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

# What is watched of the window: on the title all of it (nothing there moves by itself once
# the logo has faded in); in the town only its top rows, as below them the pond and the
# villagers move by themselves every few frames, while the rows above change only when the game
# answers a key (the menus) or changes scene.
on_title() { watched_rows=0; }
in_town() { watched_rows=280; }
# How long the watched picture must stay the same to count as settled: after a key answered
# within a screen, and after a change of scene (a fade, with loading between its frames).
answer_ms=300
scene_ms=1000

# A step that did not happen leaves the rest meaningless: the test fails at once (the player,
# still running, is ended with the script).
stop() {
    echo "$1"
    cat "$work/stderr.txt"
    exit 1
}

# Waits until the picture has settled for $1 ms after what $2 says.
settle() {
    await_still "$1" 30 || stop "the picture did not settle after $2"
}

# Starts the player and waits until its frame loop runs ("Game.ini" then says Start=0) and the
# title has settled: the logo fades in, then the menu comes up.
start() {
    rm -f "$game/Game.ini"
    on_title
    start_player "$game" "$work/stderr.txt"
    find_window || stop "the demo did not start"
    wait_for 'grep -q "Start=0" "$game/Game.ini" 2>/dev/null' 200 || stop "the demo did not start"
    settle $scene_ms "the start"
    xdotool windowfocus --sync "$window" 2>/dev/null
}

# Holds the key $1 down until the game answers it (the picture changes) and lets it go; with
# $2 the picture must then settle for that many ms (by default as after a key answered within a
# screen). Held no longer than needed, the key never repeats; held until answered, a slow frame
# still sees it.
press() {
    local before
    before=$(picture)
    xdotool keydown "$1"
    if ! await_change "$before" 20; then
        xdotool keyup "$1"
        stop "the game did not answer $1"
    fi
    xdotool keyup "$1"
    settle "${2:-$answer_ms}" "$1"
}

# The menu's "Quit to title", then the title's "Quit"; the player must end with status 0.
quit() {
    press Escape
    press Down
    press Down
    press Return $scene_ms
    on_title
    press Down
    press Down
    press Return 0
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
    press Escape
    press Return
    for _ in $(seq "$1"); do press Down; done
    press Return
    save_file="$game/Save/$2"
    wait_for '[[ -s "$save_file" ]]' 100 || stop "no $2 after saving"
    # The menu closes on the map.
    settle $answer_ms "saving"
}

# 1. A new game, named, saved, quit.
start
press Return
for _ in 1 2 3 4; do press BackSpace; done
before=$(picture)
xdotool type --delay 80 "Zed"
await_change "$before" 20 || stop "the typed name did not show"
settle $answer_ms "typing"
in_town
press Return $scene_ms
save 0 SaveData01.sav
quit

# 2. The next start continues from that save.
start
press Down
in_town
press Return $scene_ms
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
