#!/usr/bin/env bash
# The README's example game made as a reader makes it and played by the real player on a virtual
# X display: its JSON block written by gamebuild and the demo's images copied in by the README's
# own command lines (run in a folder whose "build" is this build), then played with xdotool:
#   1. the message shows in its box, and the choices with their frame and the cursor, which Down
#      and Up move from choice to choice;
#   2. "Save" writes slot 1; "Move" moves the player; "Load" brings the player back to where the
#      save was made, and the game goes on (the message and the choices again);
#   3. five moves take the player round the map, back to where it started;
# all without an error reported and with nothing reported by the sanitizers.
# With README_EXAMPLE_SHOTS naming a folder, the frames of the three moments are kept there as
# PNG files (with ImageMagick's convert). Usage: readme_example_under_x.sh <pelta> <build folder>
# <README.md>. Exit status 77: skipped (no Xvfb or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
build=$(realpath "$3")
readme=$(realpath "$4")
export SDL_AUDIODRIVER=dummy

# A step that did not happen leaves the rest meaningless: the test fails at once.
stop() {
    echo "$1"
    cat "$work/stderr.txt" 2>/dev/null
    exit 1
}

# The game, as the README makes it: its only JSON block as hello.json, then its command lines
# that write the game and copy the images in, from a folder standing for the repository's top.
top="$work/top"
mkdir -p "$top"
ln -s "$build" "$top/build"
awk '/^```json$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$readme" >"$top/hello.json"
[[ -s "$top/hello.json" ]] || stop "the README holds no JSON block"
make_game=$(grep -E '^    build/tools/gamebuild/gamebuild hello.json hello$' "$readme")
copy_images=$(grep -E '^    cp -r build/demo-game/' "$readme")
[[ -n "$make_game" ]] || stop "the README has no command line that writes hello.json's game"
[[ -n "$copy_images" ]] || stop "the README has no command line that copies the demo's images"
(cd "$top" && eval "$make_game" && eval "$copy_images") >"$work/make.txt" 2>&1 ||
    stop "the README's commands failed: $(cat "$work/make.txt")"
game="$top/hello"

# What the game shows, as colours of the demo's images (drawn opaque), and the choice cursor, a
# translucent yellow frame drawn over the choice window's dark blue: the only yellow there.
box=e4e4f8    # the border of the message box (the fog image)
text=ffffff   # the message's text (the system database's colour 0)
frame=e6e6fa  # the border of the choice window's frame
# Where the message writes (from 16, 304 on the 640 x 480 screen), where the choice window
# shows (above the box), and the band of the map the player stands in (row 3 of tiles, the
# sheet's 40-pixel cells reaching above it), above the choice window.
message_rows=(300 340)
choice_rows=(140 289)
band_rows=(80 135)

# The topmost row of the window's rows 0 to 289 (above the box) that shows the colour $1; -1
# when none does.
top_row_of() {
    window_rows 0 289 |
        awk -v first=$((window_left + 1)) -v last=$((window_left + window_width)) -v colour="$1" '
            { for (i = first; i <= last; ++i) if (substr($i, 3) == colour) { print NR - 1; found = 1; exit } }
            END { if (!found) print -1 }'
}

# The topmost row of the choice cursor: of the rows where the choice window shows, the first
# with a yellow pixel (red and green above a half, blue below green by more than 0x30); -1 when
# none has one.
cursor_top() {
    window_rows "${choice_rows[0]}" "${choice_rows[1]}" |
        awk -v first=$((window_left + 1)) -v last=$((window_left + window_width)) \
            -v top="${choice_rows[0]}" '
            function digit(s, at) { return index("0123456789abcdef", substr(s, at, 1)) - 1 }
            function byte(s, at) { return digit(s, at) * 16 + digit(s, at + 1) }
            { for (i = first; i <= last; ++i) {
                  r = byte($i, 3); g = byte($i, 5); b = byte($i, 7)
                  if (r >= 128 && g >= 128 && b + 48 < g) { print top + NR - 1; found = 1; exit } } }
            END { if (!found) print -1 }'
}

