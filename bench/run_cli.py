#!/usr/bin/python3
"""The command line's conversions, timed and weighed side by side in one run.

Every figure is taken against `zolt picture` decoding the same photograph and
resizing it to 1024 x 1024 (the part every conversion of a picture needs), in
the same run, so that the ratios hold on a machine shared with other work.

  /usr/bin/python3 bench/run_cli.py [BUILD_DIR] [RUNS] [EARLIER_ZOLT]   (default: build, 5)

ZOLT_BENCH_OUT names the folder the outputs go to (default BUILD_DIR/bench-cli/out);
a folder in /dev/shm leaves out the disk, whose flushes (every file written is
flushed before it is renamed into place) take most of the wall clock of a
save of many files on a busy disk.

EARLIER_ZOLT, when given, is another build of zolt (an earlier version)
measured in the same run beside this one, each figure in a row of its own.

Needs python3-pil (the pictures are made into BUILD_DIR/bench-cli/ once and
never committed). Times are the best of RUNS runs, as wall clock and as
processor time (user and system, every thread: on a loaded machine the
wall clock stretches while the processor time holds); the peak
memory is the maximum resident set size (/usr/bin/time's %M), the least of
the runs.
"""
import os
import shutil
import subprocess
import sys
import time
import zlib
import struct

from PIL import Image

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
ZOLT = os.path.join(BUILD, 'zolt')
EARLIER = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
WORK = os.path.join(BUILD, 'bench-cli')
OUT = os.environ.get('ZOLT_BENCH_OUT') or os.path.join(WORK, 'out')
HERE = os.path.dirname(os.path.abspath(__file__))
os.makedirs(WORK, exist_ok=True)
ENV = dict(os.environ, XDG_CONFIG_HOME=os.path.join(WORK, 'config'))


def path(name):
    return os.path.join(WORK, name)


def photo(name, w, h):
    """A photograph of w x h pixels: the test photo enlarged, with grain."""
    if os.path.exists(path(name)):
        return path(name)
    src = Image.open(os.path.join(HERE, '..', 'tests', 'data', 'photo.jpg')).convert('RGB')
    big = src.resize((w, h), Image.BICUBIC)
    grain = Image.effect_noise((w, h), 24).convert('RGB')
    Image.blend(big, grain, 0.15).save(path(name), quality=90)
    return path(name)


