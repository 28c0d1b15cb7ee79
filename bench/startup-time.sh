#!/usr/bin/env bash
# Time from process start to the main window shown, on a virtual X screen:
# the median of RUNS starts (default 7) of a Release build of tessivar, each
# from a fresh application folder whose settings switch content off, so the
# figure is the program's own start-up.
#
#   bench/startup-time.sh            (BUILD=folder, default build-bench; RUNS)
#
# Needs Xvfb (scripts/setup) and xdotool (apt-get install xdotool).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build-bench}
runs=${RUNS:-7}
command -v xdotool >/dev/null || { echo "xdotool is missing: apt-get install xdotool" >&2; exit 1; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target tessivar >/dev/null

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

times=()
for run in $(seq "$runs"); do
  app="$work/app$run"
  mkdir -p "$app"
  cp "$build/src/app/main/tessivar" "$app/"
  printf '[DDF]\nurl=\n' >"$app/korrin.xn"
  start=$(date +%s%N)
  DISPLAY=$display XDG_RUNTIME_DIR="$app" "$app/tessivar" &
  program=$!
  until DISPLAY=$display xdotool search --onlyvisible --name '^Tessivar$' >/dev/null 2>&1; do :; done
  shown=$(date +%s%N)
  kill "$program"
  wait "$program" 2>/dev/null || true
  times+=($(((shown - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to window shown, ms: ${times[*]}"
echo "median: ${sorted[$((runs / 2))]} ms"
