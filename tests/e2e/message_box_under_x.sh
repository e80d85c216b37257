#!/usr/bin/env bash
# The real player on a virtual X display (1024 x 768) showing the kit's own message box with a
# text far taller than the display: a game's debug text that asks for a box, one word of 4,096
# letters. The box stays on the display with its text's start and its OK button on it, and a
# click on that button answers it.
# Usage: message_box_under_x.sh <pelta> <gamebuild> <game description>. Exit status 77: skipped
# (no Xvfb or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
gamebuild=$(realpath "$3")
description=$(realpath "$4")
export SDL_AUDIODRIVER=dummy

word=$(printf 'W%.0s' $(seq 4096))
sed "s/@WORD@/$word/" "$description" >"$work/game.json"
"$gamebuild" "$work/game.json" "$work/game" || exit 1
start_player "$work/game" "$work/stderr.txt"
find_window "Message" || exit 1
echo "the box: ${window_width} x ${window_height} at (${window_left}, ${window_top})"
if ((window_left < 0 || window_top < 0 || window_left + window_width > 1024 ||
    window_top + window_height > 768)); then
    echo "the box is not wholly on the 1024 x 768 display"
    failed=1
fi
# The box's text is black on its light grey: its first line shows at its top left, as pixels
# darker than half (their red below 0x80) in its first 44 columns.
dark_at_text_start() {
    window_rows 16 38 |
        awk -v first=$((window_left + 1 + 16)) -v last=$((window_left + 1 + 60)) '
            { for (i = first; i <= last; ++i) if (substr($i, 3, 1) < "8") dark++ }
            END { print dark + 0 }'
}
if (($(dark_at_text_start) < 20)); then
    echo "the start of the box's text does not show"
    failed=1
fi
# The OK button, at the box's bottom right, answers a click.
box=$window
xdotool mousemove --window "$box" $((window_width - 16 - 44)) $((window_height - 16 - 14)) \
    click 1 2>/dev/null
box_gone() {
    ! xdotool getwindowname "$box" >/dev/null 2>&1 ||
        [[ -z "$(xdotool search --onlyvisible --name '^Message$' 2>/dev/null)" ]]
}
if ! wait_for box_gone 200; then
    echo "a click on the OK button did not answer the box"
    failed=1
fi
if ! kill -0 "$pid" 2>/dev/null; then
    echo "the player ended with the box"
    cat "$work/stderr.txt"
    failed=1
fi
end_player "$pid"
check_sanitizers "$work/stderr.txt"
exit $failed
