#!/usr/bin/env bash
# The real player on the demo's title, on a virtual X display: a still scene is not drawn again,
# so the window must keep showing it by itself:
#   1. the title standing still shows the same picture, second after second;
#   2. the window hidden and shown again (unmapped and mapped: the display forgets what it
#      showed) shows the title again while the game still stands;
#   3. a key that moves the title's cursor shows it moved.
# Usage: still_frame_under_x.sh <pelta> <demo game folder>. Exit status 77: skipped (no Xvfb or
# xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
demo=$(realpath "$3")
export SDL_AUDIODRIVER=dummy
cp -r "$demo" "$work/game"
game="$work/game"

# The inside of the title's arrow cursor, at row 0 and row 1 of its menu.
cursor=ffdc6e
row0=(250 283)
row1=(250 323)

stop() {
    echo "$1"
    cat "$work/stderr.txt"
    exit 1
}

# The whole window as the display shows it.
window_picture() {
    window_rows 0 $((window_height - 1)) |
        awk -v first=$((window_left + 1)) -v last=$((window_left + window_width)) '
            { line = ""; for (i = first; i <= last; ++i) line = line substr($i, 3); print line }' |
        md5sum
}

start_player "$game" "$work/stderr.txt"
find_window || stop "the demo did not start"
wait_for 'grep -q "Start=0" "$game/Game.ini" 2>/dev/null' 200 || stop "the demo did not start"
wait_for '[[ "$(colour_at "${row0[@]}")" == $cursor ]]' 300 || stop "the title did not show"
xdotool windowfocus --sync "$window" 2>/dev/null
# The title fades in and then stands: it is still once two looks a second apart agree.
still=""
for _ in $(seq 30); do
    first=$(window_picture)
    sleep 1
    [[ "$(window_picture)" == "$first" ]] && still=$first && break
done
[[ -n "$still" ]] || stop "the title never stood still"

# 1. Still, second after second.
for _ in 1 2 3; do
    sleep 1
    [[ "$(window_picture)" == "$still" ]] || stop "the still title changed on the display"
done

# 2. Hidden and shown again: the display shows the title once more, though the game draws
# nothing new.
xdotool windowunmap --sync "$window"
[[ "$(window_picture)" != "$still" ]] || stop "the hidden window still showed the title"
xdotool windowmap --sync "$window"
wait_for '[[ "$(window_picture)" == "$still" ]]' 50 ||
    stop "the window shown again did not show the still title"
xdotool windowfocus --sync "$window" 2>/dev/null

# 3. The cursor moves.
tap Down
wait_for '[[ "$(colour_at "${row1[@]}")" == $cursor ]]' 50 || stop "the moved cursor did not show"
[[ "$(window_picture)" != "$still" ]] || stop "the title did not change"

end_player "$pid"
check_sanitizers "$work/stderr.txt"
exit $failed
