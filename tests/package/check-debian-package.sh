#!/usr/bin/env bash
# The Debian package of a build, made by CPack into a scratch folder and
# unpacked there (never installed on the machine): its control fields, and
# the unpacked tree as check-installed-tree.sh checks an installation.
# Usage: check-debian-package.sh BUILD_DIR SOURCE_DIR WORK VERSION [PYTHON PYTHON_DIR]
# (cpack is $CPACK when set.)
# Exits 77 (skipped) without dpkg-deb.
set -euo pipefail
build="$1"
source="$2"
work="$3"
version="$4"
python="${5:-}"
python_dir="${6:-}"
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "dpkg-deb not found: the Debian package is not checked"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; exit 1; }
deb="$work/settle_${version}_$(dpkg --print-architecture).deb"
test -f "$deb" || { echo "no $deb; made: $(ls "$work")" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
test "$(field Package)" = settle || { echo "package name: $(field Package)" >&2; exit 1; }
test "$(field Version)" = "$version" || { echo "version: $(field Version)" >&2; exit 1; }
field Maintainer | grep -qE '.+ <.+@.+>' || { echo "maintainer: $(field Maintainer)" >&2; exit 1; }
depends="$(field Depends)"
echo "Depends: $depends"
if command -v dpkg-shlibdeps >/dev/null 2>&1; then
  grep -qE '(^|, )libc6 \(>= ' <<<"$depends" || { echo "no libc6 among the dependencies" >&2; exit 1; }
fi
if [ -n "$python" ]; then
  grep -qE '(^|, )python3-numpy(,|$)' <<<"$depends" \
    || { echo "no python3-numpy among the dependencies" >&2; exit 1; }
fi
# Everything under /usr, the licence where Debian looks for it.
if dpkg-deb -c "$deb" | awk '{print $6}' | grep -vE '^\./(usr(/.*)?)?$'; then
  echo "files outside /usr" >&2
  exit 1
fi
dpkg-deb -x "$deb" "$work/root"
bash "$here/check-installed-tree.sh" "$work/root/usr" "$source" $python $python_dir
