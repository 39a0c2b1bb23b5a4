#!/usr/bin/env bash
# The editor window's timings under Xvfb with Mesa's software renderer:
#   start-up    process start to the first painted window (bench_window_timing,
#               five runs), and the real `zolt` from its launch to its main
#               window mapped on the X screen (five runs, watched with xdotool)
#   drag        one mouse move of a point drag with the redraw of a
#               1280 x 1024 edit view, 129 x 129 and 257 x 257 grids (and
#               once more without OpenGL in the window, for comparison)
#   jobs        the preview's mesh and texture jobs of a 257 x 257 grid with
#               their upload
# Every run has settings of its own in a temporary folder (XDG_CONFIG_HOME and
# the other XDG folders point there), so the user's settings are never read
# or written.
#
# Usage: bench/run_window_timing.sh [build folder]
#        (build folder default: $ZOLT_BUILD_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."

# The inner step: a program's start-up watched from outside, run inside the
# X server that the outer step made: launch -> its main window mapped.
if [ "${1:-}" = "--watch-startup" ]; then
  shift
  for run in 1 2 3 4 5; do
    rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
    mkdir -p "$XDG_CONFIG_HOME/TORVA PROJECT" "$XDG_DATA_HOME"
    printf '[Setup]\nShowDirectionsDlg=0\n' >"$XDG_CONFIG_HOME/TORVA PROJECT/ZOLT4.ini"
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    # Polled every 5 ms; each look costs xdotool's own start (a few ms).
    until xdotool search --onlyvisible --name '^ZOLT 4 - ' >/dev/null 2>&1; do
      kill -0 "$pid" 2>/dev/null || { echo "$1 exited before its window appeared" >&2; exit 1; }
      sleep 0.005
    done
    t1=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(basename "$1") start-up run $run: launch -> main window mapped $(((t1 - t0) / 1000000)) ms"
  done
  exit 0
fi

build="${1:-${ZOLT_BUILD_DIR:-build}}"
prog="$build/bench/bench_window_timing"
zolt="$build/zolt"
for p in "$prog" "$zolt"; do
  [ -x "$p" ] || { echo "bench/run_window_timing.sh: $p is not built (cmake --build $build --target bench_window_timing zolt)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "bench/run_window_timing.sh: xvfb-run (xvfb) is not installed" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Mesa's software renderer, whatever the machine has.
export LIBGL_ALWAYS_SOFTWARE=1
xv() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
picture=()
[ -f tests/data/photo.jpg ] && picture=(--picture tests/data/photo.jpg)

echo "--- load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "--- start-up: bench_window_timing startup --splash (five runs)"
for run in 1 2 3 4 5; do xv "$prog" startup --splash; done
if command -v xdotool >/dev/null; then
  echo "--- start-up: $zolt, watched from outside"
  xv "$0" --watch-startup "$zolt"
  echo "--- start-up: bench_window_timing startup --splash --stay, watched the same way (for comparison)"
  xv "$0" --watch-startup "$prog" startup --splash --stay
else
  echo "--- start-up of zolt itself skipped: xdotool is not installed"
fi
echo "--- one move of a point drag, edit view 1280 x 1024 (200 moves each)"
for points in 129 257; do
  for type in normal plane; do
    xv "$prog" drag --points "$points" --type "$type" --moves 200 "${picture[@]}"
  done
done
echo "--- the same drag without OpenGL in the window (ZOLT_PREVIEW_GL=off: the preview shows its message),"
echo "    for comparison: what composing the whole window through OpenGL costs each move"
for points in 129 257; do
  ZOLT_PREVIEW_GL=off xv "$prog" drag --points "$points" --type normal --moves 200 "${picture[@]}"
done
echo "--- preview jobs, 257 x 257"
xv "$prog" jobs --points 257 --repeats 7 "${picture[@]}" --renderer
echo "--- load average: $(cut -d' ' -f1-3 /proc/loadavg)"
