#!/usr/bin/env bash
# The README's example game, as a reader would take it: the JSON block of the README written by
# gamebuild, then played by the real player without a display until its message box is copied to
# standard error.
# Usage: readme_example.sh <README.md> <gamebuild> <pelta>
set -u
readme=$1 gamebuild=$(realpath "$2") player=$(realpath "$3")
work=$(mktemp -d)
pid=0
trap '((pid > 0)) && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# The README's only JSON block.
awk '/^```json$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$readme" >"$work/hello.json"
if [[ ! -s "$work/hello.json" ]]; then
    echo "the README holds no JSON block"
    exit 1
fi
(cd "$work" && "$gamebuild" hello.json hello) || exit 1
cd "$work/hello" || exit 1
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$player" 2>"$work/stderr.txt" &
pid=$!
# The box comes with the first frames; a loaded machine may take a while to start.
for _ in $(seq 600); do
    grep -q "Hello from pelta" "$work/stderr.txt" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
shown=$(grep -c "Hello from pelta" "$work/stderr.txt")
# Once: the event ends itself by setting its variable.
sleep 1
kill "$pid" 2>/dev/null
wait "$pid"
status=$?
pid=0
failed=0
if ((shown == 0)); then
    echo "the README's game did not show its box; the player wrote:"
    cat "$work/stderr.txt"
    failed=1
elif (($(grep -c "Hello from pelta" "$work/stderr.txt") != 1)); then
    echo "the README's game showed its box more than once"
    failed=1
fi
if ((status != 0)); then
    echo "the player ended with status $status (expected 0 after a stop signal)"
    failed=1
fi
exit $failed
