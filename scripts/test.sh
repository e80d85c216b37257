#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# With --sanitize the tests are built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, together with the fuzz targets (see scripts/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
if [[ "${1:-}" == "--sanitize" ]]; then
    dir="$root/build-sanitize"
    CC=clang CXX=clang++ BUILD_TYPE=Release "$root/scripts/build.sh" "$dir" \
        -DPELTA_SANITIZE=ON -DPELTA_FUZZ=ON -DPELTA_BENCH=OFF -DCMAKE_CXX_FLAGS_RELEASE="-O1" \
        -DCMAKE_C_FLAGS_RELEASE="-O1"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/leak_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
else
    dir="$root/build"
    "$root/scripts/build.sh" "$dir"
fi
cd "$dir"
ctest --output-on-failure -j"$(nproc)"
