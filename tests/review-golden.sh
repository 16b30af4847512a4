#!/usr/bin/env bash
# Regenerates the expected outputs of the whole-run decks for review.
#
#   tests/review-golden.sh [--out DIR] [--decks DIR] [--accept] [BUILD]
#
# Takes the program from the build folder BUILD (default `build`; it builds
# nothing) and runs it on every case under tests/decks/ (a folder holding
# deck.dat and expected/) as DeckRunTest runs it: in a fresh working folder
# under $TMPDIR (or /tmp) holding deck.dat and the tests' names.dat
# (deck.dat, report.txt, results.dat, log.txt), through /bin/sh with the
# console (standard error) sent to console.txt, in the caller's environment;
# the exit status is written to `status` as the tests read it (-1 for a run
# ended by a signal). The five files of each case land in DIR/CASE/ (DIR a
# fresh temporary folder, or the empty or new folder --out names; never one
# under tests/), so that DIR/CASE/ and tests/decks/CASE/expected/ hold the
# same files.
#
# Every file is compared byte for byte (cmp): a CR LF that became LF, a form
# feed or a NUL byte counts. The differences are shown as `diff -u` with the
# control bytes made visible (cat -v: ^M is the CR of a CR LF line end, ^L a
# form feed, ^@ a NUL byte, M- a byte above 127). Exit status: 0 when every
# output equals its expected file (the temporary folder is then removed), 1
# when any differs (the new outputs are kept and their folder named), 2 for a
# bad command line or a missing program.
#
# Nothing under tests/ is ever written unless --accept is given, and then only
# after the differences are shown and the answer `yes` is typed at the
# terminal: the changed expected files of the changed cases are replaced by
# the new ones. Without a terminal --accept refuses (exit status 2): a change
# of output is reviewed by hand before it becomes the expected output.
#
# --decks DIR runs the cases of another folder laid out as tests/decks/ (the
# test of this script uses it on a copy).
#
# The other whole-file comparisons of the tests (LibraryTest, the Python
# module's listing test) read the same expected files; the guide's decks are
# checked by excerpt (DocDecksTest), not against whole files.
set -euo pipefail
export LC_ALL=C

here="$(cd "$(dirname "$0")" && pwd -P)"
decks="$here/decks"
build=build
out=""
accept=0

usage() {
    echo "usage: $0 [--out DIR] [--decks DIR] [--accept] [BUILD]" >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case "$1" in
        --out)
            [ $# -ge 2 ] || usage
            out="$2"
            shift 2
            ;;
        --decks)
            [ $# -ge 2 ] || usage
            decks="$2"
            shift 2
            ;;
        --accept)
            accept=1
            shift
            ;;
        -h | --help)
            sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        -*) usage ;;
        *)
            [ -z "${positional:-}" ] || usage
            positional=1
            build="$1"
            shift
            ;;
    esac
done

program="$(cd "$build" 2>/dev/null && pwd -P)/foundation-settlement" || {
    echo "$0: no build folder $build" >&2
    exit 2
}
if [ ! -x "$program" ]; then
    echo "$0: $program is not built" >&2
    exit 2
fi
if [ ! -d "$decks" ]; then
    echo "$0: no decks folder $decks" >&2
    exit 2
fi
decks="$(cd "$decks" && pwd -P)"

