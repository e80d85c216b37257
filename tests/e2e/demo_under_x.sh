#!/usr/bin/env bash
# The real player on the demo, on a virtual X display with SDL's dummy audio driver, played from
# outside with xdotool as a user plays it:
#   1. the title's "New game", a name typed into the name box, the menu's "Save" into slot 1,
#      then "Quit to title" and the title's "Quit": the player ends with status 0 and the save
#      file is there;
#   2. a second start: "Continue" loads that save (the game is in play again: only then does
#      the menu open and save into slot 2), then quit the same way, status 0;
#   3. the saves left behind, read by the headless runtime (test_e2e's DemoSavesLeftBehind):
#      continuing from them brings back the typed name in the town.
# Nothing is reported in the error log or by the sanitizers. Usage: demo_under_x.sh <pelta>
# <demo game folder> <test_e2e>. Exit status 77: skipped (no Xvfb or xdotool here).
#
# Each key is tapped (see tap) and each step then waits for the answer it expects to show: the
# cursor on the row it should have moved to, the window or scene the key opens. A change of the
# picture alone proves nothing: a fade still running, or a villager walking, changes it too.
source "$(dirname "$0")/under_x.sh" "$@"
demo=$(realpath "$3")
e2e=$(realpath "$4")
export SDL_AUDIODRIVER=dummy
cp -r "$demo" "$work/game"
game="$work/game"

# What the demo shows, as probes on the window's pixels (colours exact: the pictures are drawn
# opaque there, with the screen's tone neutral once a scene has faded in).
cursor=ffdc6e  # the inside of the menus' arrow cursor
border=ece8f8  # the light border of the panels
text=ffffff    # the name box's text and caret
# The spot inside the cursor's arrow when it points at row 0 of a list; rows lie 40 apart.
title_row0=(250 283)
menu_row0=(242 183)
slots_row0=(138 313)
# The house's roof in the town, which no window and no character ever covers.
roof_spot=(300 40)
roof=942216
# The top border of the name entry's panel, and the left border of the note that confirms a
# save (outside the slot window, whose bottom border lies level with the note's top).
name_panel_spot=(320 120)
note_spot=(140 444)
# Where the name box writes (its text starts at x 240, y 210).
name_rows=(206 236)
name_columns=(236 520)

# A step that did not happen leaves the rest meaningless: the test fails at once (the player,
# still running, is ended with the script).
stop() {
    echo "$1"
    cat "$work/stderr.txt"
    exit 1
}

# Status 0 when the window shows the colour $3 at ($1, $2).
shows_at() {
    [[ "$(colour_at "$1" "$2")" == "$3" ]]
}

# Waits up to 30 seconds for the window to show the colour $3 at ($1, $2); else stops with $4.
await_colour() {
    wait_for "shows_at $1 $2 $3" 300 || stop "$4 (at ($1, $2): $(colour_at "$1" "$2"), not $3)"
}

# Waits for the cursor to point at row $2 of the list whose row 0 is at the spot named $1.
await_row() {
    local -n row0=$1
    await_colour "${row0[0]}" $((row0[1] + 40 * $2)) $cursor "the cursor did not reach row $2 ($1)"
}

# Taps the key $1, then waits for the cursor at row $3 of the list $2 (as await_row). Now and
# then a Down tapped on the title just after a return to it moves nothing (the cause is not found
# yet): a Down whose cursor still shows on the row it left after 3 seconds is tapped once more,
# and the run says so on its standard error. Only then, so a tap answered late cannot move the
# cursor twice.
press_to_row() {
    tap "$1"
    if [[ "$1" == Down ]] && (($3 > 0)); then
        local -n list_row0=$2
        local x=${list_row0[0]} y=$((list_row0[1] + 40 * $3)) left=$((list_row0[1] + 40 * ($3 - 1)))
        if ! wait_for "shows_at $x $y $cursor" 30 && shows_at "$x" "$left" "$cursor"; then
            echo "Down was not answered at row $(($3 - 1)) ($2): tapped again" >&2
            tap Down
        fi
    fi
    await_row "$2" "$3"
}

# The rightmost column of the name box's text and caret.
name_end() {
    rightmost_colour $text "${name_rows[@]}" "${name_columns[@]}"
}

# Taps the key $1 (xdotool key name) or types the letter $1 (with $2 = type) into the name
# box, and waits for its text to end further left (a BackSpace) or further right (a letter).
edit_name() {
    local before answered
    before=$(name_end)
    if [[ "${2:-}" == type ]]; then
        xdotool type "$1"
        answered='(($(name_end) > before))'
    else
        tap "$1"
        answered='(($(name_end) < before))'
    fi
    wait_for "$answered" 300 || stop "the name box did not answer $1"
}

# Starts the player and waits until its frame loop runs ("Game.ini" then says Start=0) and the
# title's menu is up, its cursor on the first row.
start() {
    rm -f "$game/Game.ini"
    start_player "$game" "$work/stderr.txt"
    find_window || stop "the demo did not start"
    wait_for 'grep -q "Start=0" "$game/Game.ini" 2>/dev/null' 200 || stop "the demo did not start"
    await_row title_row0 0
    xdotool windowfocus --sync "$window" 2>/dev/null
}

# Waits for the town to show, faded in.
await_town() {
    await_colour "${roof_spot[@]}" $roof "the town did not show"
}

# The menu's "Quit to title", then the title's "Quit"; the player must end with status 0.
quit() {
    press_to_row Escape menu_row0 0
    press_to_row Down menu_row0 1
    press_to_row Down menu_row0 2
    press_to_row Return title_row0 0
    press_to_row Down title_row0 1
    press_to_row Down title_row0 2
    tap Return
    if ! await_end 20; then
        echo "the player did not end after Quit"
        failed=1
    fi
    if [[ $status -ne 0 ]]; then
        echo "the player ended with status $status"
        failed=1
    fi
}

# Menu, "Save", the slot $1 rows down; waits for the note that confirms the save and for the
# save file $2.
save() {
    press_to_row Escape menu_row0 0
    press_to_row Return slots_row0 0
    for ((row = 1; row <= $1; ++row)); do press_to_row Down slots_row0 $row; done
    tap Return
    await_colour "${note_spot[@]}" $border "no note confirmed the save"
    save_file="$game/Save/$2"
    wait_for '[[ -s "$save_file" ]]' 100 || stop "no $2 after saving"
}

# 1. A new game, named, saved, quit.
start
tap Return
await_colour "${name_panel_spot[@]}" $border "the name box did not show"
# The offered name (four letters) erased, then another typed.
for _ in 1 2 3 4; do edit_name BackSpace; done
for letter in Z e d; do edit_name $letter type; done
tap Return
await_town
save 0 SaveData01.sav
quit

# 2. The next start continues from that save.
start
press_to_row Down title_row0 1
tap Return
await_town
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
