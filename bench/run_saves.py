#!/usr/bin/python3
"""Mesh saves and batches against their floors, side by side in one run.

  /usr/bin/python3 bench/run_saves.py [BUILD_DIR|ZOLT] [RUNS] [PART...]   (default: build, 5, all parts)

Parts:
  saves   the 256 x 256-cell COLLADA, glTF and OBJ sets from a 4000 x 3000
          photograph against `zolt picture` decoding the same photograph and
          resizing it to 1024 x 1024 (the floor: what every conversion of a
          picture needs), each on 1, 2, 8 and every core (taskset), the floor
          measured on the same cores in the same round
  memory  the peak resident memory of every save kind at 256 x 256 cells
  batch   `zolt convert` of 200 inputs with --jobs N (N = 1, 2, 4, 8, 14)
          against N separate `--jobs 1` processes sharing the same inputs,
          started together (what a user with a shell loop would get)

Each figure is the median of RUNS runs (wall clock; processor time is user
plus system of every thread). Needs python3-pil for the photographs, which
are made into BUILD_DIR/bench-saves/ once and never committed. ZOLT_BENCH_OUT
names the folder the outputs go to (default BUILD_DIR/bench-saves/out; one
in /dev/shm leaves out the disk's flushes).
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

from PIL import Image

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
PARTS = sys.argv[3:] or ['saves', 'memory', 'batch']
# BUILD_DIR may also name a zolt program itself (an earlier build kept aside).
ZOLT = BUILD if os.path.isfile(BUILD) else os.path.join(BUILD, 'zolt')
WORK = os.path.join(os.path.dirname(ZOLT), 'bench-saves')
OUT = os.environ.get('ZOLT_BENCH_OUT') or os.path.join(WORK, 'out')
HERE = os.path.dirname(os.path.abspath(__file__))
CORES = len(os.sched_getaffinity(0))
os.makedirs(WORK, exist_ok=True)
ENV = dict(os.environ, XDG_CONFIG_HOME=os.path.join(WORK, 'config'))


def photo(name, w, h):
    """A photograph of w x h pixels: the test photo enlarged, with grain."""
    target = os.path.join(WORK, name)
    if not os.path.exists(target):
        src = Image.open(os.path.join(HERE, '..', 'tests', 'data', 'photo.jpg')).convert('RGB')
        big = src.resize((w, h), Image.BICUBIC)
        grain = Image.effect_noise((w, h), 24).convert('RGB')
        Image.blend(big, grain, 0.15).save(target, quality=90)
    return target


def cpu_list(n):
    cpus = sorted(os.sched_getaffinity(0))
    return ','.join(str(c) for c in cpus[:n])


def fresh_out(sub=''):
    folder = os.path.join(OUT, sub)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def timed(cmds, cpus=None):
    """Runs the commands at once (each through /usr/bin/time, on the given
    cores); wall clock of the whole, processor time summed, peak memory of
    the largest."""
    procs = []
    t0 = time.perf_counter()
    for cmd in cmds:
        pre = ['taskset', '-c', cpus] if cpus else []
        procs.append(subprocess.Popen(pre + ['/usr/bin/time', '-f', 'ZOLT-TIME %U %S %M'] + cmd, env=ENV, cwd=OUT,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE))
    cpu, peak = 0.0, 0
    for p in procs:
        err = p.communicate()[1].decode().rstrip('\n').split('\n')
        if p.returncode != 0:
            sys.exit('failed (%d): %s' % (p.returncode, '\n'.join(err)))
        user, system, kb = err[-1].split()[1:4]
        cpu += float(user) + float(system)
        peak = max(peak, int(kb))
    return time.perf_counter() - t0, cpu, peak / 1024.0


def median_of(make, runs=RUNS, cpus=None):
    walls, cpus_used, peaks = [], [], []
    for _ in range(runs):
        cmds = make()
        wall, cpu, mb = timed(cmds, cpus)
        walls.append(wall)
        cpus_used.append(cpu)
        peaks.append(mb)
    return statistics.median(walls), statistics.median(cpus_used), min(peaks)


def saves(p4k):
    print('## Mesh saves of 256 x 256 cells against the floor (medians of %d)' % RUNS)
    print('%-8s %-34s %8s %8s %8s' % ('cores', 'case', 'wall', 'x floor', 'cpu'))
    floor_args = ['picture', p4k, '-o', 'floor.bmp', '--size', '1024x1024']
    cases = [('COLLADA set', 'set.dae'), ('glTF set', 'set.glb'), ('OBJ set', 'set.obj')]
    for n in sorted({1, 2, min(8, CORES), CORES}):
        cpus = cpu_list(n)
        # The floor and the saves in turns, so that a change of the machine's
        # load falls on all of them alike.
        rows = {'floor': []}
        for label, _ in cases:
            rows[label] = []
        for _ in range(RUNS):
            fresh_out()
            rows['floor'].append(timed([[ZOLT] + floor_args], cpus))
            for label, out in cases:
                fresh_out()
                rows[label].append(timed([[ZOLT, 'convert', p4k, '--picture', '--cells', '256x256', '-o', out]], cpus))
        floor = statistics.median(r[0] for r in rows['floor'])
        print('%-8d %-34s %7.3fs %8s %7.3fs' % (n, '`zolt picture` (the floor)', floor, '1',
                                                statistics.median(r[1] for r in rows['floor'])))
        for label, _ in cases:
            wall = statistics.median(r[0] for r in rows[label])
            cpu = statistics.median(r[1] for r in rows[label])
            print('%-8d %-34s %7.3fs %7.2fx %7.3fs' % (n, label, wall, wall / floor, cpu))


def memory(p4k):
    print('## Peak memory at 256 x 256 cells (least of %d)' % RUNS)
    for label, args in [('sculpt map TGA (64 tiles)', ['-o', 'm.tga']), ('sculpt map PNG (64 tiles)', ['-o', 'm.png']),
                        ('project text', ['-o', 'p.txt']), ('texture PNG beside a map', ['--texture-out', 't.png', '-o', 't.tga']),
                        ('OBJ set', ['-o', 'o.obj']), ('COLLADA set', ['-o', 'c.dae']), ('glTF set', ['-o', 'g.glb'])]:
        wall, cpu, mb = median_of(lambda: (fresh_out(), [[ZOLT, 'convert', p4k, '--picture', '--cells', '256x256'] + args])[1])
        print('%-30s %8.1f MB %7.3fs' % (label, mb, wall))


def batch(p4k):
    print('## Batches of 200 inputs, 64 x 64-cell TGA maps (medians of %d)' % RUNS)
    inputs = []
    folder = os.path.join(WORK, 'batch')
    os.makedirs(folder, exist_ok=True)
    for k in range(200):
        name = os.path.join(folder, 'in%03d.jpg' % k)
        if not os.path.exists(name):
            os.link(p4k, name)
        inputs.append(name)
    common = ['--cells', '64x64', '--picture']
    base = None
    print('%-5s %12s %8s %16s %8s %14s %18s' % ('N', '--jobs N', 'speed-up', 'N processes', 'speed-up',
                                               'jobs/processes', 'cpu jobs/processes'))
    for n in [1, 2, 4, 8, 14]:
        if n > CORES:
            continue

        def jobs():
            out = fresh_out('maps')
            return [[ZOLT, 'convert'] + inputs + ['-o', out + '/', '--jobs', str(n)] + common]

        def processes():
            out = fresh_out('maps')
            return [[ZOLT, 'convert'] + inputs[k::n] + ['-o', out + '/', '--jobs', '1'] + common for k in range(n)]

        j = median_of(jobs, max(1, RUNS // 2))
        p = median_of(processes, max(1, RUNS // 2))
        if base is None:
            base = p[0]
        print('%-5d %11.2fs %7.2fx %15.2fs %7.2fx %13.2f %9.1fs / %5.1fs' % (n, j[0], base / j[0], p[0], base / p[0],
                                                                       j[0] / p[0], j[1], p[1]))


def main():
    print('zolt: %s; %d cores; load average before: %.1f %.1f %.1f' % ((ZOLT, CORES) + os.getloadavg()))
    p4k = photo('photo-4000x3000.jpg', 4000, 3000)
    os.makedirs(OUT, exist_ok=True)
    for part in PARTS:
        {'saves': saves, 'memory': memory, 'batch': batch}[part](p4k)
    print('load average after: %.1f %.1f %.1f' % os.getloadavg())


main()
