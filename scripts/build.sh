#!/usr/bin/env bash
# Configures and builds one target quietly: nothing is shown when all goes well; when the
# configuration or the build fails, its output (but for the progress lines) is shown and the
# script exits 1.
#
#     scripts/build.sh FOLDER TARGET [CMAKE-ARGUMENT...]
set -euo pipefail
dir=$1 target=$2
shift 2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" --target "$target"; } \
    >"$log" 2>&1; then
    grep -Ev '^\[[0-9]+/[0-9]+\] ' "$log"
    echo "build.sh: building $target in $dir/ failed" >&2
    exit 1
fi
