#!/usr/bin/env bash
# Mesh exchange benchmarks: the full Collada export of a 257 x 257 grid, and
# ImportObj of a 257 x 257 lattice OBJ against `assimp info` (Debian's
# assimp-utils) reading the same file in the same run, with the ratio.
#
# Usage: bench/run_mesh.sh [build folder]   (default: $ZOLT_BUILD_DIR or build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${ZOLT_BUILD_DIR:-build}}"
command -v assimp >/dev/null || { echo "bench/run_mesh.sh: assimp (assimp-utils) is not installed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ZOLT_BENCH_DIR="$work"

"$build/bench/bench_collada_export" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
"$build/bench/bench_obj_import" --benchmark_repetitions=5 \
  --benchmark_out="$work/import.json" --benchmark_out_format=json

# The OBJ the import benchmark read is $work/lattice257.obj.
python3 - "$work/import.json" "$work/lattice257.obj" <<'PY'
import json, resource, subprocess, sys, time

runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b["name"].startswith("BM_ImportObjLattice257") and b.get("run_type") == "iteration"]
zolt_wall = min(b["real_time"] for b in runs)
zolt_cpu = min(b["cpu_time"] for b in runs)

def assimp(extra):
    best_wall = best_cpu = None
    for _ in range(5):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        t0 = time.perf_counter()
        subprocess.run(["assimp", "info", sys.argv[2]] + extra, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = (time.perf_counter() - t0) * 1000
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = ((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) * 1000
        best_wall = wall if best_wall is None else min(best_wall, wall)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    return best_wall, best_cpu

print()
print("ImportObj vs assimp info on the same 257 x 257 lattice OBJ (best of the runs, ms):")
print(f"  ZOLT ImportObj         wall {zolt_wall:8.1f}   cpu {zolt_cpu:8.1f}")
for label, extra in (("assimp info", []), ("assimp info -r (raw)", ["-r"])):
    wall, cpu = assimp(extra)
    print(f"  {label:22s} wall {wall:8.1f}   cpu {cpu:8.1f}   "
          f"ratio ZOLT/assimp: wall {zolt_wall / wall:.3f}, cpu {zolt_cpu / cpu:.3f}")
PY
