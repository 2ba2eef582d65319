# shellcheck shell=bash
# The steps that scripts/test.sh and scripts/fuzz.sh share, sourced by them from the top folder:
# a build, a ctest suite, the fuzz targets, and the closing count. Each step prints a line when
# it passes, and what tells why when it fails; it never stops the steps after it. The whole
# output of every step is kept in logs/ in its build folder.

jobs=$(nproc)
passed=0
failed=0
skipped=0
failures=()

# Counts one failure, named again above the closing count.
failure() {
    failures+=("$1")
    failed=$((failed + 1))
}

# Configures and builds a folder with warnings as errors and prints the start of its line:
#     build FOLDER LABEL [CMAKE-ARGUMENT...]
# On a failure prints what the configuration said, or the build's output but for its progress
# lines, counts one failure and returns non-zero.
build() {
    local dir=$1 label=$2 start=$SECONDS
    shift 2
    local configure_log=$dir/logs/configure.log log=$dir/logs/build.log
    mkdir -p "$dir/logs"
    printf '%s, %s/: ' "$label" "$dir"
    if ! cmake -S . -B "$dir" -G Ninja -DTOPO_WERROR=ON "$@" >"$configure_log" 2>&1; then
        echo "the configuration FAILED; its output ($configure_log):"
        cat "$configure_log"
        failure "$label: the configuration"
        return 1
    fi
    if ! cmake --build "$dir" -j "$jobs" >"$log" 2>&1; then
        echo "the build FAILED; its output ($log):"
        grep -Ev '^\[[0-9]+/[0-9]+\] ' "$log"
        failure "$label: the build"
        return 1
    fi
    printf 'built in %d s, ' $((SECONDS - start))
}

# Runs the tests of a built folder and ends its line with their count:
#     suite FOLDER LABEL
# On a failure prints the names and output of the failed tests, and counts each.
suite() {
    local dir=$1 label=$2 start=$SECONDS status total bad skip names name
    local log=$dir/logs/ctest.log
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" >"$log" 2>&1
    status=$?
    read -r total bad < <(awk '/tests failed out of/ { print $NF, $(NF - 5) }' "$log")
    skip=$(awk '/^The following tests/ { list = /did not run/; next }
        list && /\(Skipped\)$/ { n++ } END { print n + 0 }' "$log")
    mapfile -t names < <(awk '/^The following tests/ { list = /FAILED/; next }
        list && /^[ \t]+[0-9]+ - / { sub(/^[ \t]+[0-9]+ - /, ""); print }' "$log")
    if ((status == 0)) && [ "${bad-}" = 0 ]; then
        passed=$((passed + total - skip))
        skipped=$((skipped + skip))
        printf '%d tests passed' $((total - skip))
        ((skip == 0)) || printf ' (%d skipped)' "$skip"
        printf ' in %d s\n' $((SECONDS - start))
        return
    fi
    if [ -n "${total-}" ]; then
        passed=$((passed + total - bad - skip))
        skipped=$((skipped + skip))
        echo "$bad of $total tests FAILED; the failed tests' output ($log):"
    else
        echo "ctest ended with status $status before its count; its output ($log):"
    fi
    grep -Ev '^Internal ctest changing|^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "$log"
    for name in "${names[@]}"; do
        failure "$label: $name"
    done
    ((${#names[@]})) || failure "$label: ctest ended with status $status"
}

# The fuzz targets, each with its seed corpus in tests/fuzz/corpus/.
fuzz_targets=(field_reader_fuzz:field_reader orientation_fuzz:orientation traverse_fuzz:traverse
    radiation_fuzz:radiation tacheometry_fuzz:tacheometry)
fuzz_seconds=${TOPO_FUZZ_SECONDS:-20}

# Builds the fuzz targets with clang and libFuzzer and runs each for fuzz_seconds from its seed
# corpus; a target fails when it crashes, hangs or trips a sanitizer. New inputs go to a working
# corpus in build-fuzz/corpus/, the input of a failure to build-fuzz/artifacts/.
fuzz_all() {
    local entry
    build build-fuzz "fuzz targets" -DCMAKE_CXX_COMPILER=clang++ -DTOPO_FUZZ=ON -DTOPO_TESTS=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo || return
    echo "${#fuzz_targets[@]} targets for ${fuzz_seconds} s each"
    for entry in "${fuzz_targets[@]}"; do
        fuzz "${entry%%:*}" "${entry#*:}"
    done
}

# Runs one fuzz target: fuzz TARGET CORPUS. Prints one line; on a failure also the end of the
# target's log and the input that failed, its bytes in hex when it is short.
fuzz() {
    local target=$1 work=build-fuzz/corpus/$2 seeds=tests/fuzz/corpus/$2
    local log=build-fuzz/logs/$1.log artifacts=build-fuzz/artifacts/ runs input size
    mkdir -p "$work" "$artifacts"
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "build-fuzz/$target" \
        -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "$seeds" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "  $target: passed, ${runs:-?} inputs run"
        passed=$((passed + 1))
        return
    fi
    echo "  $target: FAILED; the end of its log ($log):"
    tail -n 40 "$log" | sed 's/^/    /'
    input=$(sed -n 's/^.*Test unit written to //p' "$log" | tail -n 1)
    if [ -n "$input" ] && [ -f "$input" ]; then
        size=$(stat -c %s "$input")
        echo "  the input that failed: $input ($size bytes)"
        echo "  to run it again: build-fuzz/$target $input"
        if ((size <= 256)); then
            od -An -v -tx1 "$input" | sed 's/^/   /'
        fi
    else
        echo "  the target wrote no input that failed"
    fi
    failure "fuzz target $target"
}

# Names every failure and prints the closing count; returns non-zero when anything failed.
summary() {
    local line="tests: $passed passed, $failed failed"
    if ((failed)); then
        echo "failed:"
        printf '  %s\n' "${failures[@]}"
    fi
    ((skipped == 0)) || line+=", $skipped skipped"
    echo "$line"
    ((failed == 0))
}