def huge_png(name, side):
    """A valid RGB PNG of side x side black pixels (under a megabyte)."""
    if os.path.exists(path(name)):
        return path(name)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    z = zlib.compressobj(6)
    row = b'\0' * (1 + 3 * side)
    idat = b''.join(z.compress(row) for _ in range(side)) + z.flush()
    with open(path(name), 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', idat) + chunk(b'IEND', b''))
    return path(name)


def huge_rle_tga(name, side):
    """A run-length encoded 24-bit TGA of side x side pixels of one colour."""
    if os.path.exists(path(name)):
        return path(name)
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 10, 0, 0, 0, 0, 0, side, side, 24, 0x20)
    with open(path(name), 'wb') as f:
        f.write(header + b'\xff\x0a\x14\x1e' * (side * side // 128))
    return path(name)


def run_once(args, zolt=ZOLT):
    """Wall clock (s), processor time (s, user and system of every thread),
    peak resident memory (MB), exit status and standard error of one run."""
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    # Through /usr/bin/time: a child forked from this Python process would
    # count the parent's resident memory at the fork in its own peak.
    t0 = time.perf_counter()
    p = subprocess.run(['/usr/bin/time', '-f', 'ZOLT-TIME %U %S %M', zolt] + args, env=ENV, cwd=OUT,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - t0
    lines = p.stderr.decode().rstrip('\n').split('\n')
    user, system, kb = lines[-1].split()[1:4]
    err = '\n'.join(lines[:-1])
    return (wall, float(user) + float(system)), int(kb) / 1024.0, p.returncode, err


def measure(args, runs=RUNS, zolt=ZOLT):
    """Best wall clock and best processor time of the runs, least peak memory."""
    walls, cpus, rss = [], [], []
    for _ in range(runs):
        (wall, cpu), mb, code, err = run_once(args, zolt)
        if code != 0:
            sys.exit('zolt %s failed (%d): %s' % (' '.join(args), code, err))
        walls.append(wall)
        cpus.append(cpu)
        rss.append(mb)
    return (min(walls), min(cpus)), min(rss)


def row(label, t, mb, base=None, extra=''):
    """One figure: wall clock and processor time, each with its ratio to the base."""
    (wall, cpu) = t
    ratio = lambda a, b: ' %5.2f x' % (a / b) if b else '        '
    print('%-46s %7.3f s%s %7.3f s%s %8.1f MB %s' % (label, wall, ratio(wall, base and base[0]), cpu,
                                                       ratio(cpu, base and base[1]), mb, extra))


def main():
    print('zolt: %s; %d runs each, best wall clock, least peak RSS' % (ZOLT, RUNS))
    print('load average before: %.1f %.1f %.1f' % os.getloadavg())
    print('%-46s %9s %8s %9s %8s %11s' % ('', 'wall', 'ratio', 'cpu', 'ratio', 'peak RSS'))
    p4k = photo('photo-4000x3000.jpg', 4000, 3000)
    base, base_mb = measure(['picture', p4k, '-o', 'x.bmp', '--size', '1024x1024'])
    row('picture 4000x3000 JPEG -> 1024x1024 BMP (base)', base, base_mb, None)
    for label, args in [
        ('convert -> 256x256-cell sculpt map TGA', ['--cells', '256x256', '-o', 'relief.tga']),
        ('convert -> 256x256-cell project text', ['--cells', '256x256', '-o', 'relief.txt']),
        ('convert -> 32x32-cell sculpt map TGA', ['--cells', '32x32', '-o', 'small.tga']),
        ('convert -> 256x256-cell COLLADA set', ['--cells', '256x256', '-o', 'set.dae']),
    ]:
        t, mb = measure(['convert', p4k, '--picture'] + args)
        row(label, t, mb, base)
        if EARLIER:
            t, mb = measure(['convert', p4k, '--picture'] + args, zolt=EARLIER)
            row('  the same, earlier version', t, mb, base)

    # Forty inputs, one at a time and two at once.
    inputs = []
    for k in range(40):
        name = path('batch/in%02d.jpg' % k)
        if not os.path.exists(name):
            os.makedirs(os.path.dirname(name), exist_ok=True)
            shutil.copy(p4k, name)
        inputs.append(name)
    runs = max(1, RUNS // 2)
    one, one_mb = measure(['convert'] + inputs + ['-o', 'maps/', '--cells', '64x64', '--jobs', '1'], runs)
    two, two_mb = measure(['convert'] + inputs + ['-o', 'maps/', '--cells', '64x64', '--jobs', '2'], runs)
    row('40 inputs -> 64x64-cell TGA, --jobs 1', one, one_mb, base)
    row('40 inputs -> 64x64-cell TGA, --jobs 2', two, two_mb, base, '(%.2f x faster)' % (one[0] / two[0]))

    # Huge pictures: memory against the decoded picture.
    p12k = photo('photo-12000x8000.jpg', 12000, 8000)
    decoded = 12000 * 8000 * 4 / 1048576.0
    for zolt, label in [(ZOLT, 'convert 12000x8000 JPEG -> 64x64-cell TGA'), (EARLIER, '  the same, earlier version')]:
        if zolt:
            t, mb = measure(['convert', p12k, '--picture', '--cells', '64x64', '-o', 'big.tga'], max(1, RUNS // 2),
                            zolt)
            row(label, t, mb, base, '(%.2f x the decoded picture, %.0f MB)' % (mb / decoded, decoded))
    png = huge_png('huge-16384.png', 16384)
    tga = huge_rle_tga('huge-16384-rle.tga', 16384)
    for label, f in [('info of a 16384x16384 PNG (%d KB)' % (os.path.getsize(png) // 1024), png),
                     ('info of a 16384x16384 RLE TGA (%d KB)' % (os.path.getsize(tga) // 1024), tga)]:
        for zolt, what in [(ZOLT, label), (EARLIER, '  the same, earlier version')]:
            if zolt:
                t, mb, code, err = run_once(['info', f], zolt)
                row(what, t, mb, base, '(exit %d%s)' % (code, ': ' + err.strip()[:80] if code else ''))
    print('load average after: %.1f %.1f %.1f' % os.getloadavg())


main()
