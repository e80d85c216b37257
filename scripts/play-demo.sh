#!/usr/bin/env bash
# Installs what is missing, builds, writes the demo game and plays it in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
cd "$root/build/demo-game"
exec "$root/build/src/app/pelta" "$@"
