#!/bin/sh
# Times settlement-map on the full-capacity test deck on 2 threads:
#   - at --grid 201, an earlier build (BEFORE) and this one (AFTER) in turn,
#     RUNS times each, alternating, with the median of each;
#   - at --grid 1001, this build once under /usr/bin/time -v (wall clock and
#     peak memory), and with --full-grid-check also with --full-grid, the two
#     maps compared byte for byte (that one takes minutes).
#
#   bench/map-timing.sh BEFORE AFTER [RUNS] [--full-grid-check]
#
# BEFORE and AFTER are settlement-map programs, e.g. one built from an
# earlier commit in a worktree of its own and build/settlement-map.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 BEFORE AFTER [RUNS] [--full-grid-check]" >&2; exit 2; }
before=$(realpath "$1")
after=$(realpath "$2")
runs=${3:-5}
check=${4:-}
case "$runs" in
    ''|*[!0-9]*) echo "$0: RUNS must be a whole number, not '$runs'" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")/.." && pwd)
deck="$here/tests/decks/full-capacity/deck.dat"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=0

seconds() {  # PROGRAM ARGS... : wall-clock seconds of one run
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

: > "$work/before" && : > "$work/after"
k=0
while [ $k -lt "$runs" ]; do
    seconds "$before" "$deck" -o "$work/before.svg" --grid 201 --threads 2 >> "$work/before"
    seconds "$after" "$deck" -o "$work/after.svg" --grid 201 --threads 2 >> "$work/after"
    k=$((k + 1))
done
echo "grid 201, 2 threads, $runs runs each, alternating:"
echo "  before: median $(median < "$work/before") s ($(tr '\n' ' ' < "$work/before"))"
echo "  after:  median $(median < "$work/after") s ($(tr '\n' ' ' < "$work/after"))"

/usr/bin/time -v "$after" "$deck" -o "$work/map1001.svg" --grid 1001 --threads 2 \
    > /dev/null 2> "$work/time1001"
echo "grid 1001, 2 threads:"
grep -E "Elapsed|Maximum resident" "$work/time1001" | sed 's/^\s*/  /'

if [ "$check" = "--full-grid-check" ]; then
    /usr/bin/time -v "$after" "$deck" -o "$work/full1001.svg" --grid 1001 --threads 2 \
        --full-grid > /dev/null 2> "$work/timefull"
    echo "grid 1001, 2 threads, --full-grid:"
    grep -E "Elapsed|Maximum resident" "$work/timefull" | sed 's/^\s*/  /'
    if cmp -s "$work/map1001.svg" "$work/full1001.svg"; then
        echo "  the two maps are byte-identical"
    else
        echo "  the two maps DIFFER"
        exit 1
    fi
fi
