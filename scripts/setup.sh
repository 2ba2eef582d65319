#!/usr/bin/env bash
# Installs what is missing on a fresh machine (Debian): what building and running the program
# need; with --tests also what the tests need (GoogleTest, and clang with the runtime of its
# sanitizers and libFuzzer); and the packages named as arguments. Does nothing when all is
# there. apt's output is shown only when an install fails.
#
#     scripts/setup.sh [--tests] [package...]
set -euo pipefail

tests=false
if [ "${1-}" = --tests ]; then
    tests=true
    shift
fi
packages=(g++ cmake ninja-build libncurses-dev "$@")
if $tests; then
    packages+=(libgtest-dev clang)
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
log=$(mktemp)
trap 'rm -f "$log"' EXIT
updated=false

installed() {
    dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qx installed
}

# Runs an apt command with its output in the log; on failure shows the log and stops.
quietly() {
    if ! $sudo env DEBIAN_FRONTEND=noninteractive "$@" >>"$log" 2>&1; then
        cat "$log" >&2
        echo "setup.sh: '$*' failed" >&2
        exit 1
    fi
}

update() {
    if ! $updated; then
        quietly apt-get update -qq
        updated=true
    fi
}

# Installs those of the packages that are not installed yet.
install() {
    local missing=() p
    for p in "$@"; do
        installed "$p" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "setup.sh: installing ${missing[*]}"
        update
        quietly apt-get install -y -qq "${missing[@]}"
    fi
}

install "${packages[@]}"

# The sanitizers' runtime and libFuzzer come in a package of their own for each version of clang,
# where Debian has one (older versions had them in a package that clang itself depends on): the
# one for the version of the clang++ that the fuzz build uses.
if $tests; then
    version=$(clang++ -dumpversion)
    runtime=libclang-rt-${version%%.*}-dev
    if ! installed "$runtime"; then
        update
        if apt-cache policy "$runtime" | grep -q 'Candidate: [^(]'; then
            install "$runtime"
        fi
    fi
fi
