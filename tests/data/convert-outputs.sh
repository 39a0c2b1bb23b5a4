#!/usr/bin/env bash
# Writes the list of `zolt convert` outputs the conversion tests compare with:
# for each case (a command line run in one folder, in order: later cases read
# earlier outputs), every file it writes with its size and CRC-32. COLLADA
# files carry the time of the save; their <created> and <modified> values are
# blanked before the sum.
#   tests/data/convert-outputs.sh ZOLT > tests/data/convert-outputs.txt
set -euo pipefail
zolt="$(realpath "$1")"
data="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/out" "$XDG_CONFIG_HOME"
cd "$work/out"
cp "$data/photo.jpg" .
echo "# zolt convert outputs: 'case ARGS' runs zolt convert ARGS; 'file NAME SIZE CRC32' each file it wrote."
while read -r args; do
  [ -z "$args" ] && continue
  echo "case $args"
  before="$(ls)"
  # shellcheck disable=SC2086
  "$zolt" convert $args >/dev/null 2>&1
  for f in $(comm -13 <(echo "$before" | sort) <(ls | sort)); do
    /usr/bin/python3 - "$f" <<'PY'
import re, sys, zlib
name = sys.argv[1]
data = open(name, 'rb').read()
if name.endswith('.dae'):
    data = re.sub(rb'<(created|modified)>[^<]*</', rb'<\1></', data)
print('file %s %d %08x' % (name, len(data), zlib.crc32(data)))
PY
  done
done <<'CASES'
photo.jpg --picture --cells 32x32 -o p.tga
photo.jpg --picture --cells 32x32 -o p.png
photo.jpg --picture --cells 32x32 --type plane -o p.txt
photo.jpg --picture --cells 32x32 -o o.obj
photo.jpg --picture --cells 32x32 -o d.dae
photo.jpg --picture --cells 32x32 --texture-out t.png -o t.tga
photo.jpg --picture --cells 64x64 --type half-sphere -o big.tga
p.tga -o m.obj
p.txt -o q.dae
o.obj -o r.tga
o.obj -o r.txt
p.tga -o s.txt
CASES
