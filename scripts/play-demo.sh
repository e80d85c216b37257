#!/usr/bin/env bash
# Installs what is missing, builds the player and the demo game (not the tests), writes the demo
# game and plays it in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
BUILD_TARGET=play_demo "$root/scripts/build.sh" "$root/build"
cd "$root/build/demo-game"
exec "$root/build/src/app/pelta" "$@"
