#!/usr/bin/env bash
# Builds the program and starts it in this terminal; the build's output is shown only when the
# build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build topografia -DTOPO_TESTS=OFF
exec build/topografia