# The new outputs never go into tests/ (nor into the decks folder).
inside() {
    case "$1/" in "$2"/*) return 0 ;; esac
    return 1
}
if [ -z "$out" ]; then
    out="$(mktemp -d "${TMPDIR:-/tmp}/settle-golden-XXXXXX")"
    temporary=1
else
    temporary=0
    created=0
    [ -e "$out" ] || created=1
    mkdir -p "$out"
    if [ -n "$(ls -A "$out")" ]; then
        echo "$0: $out is not empty; name a new or empty folder" >&2
        exit 2
    fi
fi
out="$(cd "$out" && pwd -P)"
if inside "$out" "$here" || inside "$out" "$decks"; then
    echo "$0: the new outputs are not written under $here or $decks" >&2
    if [ "$temporary" = 1 ] || [ "$created" = 1 ]; then rmdir "$out"; fi
    exit 2
fi

outputs=(report.txt results.dat log.txt console.txt status)

# One case as DeckRunTest runs it (tests/ProgramRunner.h): std::system of
# "cd 'DIR' && 'PROGRAM' 2> console.txt", the status of a process that did not
# exit being -1. perl's system() with one string runs it through /bin/sh -c as
# std::system does, and gives the raw wait status.
run_case() {
    local name="$1" work status
    work="$(mktemp -d "${TMPDIR:-/tmp}/settle-run-XXXXXX")"
    printf 'deck.dat\nreport.txt\nresults.dat\nlog.txt\n' >"$work/names.dat"
    cp "$decks/$name/deck.dat" "$work/deck.dat"
    status="$(perl -e 'system($ARGV[0]); my $w = $?;
        print(($w != -1 && ($w & 127) == 0) ? ($w >> 8) : -1)' \
        "cd '$work' && '$program' 2> console.txt")"
    mkdir "$out/$name"
    printf '%s\n' "$status" >"$out/$name/status"
    local f
    for f in report.txt results.dat log.txt console.txt; do
        # A run that did not create an output leaves it missing, as the
        # tests read it: empty.
        if [ -f "$work/$f" ]; then cp "$work/$f" "$out/$name/$f"; else : >"$out/$name/$f"; fi
    done
    rm -rf "$work"
}

cases=()
for dir in "$decks"/*/; do
    name="$(basename "$dir")"
    [ -e "$dir/deck.dat" ] && [ -e "$dir/expected" ] || continue
    cases+=("$name")
done
if [ ${#cases[@]} -eq 0 ]; then
    echo "$0: no cases under $decks" >&2
    exit 2
fi

changed=()
for name in "${cases[@]}"; do
    run_case "$name"
    differs=0
    for f in "${outputs[@]}"; do
        expected="$decks/$name/expected/$f"
        new="$out/$name/$f"
        if [ -f "$expected" ] && cmp -s "$expected" "$new"; then continue; fi
        differs=1
        if [ -f "$expected" ]; then
            diff -u --text --label "expected/$name/$f" --label "new/$name/$f" \
                "$expected" "$new" | cat -v || true
        else
            echo "only in new: $name/$f (no expected file)"
        fi
    done
    [ "$differs" = 0 ] || changed+=("$name")
done

if [ ${#changed[@]} -eq 0 ]; then
    echo "review-golden: ${#cases[@]} cases, every output equals its expected file"
    [ "$temporary" = 0 ] || rm -rf "$out"
    exit 0
fi

echo "review-golden: ${#changed[@]} of ${#cases[@]} cases differ: ${changed[*]}"
echo "review-golden: the new outputs are in $out"
if [ "$accept" = 0 ]; then
    echo "review-golden: review the differences; --accept copies them into $decks"
    exit 1
fi
if ! { exec 3<>/dev/tty; } 2>/dev/null; then
    echo "review-golden: --accept needs a terminal to answer at; nothing copied" >&2
    exit 2
fi
printf 'Replace the expected files of %s with the new outputs? Type yes: ' "${changed[*]}" >&3
read -r answer <&3 || answer=""
exec 3>&-
if [ "$answer" != yes ]; then
    echo "review-golden: nothing copied"
    exit 1
fi
for name in "${changed[@]}"; do
    for f in "${outputs[@]}"; do
        cmp -s "$out/$name/$f" "$decks/$name/expected/$f" 2>/dev/null ||
            cp "$out/$name/$f" "$decks/$name/expected/$f"
    done
done
echo "review-golden: copied into $decks: ${changed[*]}"
[ "$temporary" = 0 ] || rm -rf "$out"
exit 0
