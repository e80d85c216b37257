#!/usr/bin/env bash
# Usage: bench/on_virtual_display.sh command [args...]
# Runs the command with DISPLAY naming a virtual display of its own (Xvfb on the first free number
# from 150, never resetting itself as its clients come and go) and VIRTUAL_DISPLAY_SERVER its
# process number, then stops the display and exits with the command's status.
set -u
command -v Xvfb >/dev/null || {
    echo "Xvfb is missing"
    exit 1
}
for number in $(seq 150 249); do
    [[ -e "/tmp/.X$number-lock" ]] && continue
    exec {ready}< <(exec Xvfb ":$number" -displayfd 1 -screen 0 1024x768x24 -nolisten tcp \
        -noreset 2>/dev/null)
    server=$!
    read -r -t 30 display <&"$ready"
    [[ -n "${display:-}" ]] && break
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
done
DISPLAY=":$display" VIRTUAL_DISPLAY_SERVER=$server "$@"
result=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $result
