#!/usr/bin/env bash
# The glTF binary set of a 257 x 257 grid against the Collada set of the same
# grid, in one run, with the ratios (glTF time / Collada time).
#
# Usage: bench/run_glb.sh [build folder]   (default: $ZOLT_BUILD_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${ZOLT_BUILD_DIR:-build}}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ZOLT_BENCH_DIR="$work"

"$build/bench/bench_glb_export" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/glb.json" --benchmark_out_format=json
ls -l "$work"
python3 - "$work/glb.json" <<'PY'
import json, sys
med = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
for key, what in (("whole:1/photo:1", "whole set, photograph-like texture"),
                  ("whole:0/photo:1", "mesh files, photograph-like texture made beforehand"),
                  ("whole:1/photo:0", "whole set, plain texture"),
                  ("whole:0/photo:0", "mesh files, plain texture made beforehand")):
    g = med[f"BM_GlbSet/{key}/real_time"]
    c = med.get(f"BM_ColladaSet/{key}/real_time")
    if c is None:  # the Collada save writes its texture in the same set: no mesh files alone
        print(f"{what}: glTF {g['real_time']:.0f} ms wall, {g['cpu_time']:.0f} ms CPU")
        continue
    print(f"{what}: Collada {c['real_time']:.0f} ms wall, {c['cpu_time']:.0f} ms CPU; "
          f"glTF {g['real_time']:.0f} ms wall, {g['cpu_time']:.0f} ms CPU; "
          f"ratio glTF/Collada {g['real_time'] / c['real_time']:.2f} wall, {g['cpu_time'] / c['cpu_time']:.2f} CPU")
PY
