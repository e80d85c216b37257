#!/usr/bin/env bash
# The real player in test play with the debug window, on a virtual X display, driven
# from outside with xdotool: the debug window opens beside the game at its size, a click on its
# button writes "DebugLog.txt" and hands its path to the desktop's opener (a stand-in on PATH
# that records its arguments), and the player ends cleanly when asked to quit.
# Usage: debug_window_under_x.sh <pelta> <demo game folder>. Exit status 77: skipped (no
# Xvfb or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
demo=$(realpath "$3")

mkdir "$work/bin"
cat > "$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s|' "\$#" "\$@" > "$work/opened.tmp"
mv "$work/opened.tmp" "$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

cp -r "$demo" "$work/demo"
start_player "$work/demo" "$work/stderr.txt" Test_Of_Main Use_Debug_Window
if ! find_window "デバッグウィンドウ"; then
    failed=1
else
    geometry=$(xdotool getwindowgeometry "$window")
    if ! grep -q "Geometry: 198x479" <<<"$geometry"; then
        echo "the debug window has the wrong size: $geometry"
        failed=1
    fi
    # The save button lies at (141, 445), 55 x 29; its light grey face shows once the window has
    # drawn its picture.
    if ! wait_for '[[ "$(colour_at 143 447)" == e1e1e1 ]]' 200; then
        echo "the debug window's button did not show: $(colour_at 143 447) at its face"
        failed=1
    fi
    # The window takes the focus as it opens; the click comes at once, perhaps with that change
    # of focus still unread, and must act all the same.
    xdotool mousemove --window "$window" 168 459 click 1
    wait_for '[[ -f "$work/opened" ]]' 100
    if [[ ! -f "$work/demo/DebugLog.txt" ]]; then
        echo "the button wrote no DebugLog.txt"
        failed=1
    fi
    if [[ "$(cat "$work/opened" 2>/dev/null)" != "1|$work/demo/DebugLog.txt|" ]]; then
        echo "the opener was not given the log's path: $(cat "$work/opened" 2>/dev/null)"
        failed=1
    fi
fi
# Asked to quit (the player takes SIGTERM as a request to close its window), it ends normally.
kill -TERM "$pid" 2>/dev/null
await_end 20 || failed=1
if [[ $status -ne 0 ]]; then
    echo "the player ended with status $status"
    cat "$work/stderr.txt"
    failed=1
fi
check_sanitizers "$work/stderr.txt"
exit $failed
