#!/usr/bin/env bash
# An installed tree of the project, under its prefix PREFIX (an installation
# or an unpacked Debian package), as a user finds it: the programs run an
# example and name the guide beside them, the manual pages match the
# programs' --help, the guide and the examples of the source are there, the
# library's CMake package is there, and the Python package imports and
# computes from its installed place alone.
# Usage: check-installed-tree.sh PREFIX SOURCE_DIR [PYTHON PYTHON_DIR]
# (PYTHON_DIR relative to PREFIX; without them the Python package is not
# looked for.)
set -euo pipefail
prefix="$1"
source="$2"
python="${3:-}"
python_dir="${4:-}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$prefix: $*" >&2
  exit 1
}

# The guide, the pictures its pages show and the examples: every file of the
# source's, under its own name (their text is the source's, copied by the
# install; a checkout being edited may be ahead of it).
guide="$prefix/share/doc/settle"
cmp "$source/LICENSE" "$guide/LICENSE" || fail "share/doc/settle/LICENSE is not the licence"
cmp "$source/LICENSE" "$guide/copyright" || fail "share/doc/settle/copyright is not the licence"
for file in "$source"/README.md "$source"/docs/*.md "$source"/docs/*.svg "$source"/docs/*.png \
  "$source"/examples/*.dat "$source"/examples/*.con "$source"/examples/consumer/*; do
  relative="${file#"$source"/}"
  case "$relative" in
    README.md | docs/*) installed="$guide/$relative" ;;
    *) installed="$prefix/share/settle/$relative" ;;
  esac
  test -s "$installed" || fail "$relative is not installed"
done

# The library's CMake package and public header.
test -f "$prefix/include/settle/settle.h" || fail "no include/settle/settle.h"
find "$prefix/lib" -name libsettle.a | grep -q . || fail "no libsettle.a"
find "$prefix/lib" -path '*/cmake/settle/settleConfig.cmake' | grep -q . \
  || fail "no CMake package settleConfig.cmake"

# The main program on an example, through names.dat: Table 7's totals of the
# tank (README.md).
mkdir "$work/run"
printf '%s\n' "$prefix/share/settle/examples/tank-on-soft-clay.dat" report.txt results.dat log.txt \
  >"$work/run/names.dat"
(cd "$work/run" && "$prefix/bin/foundation-settlement" 2>console.txt) \
  || fail "foundation-settlement failed on the tank example: $(cat "$work/run/console.txt")"
grep -qF 'TOTAL(mm)  502.732 478.259 286.085 286.085  47.051  13.026' "$work/run/report.txt" \
  || fail "the tank's report lacks Table 7's totals"
test -s "$work/run/results.dat" && test -s "$work/run/log.txt" || fail "an output of the run is empty"

# Each program's help against its manual page; the map names the guide
# installed beside it.
man1="$prefix/share/man/man1"
bash "$here/check-man-page.sh" "$man1/foundation-settlement.1" \
  "$prefix/bin/foundation-settlement" --help
"$prefix/bin/foundation-settlement" --help | tail -n 1 | grep -qxF "Documentation: $guide." \
  || fail "foundation-settlement --help does not name $guide"
bash "$here/check-man-page.sh" "$man1/settlement-time.1" "$prefix/bin/settlement-time" --help
"$prefix/bin/settlement-time" --help | tail -n 1 | grep -qxF "Documentation: $guide" \
  || fail "settlement-time --help does not name $guide"
if [ -x "$prefix/bin/settlement-map" ]; then
  bash "$here/check-man-page.sh" "$man1/settlement-map.1" "$prefix/bin/settlement-map" --help
  "$prefix/bin/settlement-map" --help | tail -n 1 | grep -qxF "Documentation: $guide" \
    || fail "settlement-map --help does not name $guide"
fi

# The Python package from its installed place alone: no user site, no
# source folder on the path, run from elsewhere.
if [ -n "$python" ]; then
  export PYTHONPATH="$prefix/$python_dir" PYTHONNOUSERSITE=1 PYTHONDONTWRITEBYTECODE=1
  deck="$prefix/share/settle/examples/tank-on-soft-clay.dat"
  (cd "$work" && "$python" -c '
import os, sys
import settle, _settle
place = os.path.realpath(sys.argv[1])
for module in (settle, _settle):
    assert os.path.realpath(module.__file__).startswith(place + os.sep), module.__file__
totals = settle.compute(settle.read_deck(sys.argv[2])).total_settlement
assert [round(float(t), 3) for t in totals[:3]] == [502.732, 478.259, 286.085], totals
print("settle", settle.version(), "from", os.path.dirname(settle.__file__))
' "$prefix/$python_dir" "$deck") || fail "the installed Python package does not compute the tank"
  (cd "$work" && "$python" -m settle.study "$deck" --vary "compressibility:2=lognormal(1,0.2)" \
    --samples 20 --seed 1 --workers 1 --output study >study.txt) \
    || fail "the installed study does not run"
  # The summary's first columns, then its confidence intervals.
  head -n 1 "$work/study.csv" | grep -q '^point,mean,std,p05,p50,p95,p_exceed,limit,mean_se,' \
    || fail "the installed study wrote no table"
  bash "$here/check-man-page.sh" "$man1/settle-study.1" "$python" -m settle.study --help
fi
echo "$prefix: the installed tree is complete"
