#!/usr/bin/env bash
# The preview pane's frame rate under Xvfb with Mesa's software renderer:
# a 257 x 257 grid at full detail under a 4096 x 4096 texture in a 600 x 600
# pane, orbiting one step per frame. Three runs; the figures of each are
# printed (the machine's other work shows in the spread).
#
# Usage: bench/run_preview_fps.sh [build folder] [extra options of bench_preview_fps]
#        (build folder default: $ZOLT_BUILD_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${ZOLT_BUILD_DIR:-build}}"
shift || true
prog="$build/bench/bench_preview_fps"
[ -x "$prog" ] || { echo "bench/run_preview_fps.sh: $prog is not built (cmake --build $build --target bench_preview_fps)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "bench/run_preview_fps.sh: xvfb-run (xvfb) is not installed" >&2; exit 1; }
# Mesa's software renderer, whatever the machine has.
export LIBGL_ALWAYS_SOFTWARE=1
for run in 1 2 3; do
  echo "--- run $run"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$prog" --frames 300 "$@"
done
