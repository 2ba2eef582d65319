#!/usr/bin/env bash
# Builds the program and starts it in this terminal; the build's output is shown only when the
# build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build -G Ninja -DTOPO_TESTS=OFF &&
    cmake --build build --target topografia; } >"$log" 2>&1; then
    cat "$log"
    echo "run.sh: the build failed" >&2
    exit 1
fi
rm -f "$log"
exec build/topografia
