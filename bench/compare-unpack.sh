#!/usr/bin/env bash
# Wall time of unpacking a 50 MiB packed catalogue with our UnpackFile (through
# tessivar-pack) against xz decoding the very same LZMA stream, re-wrapped in a
# .lzma header. Both run as whole processes writing a file, best of RUNS each.
#
#   bench/compare-unpack.sh            (BUILD=folder, default build-bench; RUNS, default 7)
#
# Prints both times and the ratio ours / xz; expected at most 1.1.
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

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
    "${ours[*]}" "xz --format=lzma -dc $work/catalogue.lzma > $work/xz.db" >&2
  # Columns: command,mean,stddev,median,user,system,min,max
  ours_s=$(awk -F, 'NR == 2 { print $7 }' "$work/times.csv")
  xz_s=$(awk -F, 'NR == 3 { print $7 }' "$work/times.csv")
else
  seconds() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
  }
  ours_s=999
  xz_s=999
  # Alternating keeps a load change on the machine from favouring one side.
  for _ in $(seq "$runs"); do
    ours_s=$(awk -v a="$ours_s" -v b="$(seconds "${ours[@]}")" 'BEGIN { print (b < a ? b : a) }')
    xz_s=$(awk -v a="$xz_s" -v b="$(seconds "${theirs[@]}")" 'BEGIN { print (b < a ? b : a) }')
  done
fi

echo "UnpackFile (tessivar-pack unpack): ${ours_s} s   xz --format=lzma -dc: ${xz_s} s   (best of $runs)"
awk -v a="$ours_s" -v b="$xz_s" 'BEGIN { printf "ratio ours / xz: %.3f (expected <= 1.1)\n", a / b }'
echo "reproduce: BUILD=$build RUNS=$runs bench/compare-unpack.sh"
