#!/usr/bin/python3
"""Writes the seed corpora of the picture fuzz targets into fuzz/corpus/<name>/:
small valid files made by Pillow and ImageMagick, truncated copies and
headers that declare huge sizes. Run with Debian's /usr/bin/python3."""
import io
import os
import struct
import subprocess
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def out(target, name, data):
    d = os.path.join(HERE, 'corpus', target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def pillow(im, fmt, **kw):
    b = io.BytesIO()
    im.save(b, fmt, **kw)
    return b.getvalue()


def magick(im, spec, *args):
    raw = pillow(im.convert('RGBA'), 'PNG')
    return subprocess.run(['/usr/bin/convert', 'png:-', *args, spec + ':-'], input=raw,
                          stdout=subprocess.PIPE, check=True).stdout


def picture(w=9, h=6):
    im = Image.new('RGBA', (w, h))
    im.putdata([((x * 29) & 255, (y * 41) & 255, ((x + y) * 13) & 255, 255 - x * 9)
                for y in range(h) for x in range(w)])
    return im


def variants(target, name, data):
    out(target, name, data)
    out(target, name + '.cut', data[:len(data) // 2])


im = picture()
# TGA
variants('tga', 'rgb_raw.tga', pillow(im.convert('RGB'), 'TGA'))
variants('tga', 'rgba_rle_top.tga', pillow(im, 'TGA', compression='tga_rle', orientation=1))
flat = Image.new('RGB', (40, 3), (5, 6, 7))
out('tga', 'run_across_rows.tga', pillow(flat, 'TGA', compression='tga_rle'))
out('tga', 'huge.tga', struct.pack('<BBB5sHHHHBB', 0, 0, 10, b'\0' * 5, 0, 0, 65535, 65535, 32, 8) + b'\xff\1\2\3\4')
out('tga', 'colour_map.tga', struct.pack('<BBBHHBHHHHBB', 0, 1, 2, 0, 2, 24, 0, 0, 1, 1, 24, 32) + bytes(9))
variants('tga', 'grey_raw.tga', pillow(im.convert('L'), 'TGA'))
variants('tga', 'grey_rle_top.tga', pillow(im.convert('L'), 'TGA', compression='tga_rle', orientation=1))
variants('tga', 'mapped_raw.tga', pillow(im.convert('RGB').quantize(16), 'TGA'))
variants('tga', 'mapped_rle.tga', pillow(im.convert('RGB').quantize(16), 'TGA', compression='tga_rle'))
# 2 x 1, a map of two 32-bit entries from index 3, origin at the top right.
out('tga', 'mapped32_first3.tga', struct.pack('<BBBHHBHHHHBB', 0, 1, 1, 3, 2, 32, 0, 0, 2, 1, 8, 0x38) +
    bytes([1, 2, 3, 4, 5, 6, 7, 8, 3, 4]))
# PSD
variants('psd', 'rgb_rle.psd', magick(im, 'psd', '-alpha', 'off', '-compress', 'RLE'))
variants('psd', 'rgba_raw.psd', magick(im, 'psd', '-compress', 'None'))
variants('psd', 'grey.psd', magick(im, 'psd', '-alpha', 'off', '-colorspace', 'Gray', '-compress', 'RLE'))
pbm = pillow(im.convert('1'), 'PPM')
out('psd', 'bitmap.psd', subprocess.run(['/usr/bin/convert', 'pbm:-', '-compress', 'RLE', 'psd:-'], input=pbm,
                                        stdout=subprocess.PIPE, check=True).stdout)
out('psd', 'huge.psd', b'8BPS' + struct.pack('>H6xHIIHH', 1, 3, 100000, 100000, 8, 3) + bytes(14))
# BMP
variants('bmp', 'p8_rle.bmp', magick(im, 'bmp3', '-alpha', 'off', '-colors', '16', '-type', 'Palette'))
variants('bmp', 'p4.bmp', magick(im, 'bmp3', '-alpha', 'off', '-colors', '8', '-type', 'Palette', '-compress', 'None'))
variants('bmp', 'p1.bmp', pillow(im.convert('1'), 'BMP'))
variants('bmp', 'rgb24.bmp', pillow(im.convert('RGB'), 'BMP'))
variants('bmp', 'argb_v5.bmp', magick(im, 'bmp', '-type', 'TrueColorAlpha'))
variants('bmp', 'rgb565.bmp', magick(im, 'bmp', '-alpha', 'off', '-define', 'bmp:subtype=RGB565'))
out('bmp', 'huge.bmp', b'BM' + struct.pack('<IHHIIiiHHIIiiII', 0, 0, 0, 54, 40, 100000, -100000, 1, 8, 1, 0, 0, 0, 0, 0) + bytes(8))
# PNG
variants('png', 'rgba.png', pillow(im, 'PNG'))
variants('png', 'palette_trns.png', pillow(im.convert('RGB').quantize(8), 'PNG', transparency=2))
variants('png', 'grey16.png', pillow(im.convert('I'), 'PNG'))
variants('png', 'interlaced.png', magick(im, 'png', '-interlace', 'PNG'))
big = bytearray(pillow(Image.new('RGB', (1, 1)), 'PNG'))
big[16:24] = struct.pack('>II', 100000, 100000)
out('png', 'huge.png', bytes(big))
# JPEG
variants('jpeg', 'baseline.jpg', pillow(im.convert('RGB'), 'JPEG', quality=80))
variants('jpeg', 'progressive.jpg', pillow(im.convert('RGB'), 'JPEG', quality=60, progressive=True))
variants('jpeg', 'grey.jpg', pillow(im.convert('L'), 'JPEG'))
variants('jpeg', 'cmyk.jpg', pillow(im.convert('CMYK'), 'JPEG'))
j = bytearray(pillow(im.convert('RGB'), 'JPEG'))
k = j.find(b'\xff\xc0')
j[k + 5:k + 9] = struct.pack('>HH', 60000, 60000)
out('jpeg', 'huge.jpg', bytes(j))
print('seeds written', file=sys.stderr)
