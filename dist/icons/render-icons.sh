#!/usr/bin/env bash
# Renders the hicolor PNGs of ZOLT's icon from zolt.svg (needs rsvg-convert,
# Debian package librsvg2-bin). The PNGs are committed; run this after
# changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for n in 16 22 24 32 48 64 128 256; do
  if [ "$n" -le 24 ]; then css=(-s small.css)
  elif [ "$n" -le 48 ]; then css=(-s medium.css)
  else css=(); fi
  mkdir -p "${n}x${n}"
  rsvg-convert "${css[@]}" -w "$n" -h "$n" zolt.svg -o "${n}x${n}/zolt.png"
done
