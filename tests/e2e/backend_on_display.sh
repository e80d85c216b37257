#!/usr/bin/env bash
# The SDL backend's tests that need a real X display, run on a virtual display of their own.
# Usage: backend_on_display.sh <test_kit>. Exit status 77: skipped (no Xvfb or xdotool here).
source "$(dirname "$0")/under_x.sh" "$@"
PELTA_TEST_ON_VIRTUAL_DISPLAY=1 "$player" --gtest_filter='SdlBackendOnDisplay.*' || failed=1
exit $failed
