#!/usr/bin/env bash
# Installs what the build needs on a fresh machine (Debian), and the packages named as arguments;
# does nothing when all is there.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libncurses-dev clang libclang-rt-14-dev "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
