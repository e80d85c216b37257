#!/usr/bin/env bash
# The real player on a virtual X display, typed at from outside with xdotool: a small
# game asks for a text at its start, writes what was typed to "typed.txt" and ends. The keys
# reach the string-input box as the system's own text input, Backspace edits and Return decides.
# Usage: string_input_under_x.sh <pelta> <gamebuild> <game description>. Exit status 77: skipped
# (no Xvfb or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
gamebuild=$(realpath "$3")
description=$(realpath "$4")
export SDL_AUDIODRIVER=dummy

"$gamebuild" "$description" "$work/game" || exit 1
start_player "$work/game" "$work/stderr.txt"
find_window || exit 1
# The box opens with the game's first frames, on a black map: its caret, in the box's text colour
# (the game's white), shows once the box takes typing. What is typed before is not its text.
if ! wait_for 'shows_colour ffffff' 300; then
    echo "the string-input box did not show"
    cat "$work/stderr.txt"
    exit 1
fi
xdotool windowfocus --sync "$window" 2>/dev/null
# The rightmost column of the box's text and caret (nothing else on the black map is white).
text_end() {
    rightmost_colour ffffff 0 $((window_height - 1)) 0 $((window_width - 1))
}
# Each key must move the text's end: right for a letter, left for Backspace. The next key goes
# only once the box shows the last, so the whole text shows before Return decides.
typed_into_box() {
    local before answered
    before=$(text_end)
    xdotool "$@"
    if [[ "$*" == "key BackSpace" ]]; then
        answered='(($(text_end) < before))'
    else
        answered='(($(text_end) > before))'
    fi
    if ! wait_for "$answered" 200; then
        echo "the box did not answer 'xdotool $*'"
        cat "$work/stderr.txt"
        exit 1
    fi
}
for character in H e l l o; do typed_into_box type "$character"; done
typed_into_box key BackSpace
for character in p '!'; do typed_into_box type "$character"; done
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
