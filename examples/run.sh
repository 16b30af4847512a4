#!/usr/bin/env bash
# Builds the program and runs one example deck in out/NAME/, where the report,
# the results data file and the computation log are written. The program is
# built alone, without the tests (GoogleTest is not needed), in a build folder
# of its own, build-examples/, so that the tests' build/ is never touched.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:-mat-on-layered-clay}"
[ -f "$top/examples/$name.dat" ] || { echo "no example deck examples/$name.dat" >&2; exit 2; }

build="$top/build-examples"
echo "configuring the program's build in build-examples/ ..."
if ! configure_output="$(cmake -S "$top" -B "$build" -G Ninja -DBUILD_TESTING=OFF \
    -DSETTLE_BENCHMARKS=OFF -DSETTLE_PYTHON=OFF -DSETTLE_MAP=OFF 2>&1)"; then
    printf '%s\n' "$configure_output" >&2
    exit 1
fi
# Only the program itself; Ninja shows how far it is ([done/total] per step).
echo "building foundation-settlement (a first build takes about a minute) ..."
cmake --build "$build" --target foundation-settlement

echo "running examples/$name.dat ..."
mkdir -p "$top/out/$name"
cd "$top/out/$name"
cp "$top/examples/$name.dat" deck.dat
printf 'deck.dat\nreport.txt\nresults.dat\nlog.txt\n' > names.dat
status=0
"$build/foundation-settlement" || status=$?
echo "exit status $status; outputs in out/$name/: report.txt, results.dat, log.txt"
exit $status
