#!/usr/bin/env bash
# A whole run of the program on the all-circle deck at full capacity
# (bench/decks/all-circles: 25 layers so 51 depth samples, 25 settlement
# points, 50 circles) against the straightforward circle yardstick (63,750
# evaluations of its own cases, every sine computed afresh; the program
# computes the deck's 63,750 circle values, reusing those of pairs that repeat
# a radius, distance and level, 361 of its 1,250 pairs), both timed as whole
# processes, alternating, by bench/WholeProcessRace.cpp; medians of wall and
# processor time and their ratios. Then the program before and after a
# change can be raced the same way: bench/race-all-circles.sh RUNS OTHER_PROGRAM.
#
#   bench/race-all-circles.sh [RUNS] [PROGRAM_B]
#
# RUNS defaults to 15. DECK (default bench/decks/all-circles/deck.dat) may name
# bench/decks/all-circles-irregular/deck.dat, the same deck with its points off
# the grid, where no two circle-point pairs share a radius and a distance, so
# no circle values are reused. PROGRAM_B defaults to the yardstick, built from
# $YARDSTICK (default ../shared/yardsticks/straightforward-circle.cpp beside
# the project) with the flags its comment gives. The program is built in
# Release in $BUILD (default build-release).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-15}"
build="${BUILD:-$top/build-release}"
yardstick="${YARDSTICK:-$top/../shared/yardsticks/straightforward-circle.cpp}"
cxx="${CXX:-g++}"
deck="${DECK:-$top/bench/decks/all-circles/deck.dat}"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j6 --target foundation-settlement >/dev/null
"$cxx" -O2 -std=c++20 "$top/bench/WholeProcessRace.cpp" -o "$build/settle-race"

other="${2:-}"
if [ -z "$other" ]; then
  [ -f "$yardstick" ] || { echo "no yardstick at $yardstick (set YARDSTICK)" >&2; exit 2; }
  "$cxx" -O2 -ffp-contract=off "$yardstick" -o "$build/straightforward-circle"
  other="$build/straightforward-circle"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$deck" "$work/deck.dat"
printf 'deck.dat\nreport.txt\nresults.dat\nlog.txt\n' > "$work/names.dat"
"$build/settle-race" "$runs" "$work" "$build/foundation-settlement" "$(realpath "$other")"
