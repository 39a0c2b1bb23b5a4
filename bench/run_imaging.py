#!/usr/bin/python3
"""Imaging benchmarks against their peers, on the same inputs in the same run.

Runs bench_resample and bench_png_save (ZOLT's code) and, on the same
pictures, Pillow (Image.resize, Image.save) and libvips (vips resize,
vips pngsave), then prints each figure with the ratio ours/peer.

  /usr/bin/python3 bench/run_imaging.py [BUILD_DIR]   (default: build)

Needs python3-pil and libvips-tools (apt-get install -y libvips-tools
python3-pil). The inputs are made once into BUILD_DIR/bench-imaging/.
Times are the best of several runs (wall clock), so that the load of other
processes on the machine disturbs them least.
"""
import json
import os
import shutil
import subprocess
import sys
import time

from PIL import Image, ImageChops

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
WORK = os.path.join(BUILD, 'bench-imaging')
os.makedirs(WORK, exist_ok=True)
VIPS = shutil.which('vips')


def path(name):
    return os.path.join(WORK, name)


def best(fn, runs=5):
    times = []
    for _ in range(runs):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return min(times)


def smooth(n):
    g = Image.linear_gradient('L').resize((n, n))
    r = Image.radial_gradient('L').resize((n, n))
    a = ImageChops.multiply(g, r.rotate(45)).point(lambda v: 255 - v // 2)
    return Image.merge('RGBA', (g, r, g.rotate(90), a))


def noisy(n):
    chans = []
    for k, c in enumerate(smooth(n).split()):
        noise = Image.effect_noise((n, n), 24 + 4 * k)
        chans.append(ImageChops.add(ImageChops.multiply(c, Image.new('L', (n, n), 200)), noise, scale=1.6))
    return Image.merge('RGBA', chans)


def photo(w, h):
    # Smooth shapes with some grain, like a photograph.
    base = smooth(max(w, h)).crop((0, 0, w, h)).convert('RGB')
    grain = Image.merge('RGB', [Image.effect_noise((w, h), 12)] * 3)
    return ImageChops.add(base, grain, scale=1.2, offset=-50).convert('RGBA')


def make_inputs():
    made = {
        'photo.png': lambda: photo(4000, 3000),
        'photo1024.png': lambda: photo(1024, 1024),
        'smooth.png': lambda: smooth(4096),
        'noisy.png': lambda: noisy(4096),
    }
    for name, fn in made.items():
        if not os.path.exists(path(name)):
            fn().save(path(name), compress_level=1)
        v = path(name[:-4] + '.v')
        if VIPS and not os.path.exists(v):
            subprocess.check_call([VIPS, 'copy', path(name), v])


def run_bench(name, env, filt):
    exe = os.path.join(BUILD, 'bench', name)
    out = subprocess.run([exe, '--benchmark_format=json', '--benchmark_filter=' + filt], env={**os.environ, **env},
                         stdout=subprocess.PIPE, check=True).stdout
    return {b['name']: b for b in json.loads(out)['benchmarks']}


def ms(b):
    scale = {'ms': 1.0, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]
    return b['real_time'] * scale


def main():
    make_inputs()
    rows = []

    # Resampling ------------------------------------------------------------
    ours = run_bench('bench_resample', {'ZOLT_BENCH_INPUT': path('photo.png'),
                                        'ZOLT_BENCH_INPUT_SMALL': path('photo1024.png')}, '.')
    big = Image.open(path('photo.png')).convert('RGBA')
    big.load()
    small = Image.open(path('photo1024.png')).convert('RGBA')
    small.load()
    pil_lanczos = best(lambda: big.resize((1024, 1024), Image.LANCZOS)) * 1e3
    # Pillow premultiplies RGBA around the resize; on RGB it does the filtering only.
    big_rgb = big.convert('RGB')
    pil_lanczos_rgb = best(lambda: big_rgb.resize((1024, 1024), Image.LANCZOS)) * 1e3
    pil_nearest = best(lambda: small.resize((256, 256), Image.NEAREST), 20) * 1e3
    pil_box = best(lambda: small.resize((256, 256), Image.BOX), 20) * 1e3
    l1 = ms(ours['BM_Lanczos3_4000x3000_to_1024/1/real_time'])
    l2 = ms(ours['BM_Lanczos3_4000x3000_to_1024/2/real_time'])
    n1 = ms(ours['BM_Nearest_1024_to_256/1/real_time'])
    rows.append(('Lanczos3 4000x3000->1024, 1 thread', l1, 'Pillow LANCZOS (1 thread)', pil_lanczos))
    rows.append(('Lanczos3 4000x3000->1024, 1 thread', l1, 'Pillow LANCZOS on RGB (1 thread)', pil_lanczos_rgb))
    rows.append(('Lanczos3 4000x3000->1024, 2 threads', l2, 'Pillow LANCZOS (1 thread)', pil_lanczos))
    if VIPS:
        def vips_resize():
            subprocess.check_call([VIPS, 'resize', path('photo.v'), path('out.v'), str(1024 / 4000),
                                   '--vscale', str(1024 / 3000), '--kernel', 'lanczos3'],
                                  env={**os.environ, 'VIPS_CONCURRENCY': '2'})

        def vips_copy():
            subprocess.check_call([VIPS, 'copy', path('photo1024.v'), path('out.v')])
        startup = best(vips_copy) * 1e3  # process start, load and save of a small picture
        vips_l = best(vips_resize) * 1e3
        rows.append(('Lanczos3 4000x3000->1024, 2 threads', l2, 'vips resize lanczos3 (2 threads, whole command)', vips_l))
        rows.append(('Lanczos3 4000x3000->1024, 2 threads', l2,
                     'vips resize minus a vips copy of the 1024x1024 result (startup+I/O)', max(vips_l - startup, 1e-3)))
    rows.append(('Nearest 1024->256 (box: area average)', n1, 'Pillow NEAREST (point sampling)', pil_nearest))
    rows.append(('Nearest 1024->256 (box: area average)', n1, 'Pillow BOX (area average)', pil_box))

    # PNG writing -------------------------------------------------------------
    ours = run_bench('bench_png_save', {'ZOLT_BENCH_PNG_DIR': WORK, 'ZOLT_BENCH_OUT_DIR': WORK}, '.')
    sizes = []
    for kind in ('smooth', 'noisy'):
        b = ours['BM_PngSave_%s/min_time:2.000/real_time' % kind.capitalize()]
        t = ms(b)
        our_size = os.path.getsize(path('zolt-%s.png' % kind))
        if VIPS:
            out = path('vips-%s.png' % kind)
            vt = best(lambda: subprocess.check_call([VIPS, 'pngsave', path(kind + '.v'), out, '--compression', '9']),
                      3) * 1e3
            rows.append(('PNG level 9 save, ' + kind, t, 'vips pngsave --compression 9', vt))
            sizes.append((kind, our_size, 'vips', os.path.getsize(out)))
        im = Image.open(path(kind + '.png'))
        im.load()
        out = path('pil-%s.png' % kind)
        pt = best(lambda: im.save(out, compress_level=9), 1) * 1e3
        rows.append(('PNG level 9 save, ' + kind, t, 'Pillow save compress_level=9', pt))
        sizes.append((kind, our_size, 'Pillow', os.path.getsize(out)))

    print('%-42s %10s  %-62s %10s %7s' % ('ZOLT', 'ms', 'peer', 'ms', 'ratio'))
    for name, t, peer, pt in rows:
        print('%-42s %10.1f  %-62s %10.1f %7.2f' % (name, t, peer, pt, t / pt))
    print()
    print('%-8s %14s %-8s %14s %7s' % ('picture', 'ZOLT bytes', 'peer', 'peer bytes', 'ratio'))
    for kind, ours_b, peer, peer_b in sizes:
        print('%-8s %14d %-8s %14d %7.3f' % (kind, ours_b, peer, peer_b, ours_b / peer_b))


if __name__ == '__main__':
    main()
