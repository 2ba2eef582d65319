#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time from its
# seed corpus; fails when a target crashes, hangs or trips a sanitizer. Skipped without clang++.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ not found, fuzzing skipped"
    exit 0
fi

seconds=${TOPO_FUZZ_SECONDS:-20}
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DTOPO_FUZZ=ON -DTOPO_TESTS=OFF -DTOPO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# Runs one target from its seed corpus; new inputs go to a working corpus inside build-fuzz,
# and so do the inputs of a crash.
fuzz() {
    local target=$1 seeds=tests/fuzz/corpus/$2 work=build-fuzz/corpus/$2
    cmake --build build-fuzz --target "$target"
    mkdir -p "$work" build-fuzz/artifacts
    echo "fuzz.sh: $target for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ \
        "$work" "$seeds"
}

fuzz field_reader_fuzz field_reader
fuzz orientation_fuzz orientation
fuzz traverse_fuzz traverse
fuzz radiation_fuzz radiation
fuzz tacheometry_fuzz tacheometry
