#!/usr/bin/env bash
# Builds the Debian package of a build folder with CPack and checks it:
# the program and its desktop files are in their places, the program runs,
# and the dependencies are Debian's packages as dpkg-shlibdeps found them.
# Usage: check_package.sh BUILD_DIR [OUT_DIR]   (the .deb stays in OUT_DIR
# when one is given, else in a temporary folder that is removed)
set -euo pipefail
build="$(cd "$1" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out="${2:-$tmp/out}"
mkdir -p "$out"
rm -f "$out"/zolt_*.deb
(cd "$build" && cpack -G DEB -B "$out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/zolt_*.deb)
dpkg-deb -x "$deb" "$tmp/root"
for f in usr/bin/zolt usr/share/applications/zolt.desktop \
         usr/share/metainfo/io.github.zolt.ZOLT.metainfo.xml usr/share/mime/packages/zolt.xml \
         usr/share/icons/hicolor/scalable/apps/zolt.svg usr/share/icons/hicolor/48x48/apps/zolt.png \
         usr/share/man/man1/zolt.1.gz usr/share/doc/zolt/README.md; do
  [ -s "$tmp/root/$f" ] || { echo "check_package: $f is missing from $deb" >&2; exit 1; }
done
"$tmp/root/usr/bin/zolt" --version >/dev/null
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libqt6widgets6*) ;;
  *) echo "check_package: Depends lacks the Qt libraries: $depends" >&2; exit 1 ;;
esac
recommends=$(dpkg-deb -f "$deb" Recommends)
case "$recommends" in
  *qt6-gtk-platformtheme*) ;;
  *) echo "check_package: Recommends lacks the desktop's palette (qt6-gtk-platformtheme): $recommends" >&2; exit 1 ;;
esac
echo "Built $deb"
echo "Depends: $depends"
