#!/usr/bin/env bash
# Times the program on large inputs. Builds it in Release in build-bench/ (the build's output
# is shown only when it fails), writes the inputs to build-bench/data/ (bench/make_input.awk,
# always the same files), and runs each case headless, its keys on standard input, BENCH_RUNS
# times (default 3). For each case it prints the medians of: the program's wall time, points
# per second (targets for key 1, stations for keys 2 and 3), megabytes (10^6 bytes) of output
# per second, peak resident memory, the time of copying the case's own output files with cat
# right after the run, and the ratio of the two times. File names are short and typed relative
# to the program's folder: the program takes typed keys at its keyboard's pace (it looks for
# the next ones every 10 ms), and long names would add tens of milliseconds to every run. A
# run that shows an error box stops the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh time

scripts/build.sh build-bench topografia -DCMAKE_BUILD_TYPE=Release -DTOPO_TESTS=OFF
generator=$PWD/bench/make_input.awk
cd build-bench
runs=${BENCH_RUNS:-3}
mkdir -p data

# The input file of one case, written again only when the generator has changed.
input() {
    local file=data/$1.txt
    if [ ! "$file" -nt "$generator" ]; then
        awk -v kind="$2" -v stations="$3" -v points="${4:-0}" -f "$generator" >"$file"
    fi
    echo "$file"
}

microseconds() {
    echo "${EPOCHREALTIME/[.,]/}"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

printf '%-30s %9s %8s %10s %8s %8s %8s %8s %6s\n' case points "wall s" "points/s" "out MB" \
    "MB/s" "peak MB" "copy s" ratio

# One case: its label, menu key, number of points and input file, then its output files.
bench() {
    local label=$1 key=$2 points=$3 in=$4
    shift 4
    local outputs=("$@") keys walls=() copies=() peaks=() bytes t0 t1 out
    keys="$key$in"$'\n'
    for out in "${outputs[@]}"; do keys+="$out"$'\n'; done
    keys+=$'\n'  # the key that ends the run
    for ((r = 0; r < runs; r++)); do
        rm -f "${outputs[@]}"
        t0=$(microseconds)
        printf '%s' "$keys" | /usr/bin/time -f %M -o data/peak ./topografia 2>data/stderr
        t1=$(microseconds)
        if [ -s data/stderr ]; then
            echo "bench: $label: the program showed an error box:" >&2
            cat data/stderr >&2
            exit 1
        fi
        walls+=($((t1 - t0)))
        peaks+=("$(cat data/peak)")
        t0=$(microseconds)
        for out in "${outputs[@]}"; do cat "$out" >"$out.copy"; done
        t1=$(microseconds)
        copies+=($((t1 - t0)))
        bytes=$(cat "${outputs[@]}" | wc -c)
        for out in "${outputs[@]}"; do rm -f "$out.copy"; done
    done
    local wall copy peak
    wall=$(printf '%s\n' "${walls[@]}" | median)
    copy=$(printf '%s\n' "${copies[@]}" | median)
    peak=$(printf '%s\n' "${peaks[@]}" | median)
    awk -v label="$label" -v points="$points" -v wall="$wall" -v copy="$copy" -v peak="$peak" \
        -v bytes="$bytes" 'BEGIN {
        w = wall / 1e6; c = copy / 1e6; mb = bytes / 1e6
        printf "%-30s %9d %8.3f %10.0f %8.1f %8.1f %8.1f %8.3f %6.1f\n", label, points, w,
            points / w, mb, mb / w, peak / 1024, c, w / c
    }'
}

radiation60=$(input r200 radiation 200 300)
radiation=$(input r2000 radiation 2000 300)
stadia=$(input s2000 stadia 2000 300)
distance=$(input d2000 distance 2000 300)
orientation=$(input o20000 orientation 20000 20)
traverse=$(input t300 traverse 300)

bench "key 5, 200 x 300 points" 5 60000 "$radiation60" data/5a.txt data/5a-list.txt
bench "key 5, 2000 x 300 points" 5 600000 "$radiation" data/5.txt data/5-list.txt
bench "key 6 stadia, 2000 x 300" 6 600000 "$stadia" data/6s.txt
bench "key 6 distance, 2000 x 300" 6 600000 "$distance" data/6d.txt
bench "key 1, 20000 x 20 targets" 1 400000 "$orientation" data/1.txt
bench "key 2, 300 stations" 2 300 "$traverse" data/2.txt
bench "key 3, 300 stations" 3 300 "$traverse" data/3.txt
