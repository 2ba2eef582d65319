#!/usr/bin/env bash
# Builds and runs every test: the normal build, the whole suite again in the Release build and
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
# Warnings are errors in every build here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Runs ctest in a build folder and adds its counts to the log.
suite() {
    ctest --test-dir "$1" --output-on-failure -j "$jobs" | tee -a "$log"
}

cmake -S . -B build -G Ninja -DTOPO_TESTS=ON -DTOPO_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
suite build

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOPO_WERROR=ON >/dev/null
cmake --build build-release -j "$jobs"
suite build-release

cmake -S . -B build-asan -G Ninja -DTOPO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTOPO_WERROR=ON \
    >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 suite build-asan

if [ -x scripts/fuzz.sh ]; then
    scripts/fuzz.sh
fi

# One closing line for every suite: "N passed, N failed".
summary=$(awk '/tests failed out of/ { total += $NF; failed += $(NF-5) }
    END { printf "%d passed, %d failed", total - failed, failed }' "$log")
echo "tests: $summary"
