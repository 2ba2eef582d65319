#!/usr/bin/env bash
# Builds and runs every test: the normal build, the whole suite again in the Release build and
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
# Warnings are errors in every build here. Each suite runs whatever happened to the ones before
# it and prints one line when it passes; a build that fails counts as one failed test. The last
# line counts the tests of every suite; the script exits non-zero when any failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
source scripts/checks.sh || exit 1

scripts/setup.sh --tests || failure "setting up the machine (scripts/setup.sh --tests)"

build build "default build" -DTOPO_TESTS=ON && suite build "default build"
build build-release "Release build" -DCMAKE_BUILD_TYPE=Release && suite build-release "Release build"
build build-asan "ASan/UBSan build" -DTOPO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug &&
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 suite build-asan "ASan/UBSan build"
fuzz_all

summary
