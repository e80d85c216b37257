# The shared start of the tests that play the real player on a virtual X display, sourced first
# by each with its own arguments:
#   source "$(dirname "$0")/under_x.sh" "$@"
# Outside the display it runs the calling script again inside xvfb-run, with "--inside" before
# its arguments (exit status 77, skipped, where xvfb-run or xdotool are missing). Inside, the
# sanitizers report memory errors but not what the display libraries keep at exit, and $work is
# a folder removed when the script ends.
set -u
if [[ "${1:-}" != "--inside" ]]; then
    command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Fails the test ($failed) when the sanitizers reported anything in the stderr files named.
check_sanitizers() {
    if grep -q "Sanitizer\|runtime error" "$@"; then
        echo "the sanitizers found a fault:"
        cat "$@"
        failed=1
    fi
}
