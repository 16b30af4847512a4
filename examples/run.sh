#!/usr/bin/env bash
# Builds the program and runs one example deck in out/NAME/, where the report,
# the results data file and the computation log are written.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:-mat-on-layered-clay}"
[ -f "$top/examples/$name.dat" ] || { echo "no example deck examples/$name.dat" >&2; exit 2; }
cmake -S "$top" -B "$top/build" -G Ninja >/dev/null && cmake --build "$top/build" >/dev/null
mkdir -p "$top/out/$name"
cd "$top/out/$name"
cp "$top/examples/$name.dat" deck.dat
printf 'deck.dat\nreport.txt\nresults.dat\nlog.txt\n' > names.dat
status=0
"$top/build/foundation-settlement" || status=$?
echo "exit status $status; outputs in out/$name/: report.txt, results.dat, log.txt"
exit $status