# A digest of the band the player stands in, the window's columns only.
band() {
    window_rows "${band_rows[0]}" "${band_rows[1]}" |
        awk -v first=$((window_left + 1)) -v last=$((window_left + window_width)) '
            { line = ""; for (i = first; i <= last; ++i) line = line $i; print line }' |
        md5sum | cut -c1-32
}

# Keeps the window's frame as README_EXAMPLE_SHOTS/$1.png when asked to.
shoot() {
    [[ -n "${README_EXAMPLE_SHOTS:-}" ]] && command -v convert >/dev/null || return 0
    mkdir -p "$README_EXAMPLE_SHOTS"
    convert "xwd:$screen" -crop "${window_width}x${window_height}+${window_left}+${window_top}" \
        +repage "$README_EXAMPLE_SHOTS/$1.png"
}

# Waits for the message in its box and the choices with the cursor on choice $1 (0 the first);
# the cursor's top row on choice 0 is $row0, and the rows of one choice $step.
await_choices() {
    wait_for "[[ \$(colour_at 320 290) == $box ]]" 300 ||
        stop "the message box did not show (at (320, 290): $(colour_at 320 290))"
    wait_for "(( \$(rightmost_colour $text ${message_rows[*]} 10 630) >= 0 ))" 300 ||
        stop "the message's text did not show in its box"
    wait_for "(( \$(top_row_of $frame) >= 0 ))" 300 || stop "the choice window's frame did not show"
    wait_for "(( \$(cursor_top) == row0 + $1 * step ))" 300 ||
        stop "the choice cursor did not show on choice $1 (its top row: $(cursor_top))"
}

start_player "$game" "$work/stderr.txt"
find_window || exit 1
row0=0
step=0
wait_for "(( \$(cursor_top) >= 0 ))" 300 || stop "the choice cursor did not show"
row0=$(cursor_top)
await_choices 0
shoot message_and_choices
# The cursor goes down by one choice and back.
tap Down
wait_for "(( \$(cursor_top) > row0 ))" 300 || stop "Down did not move the choice cursor"
step=$(($(cursor_top) - row0))
tap Up
await_choices 0

# "Save" writes slot 1 where the player stands.
saved_band=$(band)
tap Return
wait_for "[[ -s '$game/Save/SaveData01.sav' ]]" 300 || stop "\"Save\" wrote no Save/SaveData01.sav"
await_choices 0
[[ "$(band)" == "$saved_band" ]] || stop "the player moved on \"Save\""

# "Move" moves the player.
tap Down
await_choices 1
tap Return
wait_for "[[ \$(band) != $saved_band ]]" 300 || stop "\"Move\" did not move the player"
await_choices 0
shoot after_move

# "Load" brings the player back to where the save was made, and the game goes on.
tap Down
await_choices 1
tap Down
await_choices 2
tap Return
wait_for "[[ \$(band) == $saved_band ]]" 300 || stop "\"Load\" did not bring the player back"
await_choices 0
shoot after_load

# Five moves of four tiles go once round the map's 20 columns, to where the player started. Each
# move is taken once the choices show again with the cursor back on the first; the player then
# slides to its new place.
for move in 1 2 3 4 5; do
    tap Down
    await_choices 1
    tap Return
    await_choices 0
done
wait_for "[[ \$(band) == $saved_band ]]" 300 || stop "five moves did not bring the player round"
if ! kill -0 "$pid" 2>/dev/null; then
    stop "the player ended after the load"
fi
if [[ -s "$game/Game_ErrorLog.txt" ]]; then
    echo "the game reported errors:"
    cat "$game/Game_ErrorLog.txt"
    failed=1
fi
end_player "$pid"
if ((ended_status[$pid] != 0)); then
    echo "the player ended with status ${ended_status[$pid]} (expected 0 after a stop signal)"
    failed=1
fi
check_sanitizers "$work/stderr.txt"
exit $failed
