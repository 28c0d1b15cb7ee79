#!/usr/bin/env bash
# Wall time of unpacking a 50 MiB packed catalogue with our UnpackFile (through
# tessivar-pack) against xz decoding the very same LZMA stream, re-wrapped in a
# .lzma header. Both run as whole processes writing a file, median of RUNS each.
#
#   bench/compare-unpack.sh            (BUILD=folder, default build-bench; RUNS, default 7)
#
# Prints both times and the ratio ours / xz, expected at most 1.1, and the
# figure "unpack 50 MiB" for bench/run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build-bench}
runs=${RUNS:-7}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target UnpackBench tessivar-pack >/dev/null
pack="$build/tools/pack/tessivar-pack"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/UnpackBench" --write-packed="$work/catalogue.pak"

# .lzma header: the 5 property bytes, then the size as 8 bytes little-endian.
{
  head -c 9 "$work/catalogue.pak" | tail -c 5
  head -c 4 "$work/catalogue.pak"
  printf '\0\0\0\0'
  tail -c +10 "$work/catalogue.pak"
} >"$work/catalogue.lzma"

ours=("$pack" unpack "$work/catalogue.pak" "$work/ours.db")
theirs=(sh -c 'exec xz --format=lzma -dc "$1" >"$2"' xz "$work/catalogue.lzma" "$work/xz.db")

"${ours[@]}"
"${theirs[@]}"
cmp "$work/ours.db" "$work/xz.db"
echo "packed $(stat -c %s "$work/catalogue.pak") bytes, unpacked $(stat -c %s "$work/ours.db") bytes"

seconds() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }

ours_times=()
xz_times=()
# Alternating keeps a load change on the machine from favouring one side.
for _ in $(seq "$runs"); do
  ours_times+=("$(seconds "${ours[@]}")")
  xz_times+=("$(seconds "${theirs[@]}")")
done
ours_s=$(median "${ours_times[@]}")
xz_s=$(median "${xz_times[@]}")

echo "UnpackFile (tessivar-pack unpack): ${ours_s} s   xz --format=lzma -dc: ${xz_s} s   (median of $runs)"
awk -v a="$ours_s" -v b="$xz_s" 'BEGIN { printf "ratio ours / xz: %.3f (expected <= 1.1)\n", a / b }'
echo "reproduce: BUILD=$build RUNS=$runs bench/compare-unpack.sh"
# The line bench/run gathers (bench/FigureReport.h).
printf 'FIGURE\tunpack 50 MiB\t%s\ts\t%s\tratio<=1.1\n' "$ours_s" "$xz_s"
