#!/usr/bin/env bash
# A program's manual page against its --help: every option the help lists is
# in the page, and the page renders without a warning (by groff, else by man;
# the rendering is left unchecked when neither is there).
# Usage: check-man-page.sh PAGE COMMAND [ARGUMENT...]   (the command prints the help)
# The options of the help are the words starting with '-' that begin one of
# its lines (after blanks; each of a list such as "-h, --help") or that follow
# a blank (or a '[' or '|' after one) on its usage lines, those from the line
# starting "usage:" to the first empty line.
set -euo pipefail
page="$1"
shift

help="$("$@")" || { echo "'$* ' failed with status $?" >&2; exit 1; }

options="$(printf '%s\n' "$help" | awk '
  /^usage:/ { usage = 1 }
  /^[[:space:]]*$/ { usage = 0 }
  usage {
    n = split($0, word, /[[:space:]]+/)
    for (k = 1; k <= n; ++k) {
      w = word[k]
      sub(/^[[|(]+/, "", w)
      if (w ~ /^--?[A-Za-z]/) { sub(/[^-A-Za-z0-9].*$/, "", w); print w }
    }
    next
  }
  /^[[:space:]]*-/ {
    # The option column: up to two blanks in a row, then the description.
    column = $0
    sub(/^[[:space:]]+/, "", column)
    sub(/[[:space:]][[:space:]].*$/, "", column)
    n = split(column, word, /,?[[:space:]]+/)
    for (k = 1; k <= n; ++k) {
      w = word[k]
      if (w ~ /^--?[A-Za-z]/) { sub(/[^-A-Za-z0-9].*$/, "", w); print w }
    }
  }' | sort -u)"
if [ -z "$options" ]; then
  echo "no option found in the help of '$*':" >&2
  printf '%s\n' "$help" >&2
  exit 1
fi

# The page's text as its words read: font changes and zero-width marks
# dropped, an escaped minus a minus.
text="$(sed -e 's/\\f\[[^]]*\]//g' -e 's/\\f([A-Z][A-Z]//g' -e 's/\\f[A-Z1-4]//g' \
  -e 's/\\&//g' -e 's/\\-/-/g' "$page")"
missing=0
while read -r option; do
  # A here-string, not a pipe: grep -q leaves at its first match, and the
  # writer of a pipe would then fail with the pipe closed (pipefail).
  if ! grep -qE -- "(^|[^-A-Za-z0-9])${option}([^-A-Za-z0-9]|$)" <<<"$text"; then
    echo "$page: no $option, which the help lists" >&2
    missing=1
  fi
done <<<"$options"
[ "$missing" = 0 ] || exit 1
echo "$page: every option of the help: $(echo $options)"

if command -v groff >/dev/null 2>&1; then
  warnings="$(groff -man -Tutf8 -ww -z "$page" 2>&1)" || { echo "$warnings" >&2; exit 1; }
elif command -v man >/dev/null 2>&1; then
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" \
    || { echo "$warnings" >&2; exit 1; }
else
  echo "$page: rendering not checked (neither groff nor man is installed)"
  exit 0
fi
if [ -n "$warnings" ]; then
  echo "$page renders with warnings:" >&2
  echo "$warnings" >&2
  exit 1
fi
echo "$page renders without a warning"
