#!/usr/bin/env bash
# Time from process start to the main window shown, on a virtual X screen:
# the median of RUNS starts (default 7) of a Release build of tessivar, each
# from a fresh application folder whose settings switch content off, so the
# figure is the program's own start-up. Prints the times, their median and
# the figure "start to window shown" for bench/run.
#
#   bench/startup-time.sh            (BUILD=folder, default build-bench; RUNS)
#
# Needs Xvfb and xdotool (scripts/setup).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build-bench}
runs=${RUNS:-7}
command -v xdotool >/dev/null || { echo "xdotool is missing: bash scripts/setup" >&2; exit 1; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSIVAR_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target tessivar >/dev/null

work=$(mktemp -d)
program=
# Xvfb picks a free display itself, so another virtual screen on the machine
# is never measured by mistake; without -noreset it resets as the readiness
# probe leaves and may refuse the program meanwhile.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $program $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=:$(head -n 1 "$work/display")
for _ in $(seq 200); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

times=()
for run in $(seq "$runs"); do
  app="$work/app$run"
  mkdir -p -m 700 "$app" # Qt wants its runtime folder private
  cp "$build/src/main/tessivar" "$app/"
  printf '[DDF]\nurl=\n' >"$app/korrin.xn"
  start=$(date +%s%N)
  DISPLAY=$display XDG_RUNTIME_DIR="$app" "$app/tessivar" &
  program=$!
  give_up=$(($(date +%s) + 60))
  until DISPLAY=$display xdotool search --onlyvisible --name '^Tessivar$' >/dev/null 2>&1; do
    kill -0 "$program" 2>/dev/null || { echo "tessivar ended before its window showed" >&2; exit 1; }
    [ "$(date +%s)" -lt "$give_up" ] || { echo "no window within 60 s" >&2; exit 1; }
  done
  shown=$(date +%s%N)
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=
  times+=($(((shown - start) / 1000000)))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to window shown, ms: ${times[*]}"
echo "median: ${sorted[$((runs / 2))]} ms"
# The line bench/run gathers (bench/FigureReport.h).
printf 'FIGURE\tstart to window shown\t%s\tms\t-\t-\n' "${sorted[$((runs / 2))]}"
