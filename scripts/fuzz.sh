#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time from its
# seed corpus, TOPO_FUZZ_SECONDS (20 by default); fails when a target crashes, hangs or trips a
# sanitizer. scripts/test.sh runs them too. Skipped without clang++.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ not found, fuzzing skipped"
    exit 0
fi

source scripts/checks.sh || exit 1
fuzz_all
summary
