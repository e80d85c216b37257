#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# With --sanitize the build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir="$root/build"
args=()
if [[ "${1:-}" == "--sanitize" ]]; then
    dir="$root/build-sanitize"
    args+=(-DPELTA_SANITIZE=ON)
fi
"$root/scripts/build.sh" "$dir" "${args[@]}"
cd "$dir"
ctest --output-on-failure -j"$(nproc)"
