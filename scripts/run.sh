#!/usr/bin/env bash
# Builds the program and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DTOPO_TESTS=OFF >/dev/null
cmake --build build --target topografia >/dev/null
exec build/topografia
