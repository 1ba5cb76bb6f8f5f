#!/usr/bin/env bash
# Whole documents laid out with the test lines (`glyve-driver --frames
# --test-lines`, every word a 10pt line 5pt a byte wide): each prints the
# pages its .frames file holds, and their geometry holds on its own, so that
# a re-blessed dump cannot hide a page that breaks wrong:
#   - pages.glv: 120 paragraphs of words pNwM go over several A4 pages,
#     every word once and in order, each page's lines inside its body area
#     and the page's number in the footer below it;
#   - columns.glv: on one page of two columns, words c1 ... c40 in order,
#     the left column filled (the next line would not fit under its last)
#     before the right one starts at the top.
# With --update the .frames files are written instead.
set -u
driver=$1
update=${2:-}
dir=$(dirname "$0")
fail=0
for glv in "$dir"/*.glv; do
  out=$("$driver" --frames "$glv" --test-lines 2>&1)
  if [[ "$update" == --update ]]; then printf '%s\n' "$out" > "${glv%.glv}.frames"; continue; fi
  [[ "$out" == "$(cat "${glv%.glv}.frames")" ]] ||
    { printf 'frames of %s differ:\n%s\n' "$(basename "$glv")" "$out"; fail=1; }
done

# Every text item of a dump as "page x y width word": its left edge and
# baseline on the page (the offsets of the groups around it added), and its
# width under the test lines.
texts() {
  "$driver" --frames "$1" --test-lines 2>&1 | awk '
    /^page / { page = $2; next }
    /^frame / { gx[0] = 0; gy[0] = 0; next }
    {
      match($0, /^ */); d = RLENGTH / 2
      split($1, p, ",")
      x = gx[d - 1] + p[1]; y = gy[d - 1] + p[2]
      if ($2 == "group") { gx[d] = x; gy[d] = y }
      else if ($2 == "text") { w = $3; gsub(/"/, "", w); printf "%d %.3f %.3f %.3f %s\n", page, x, y, 5 * length(w), w }
    }'
}

# A4 with the default margins: 2.5/21 of the shorter side all round.
left=70.866 right=524.410 top=70.866 bottom=771.024

pages=$(texts "$dir/pages.glv")
report=$(awk -v l=$left -v r=$right -v t=$top -v b=$bottom -v words="$(grep -o 'p[0-9]*w[0-9]*' "$dir/pages.glv" | tr '\n' ' ')" '
  BEGIN { n = split(words, want, " "); e = 0.001 }
  $5 ~ /^p[0-9]+w[0-9]+$/ {
    if ($5 != want[++seen]) { printf "word %d is %s, expected %s\n", seen, $5, want[seen]; bad = 1 }
    if ($2 < l - e || $2 + $4 > r + e || $3 - 8 < t - e || $3 + 2 > b + e) {
      printf "%s on page %d at %s,%s lies outside the body area\n", $5, $1, $2, $3; bad = 1
    }
    if ($1 > last) last = $1
    next
  }
  {
    if ($5 != $1 || $3 - 8 < b) { printf "page %d: %s at %s,%s is not its number in the footer\n", $1, $5, $2, $3; bad = 1 }
    numbered[$1]++
  }
  END {
    if (seen != n) { printf "%d words laid out, expected %d\n", seen, n; bad = 1 }
    if (last < 3) { printf "the paragraphs fill %d pages, expected several\n", last; bad = 1 }
    for (p = 1; p <= last; p++) if (numbered[p] != 1) { printf "page %d has %d page numbers\n", p, numbered[p]; bad = 1 }
    exit bad
  }' <<<"$pages") || { printf 'pages.glv:\n%s\n' "$report"; fail=1; }

columns=$(texts "$dir/columns.glv")
report=$(awk -v l=$left -v r=$right -v t=$top -v b=$bottom '
  BEGIN { e = 0.001 }
  {
    if ($1 != 1) { printf "%s is on page %d\n", $5, $1; bad = 1 }
    if ($5 != "c" NR) { printf "word %d is %s\n", NR, $5; bad = 1 }
    if (NR == 1) x0 = $2
    if ($2 > x0 + e && !x1) { x1 = $2; first_right = NR; left_last = prev_y; pitch = prev_y - prev2_y }
    if (x1 && ($2 < x1 - e || $2 > x1 + e)) { printf "%s at x %s after the right column began\n", $5, $2; bad = 1 }
    if (!x1 && ($2 < x0 - e || $2 > x0 + e)) { printf "%s at x %s in the left column\n", $5, $2; bad = 1 }
    if ($2 + $4 > r + e || $3 - 8 < t - e || $3 + 2 > b + e) { printf "%s at %s,%s lies outside the body\n", $5, $2, $3; bad = 1 }
    if (NR == first_right && ($3 - 8 > t + e || $3 - 8 < t - e)) { printf "the right column starts at %s\n", $3 - 8; bad = 1 }
    prev2_y = prev_y; prev_y = $3
  }
  END {
    if (x0 < l - e || x0 > l + e || !x1) { printf "columns at %s and %s\n", x0, x1; bad = 1 }
    else if (left_last + pitch + 2 <= b + e) { printf "the left column ends at %s with room for another line\n", left_last + 2; bad = 1 }
    exit bad
  }' <<<"$columns") || { printf 'columns.glv:\n%s\n' "$report"; fail=1; }
exit $fail
