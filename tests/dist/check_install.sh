#!/usr/bin/env bash
# Installs a build into a temporary root (DESTDIR, prefix /usr) and checks
# that every file is in its place, that the desktop entry and the metainfo
# pass their validators, and that the MIME type finds project texts by their
# first bytes while other .txt files stay text/plain.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*" >&2; fail=1; }

for tool in desktop-file-validate appstreamcli update-mime-database gio python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)" >&2; exit 1; }
done

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >"$tmp/install.log" ||
  { cat "$tmp/install.log" >&2; exit 1; }
usr="$tmp/root/usr"
share="$usr/share"

# Every file in its place.
files=(
  bin/zolt
  share/applications/zolt.desktop
  share/metainfo/io.github.zolt.ZOLT.metainfo.xml
  share/mime/packages/zolt.xml
  share/man/man1/zolt.1.gz
  share/icons/hicolor/scalable/apps/zolt.svg
)
sizes=(16 22 24 32 48 64 128 256)
for n in "${sizes[@]}"; do files+=("share/icons/hicolor/${n}x${n}/apps/zolt.png"); done
for f in "${files[@]}"; do [ -s "$usr/$f" ] || bad "$f is not installed"; done
[ -x "$usr/bin/zolt" ] || bad "bin/zolt is not executable"

# The installed program runs (its headless part needs no display).
"$usr/bin/zolt" --version | grep -q '^zolt [0-9]' || bad "bin/zolt --version does not answer"

# Each PNG has the size of its folder.
for n in "${sizes[@]}"; do
  f="$share/icons/hicolor/${n}x${n}/apps/zolt.png"
  [ -f "$f" ] || continue
  got=$(python3 -c 'import struct,sys
d=open(sys.argv[1],"rb").read(24)
assert d[:8]==b"\x89PNG\r\n\x1a\n", "not a PNG"
print("%dx%d" % struct.unpack(">II", d[16:24]))' "$f") || { bad "${n}x${n}/apps/zolt.png is not a PNG"; continue; }
  [ "$got" = "${n}x${n}" ] || bad "${n}x${n}/apps/zolt.png is $got"
done

# The man page reads as a page of section 1.
gzip -dc "$share/man/man1/zolt.1.gz" | head -n 1 | grep -q '^\.TH ZOLT 1' || bad "zolt.1.gz is not the man page"

# Validators.
desktop-file-validate "$share/applications/zolt.desktop" || bad "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/io.github.zolt.ZOLT.metainfo.xml" >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log" >&2; bad "appstreamcli validate"; }

# The desktop entry, the metainfo and the icon name each other.
grep -qx 'Exec=zolt %f' "$share/applications/zolt.desktop" || bad "Exec is not 'zolt %f'"
grep -qx 'Icon=zolt' "$share/applications/zolt.desktop" || bad "Icon is not zolt"
grep -q 'MimeType=.*application/x-zolt-project;' "$share/applications/zolt.desktop" ||
  bad "the desktop entry does not open project texts"
grep -q '<launchable type="desktop-id">zolt.desktop</launchable>' \
  "$share/metainfo/io.github.zolt.ZOLT.metainfo.xml" || bad "the metainfo launches another desktop entry"
# The screenshot it names is a picture of the source tree, at the size it states.
python3 - "$share/metainfo/io.github.zolt.ZOLT.metainfo.xml" "$(dirname "$0")/../.." <<'PY' || bad "the metainfo's screenshot"
import struct, sys, xml.etree.ElementTree as ET
root = sys.argv[2]
for image in ET.parse(sys.argv[1]).getroot().iter("image"):
    path = image.text.split("/main/", 1)[1]
    with open(f"{root}/{path}", "rb") as f:
        head = f.read(24)
    w, h = struct.unpack(">II", head[16:24])
    if head[:8] != b"\x89PNG\r\n\x1a\n" or (w, h) != (int(image.get("width")), int(image.get("height"))):
        sys.exit(f"{path}: {w} x {h}, the metainfo says {image.get('width')} x {image.get('height')}")
PY

# MIME detection against a database of the system's types and ours.
mime="$tmp/mimedb"
mkdir -p "$mime/mime/packages" "$tmp/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$share/mime/packages/zolt.xml" "$mime/mime/packages/"
update-mime-database "$mime/mime" >"$tmp/mime.log" 2>&1 || { cat "$tmp/mime.log" >&2; bad "update-mime-database"; }
grep -q 'application/x-zolt-project' "$mime/mime/types" 2>/dev/null || bad "the MIME type is not in the database"
printf -- '--ZOLT DATA V1\r\n33\r\n33\r\n' >"$tmp/files/relief.txt"
printf -- '--ZOLT SPHERE HALF DATA V1\r\n' >"$tmp/files/DOME.TXT"
printf 'Shopping list\r\n--ZOLT is not first\r\n' >"$tmp/files/notes.txt"
printf -- '-- ZOLT\n' >"$tmp/files/almost.txt"
printf '' >"$tmp/files/empty.txt"
content_type() {
  XDG_DATA_DIRS="$mime" XDG_DATA_HOME="$tmp/nohome" gio info -a "standard::$2" "$1" |
    sed -n "s/^ *standard::$2: //p"
}
while read -r name attr want; do
  got=$(content_type "$tmp/files/$name" "$attr")
  [ "$got" = "$want" ] || bad "$name ($attr) is '$got', not '$want'"
done <<'CASES'
relief.txt content-type application/x-zolt-project
DOME.TXT content-type application/x-zolt-project
notes.txt content-type text/plain
almost.txt content-type text/plain
empty.txt content-type text/plain
relief.txt fast-content-type text/plain
CASES

[ "$fail" -eq 0 ] && echo "install checks passed"
exit "$fail"
