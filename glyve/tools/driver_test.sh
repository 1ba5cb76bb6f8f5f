#!/usr/bin/env bash
# The driver on its two fixtures: the one with an error and a warning
# prints both and exits 1, the clean one prints nothing and exits 0.
# Then the fixture runner: a folder whose fixtures print what their
# .expected files say passes; an edited expected line fails and shows both.
# Then what realization gives (--text, --realize), the metadata (--meta),
# the cell grids (--grids);
# the memoised theme parses that --stats counts; the PDF test mode; last,
# that locations and exported files do not change from run to run.
set -u
driver=$1
data=$(dirname "$0")/testdata
fail=0

out=$("$driver" "$data/error_and_warning.glv"); code=$?
expected='error_and_warning.glv:2:13: error: cannot add integer and string
error_and_warning.glv:1:1: warning: label `<orphan>` is not attached to anything'
[[ $code == 1 ]] || { echo "error fixture: exit $code, expected 1"; fail=1; }
[[ "$out" == "$expected" ]] || { printf 'error fixture printed:\n%s\nexpected:\n%s\n' "$out" "$expected"; fail=1; }

out=$("$driver" "$data/clean.glv"); code=$?
[[ $code == 0 && -z "$out" ]] || { printf 'clean fixture: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

"$driver" >/dev/null 2>&1; code=$?
[[ $code == 2 ]] || { echo "no file: exit $code, expected 2"; fail=1; }

out=$("$driver" --check "$data/check"); code=$?
[[ $code == 0 && "$out" == "2 passed, 0 failed" ]] || { printf 'check: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$data/check/." "$scratch/"
printf 'sub/fails.glv:1:3: error: cannot add integers\n' > "$scratch/sub/fails.expected"
out=$("$driver" --check "$scratch"); code=$?
[[ $code == 1 ]] || { echo "edited check: exit $code, expected 1"; fail=1; }
for want in "FAILED sub/fails.glv" "error: cannot add integers" "error: cannot add integer and string" "1 passed, 1 failed"; do
  [[ "$out" == *"$want"* ]] || { printf 'edited check lacks %s:\n%s\n' "$want" "$out"; fail=1; }
done

"$driver" --check "$scratch/none" >/dev/null 2>&1; code=$?
[[ $code == 2 ]] || { echo "check of a missing folder: exit $code, expected 2"; fail=1; }

# Realization: each pair's plain text, then text properties, then the depth
# limit of show rules.
out=$("$driver" --text "$data/realize/rules.glv"); code=$?
# The heading shows as the block of its body.
expected='X
A
yay
zz'
[[ $code == 0 && "$out" == "$expected" ]] || { printf 'text: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }
out=$("$driver" --realize "$data/realize/rules.glv"); code=$?
[[ $code == 0 && "$out" == 'tag start heading'$'\n''tag start par'$'\n''par('$'\n''  leading: 0.65em,'* &&
   "$out" == *'  body: [X],'* ]] || { printf 'realize: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }
# Text properties read back in context: size and fill given positionally,
# the size stored first; an em size against the default 11pt.
out=$("$driver" --text "$data/realize/text.glv"); code=$?
expected='(12pt, rgb("#ff4136"))
22pt'
[[ $code == 0 && "$out" == "$expected" ]] || { printf 'text properties: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }
out=$("$driver" --text "$data/realize/depth.glv"); code=$?
expected='depth.glv:1:23: error: maximum show rule depth exceeded
  hint: maybe a show rule matches its own output
  hint: maybe there are too deeply nested elements'
[[ $code == 1 && "$out" == "$expected" ]] || { printf 'depth: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

# A list gathered from markup keeps its own tightness under a set rule.
out=$("$driver" --text "$data/realize/terms.glv"); code=$?
[[ $code == 0 && "$out" == "false" ]] || { printf 'terms: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

# A converted Markdown body under the export preamble: one list and one
# numbered list, each a block its layout callback fills, and one link,
# whose text stays in its paragraph.
out=$("$driver" --realize "$data/realize/lists.glv"); code=$?
[[ $code == 0 && $(grep -c '^block(body: auto)' <<<"$out") == 2 &&
   $(grep -c '^tag start list' <<<"$out") == 1 && $(grep -c '^tag start enum' <<<"$out") == 1 &&
   "$out" == *'tag start list'$'\n''block(body: auto)'* && "$out" == *'tag start enum'$'\n''block(body: auto)'* &&
   "$out" == *'body: sequence(tag(), tag(), [site], tag(), tag()),'* && "$out" != *'link('* ]] ||
  { printf 'lists: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

# The metadata record of the last pass: filled by top-level rules, the
# locale by the first text rule that names a language or region.
out=$("$driver" --meta "$data/meta/set-rules.glv"); code=$?
expected='title: "A b"
author: ("X", "Y")
description: "D"
keywords: ("k",)
date: none
locale: en-CH'
[[ $code == 0 && "$out" == "$expected" ]] || { printf 'meta: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }
out=$("$driver" --meta "$data/meta/none.glv"); code=$?
expected='title: none
author: ()
description: none
keywords: ()
date: auto
locale: none'
[[ $code == 0 && "$out" == "$expected" ]] || { printf 'no meta: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

# The resolved cell grids of a table under the export preamble's rule and
# of a page-header grid, in document order.
out=$("$driver" --grids "$data/grids/export.glv"); code=$?
side='0.5pt + luma(74.51%)'
expected="grid 2x1 cols [auto, auto] rows [auto] gutter false
(0,0) cell 1x1 fill none stroke [$side, $side, $side, $side] overridden [0, 0, 0, 0] breakable true kind data
  body cell(body: [1], x: 0, y: 0, inset: 0% + 6pt, align: left, fill: none, stroke: $side, breakable: true)
(1,0) cell 1x1 fill none stroke [$side, $side, $side, $side] overridden [0, 0, 0, 0] breakable true kind data
  body cell(body: [2], x: 1, y: 0, inset: 0% + 6pt, align: right, fill: none, stroke: $side, breakable: true)
grid 2x1 cols [1fr, 1fr] rows [auto] gutter false
(0,0) cell 1x1 fill none stroke [absent, absent, absent, absent] overridden [0, 0, 0, 0] breakable true
  body cell(body: [L], x: 0, y: 0, inset: (:), align: auto, fill: none, stroke: none, breakable: true)
(1,0) cell 1x1 fill none stroke [absent, absent, absent, absent] overridden [0, 0, 0, 0] breakable true
  body cell(body: [R], x: 1, y: 0, inset: (:), align: auto, fill: none, stroke: none, breakable: true)"
[[ $code == 0 && "$out" == "$expected" ]] || { printf 'grids: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

# A Markdown table of the export: its header row resolved as a header.
out=$("$driver" --grids "$data/grids/header.glv"); code=$?
[[ $code == 0 && $(grep -c 'kind header(1, column)' <<<"$out") == 2 && $(grep -c 'kind data' <<<"$out") == 2 &&
   $(grep -c "stroke \[$side, $side, $side, $side\] overridden \[0, 0, 0, 0\]" <<<"$out") == 4 &&
   $(grep -c 'inset: 0% + 6pt' <<<"$out") == 4 && "$out" == *$'\nheader 0..1 level 1 short-lived false repeated true' &&
   "$out" != *footer* && "$out" != *line* ]] || { printf 'header grid: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

# Themes are parsed once per content: two files of equal bytes share one
# parse.
out=$("$driver" --stats "$data/themes/equal-bytes.glv" 2>&1 >/dev/null); code=$?
[[ $code == 0 && "$out" == *"cache raw_theme_load: 1 hits, 1 misses, 1 entries"* ]] ||
  { printf 'equal themes: exit %s, stats:\n%s\n' "$code" "$out"; fail=1; }

# The PDF test mode: the clean fixture exports to a file qpdf accepts (one
# page); a bad flag value prints the usage and exits 2; a page range with
# tagging on is the export's error. Exports of laid-out pages are checked by
# glyve-pdf/tests/export_check.sh.
pdf="$scratch/out.pdf"
out=$("$driver" --pdf "$pdf" --pdf-untagged --pdf-pages 1- --pdf-version 2.0 --pdf-standard a-4 \
  --pdf-creator none --pdf-timestamp 2024-05-01T10:00:00+02:00 "$data/clean.glv"); code=$?
[[ $code == 0 && -z "$out" && $(head -c 8 "$pdf") == "%PDF-2.0" ]] || { printf 'pdf: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }
qpdf --check "$pdf" >/dev/null 2>&1 || { echo "pdf: qpdf rejects the file"; fail=1; }
[[ $(pdfinfo "$pdf" 2>/dev/null | grep -c '^Pages: *1$') == 1 ]] || { echo "pdf: not one page"; fail=1; }
for bad in "--pdf-version 3.1" "--pdf-pages 0-2" "--pdf-pages 2-x" "--pdf-standard a-9z" "--pdf-timestamp 2024-13-01T10:00:00" \
           "--pdf-standard a-2b --pdf-standard a-3b"; do
  # shellcheck disable=SC2086
  err=$("$driver" --pdf "$pdf" $bad "$data/clean.glv" 2>&1 >/dev/null); code=$?
  [[ $code == 2 && "$err" == usage:* ]] || { printf 'pdf flag %s: exit %s, printed:\n%s\n' "$bad" "$code" "$err"; fail=1; }
done
# The document's metadata reaches the file: the information entries, the
# timestamp with its offset, the language and the reading direction.
out=$("$driver" --pdf "$pdf" --pdf-untagged --pdf-timestamp 2024-05-01T10:00:00+05:30 "$data/metadata.glv"); code=$?
info=$(pdfinfo -rawdates "$pdf" 2>/dev/null | sed 's/:  */: /')
for line in "Title: A b" "Author: X, Y" "Keywords: k1, k2" "Subject: D" "CreationDate: D:20240501100000+05'30'"; do
  grep -qxF "$line" <<<"$info" || { printf 'pdf metadata: no "%s" (exit %s) in:\n%s\n' "$line" "$code" "$info"; fail=1; }
done
catalog=$(qpdf --qdf --object-streams=disable "$pdf" - 2>/dev/null | tr -d '\r\0')
grep -qF '/Lang (ar-EG)' <<<"$catalog" && grep -qF '/Direction /R2L' <<<"$catalog" ||
  { echo "pdf metadata: no ar-EG language or right-to-left direction"; fail=1; }
out=$("$driver" --pdf "$pdf" --pdf-pages 1- "$data/clean.glv"); code=$?
[[ $code == 1 && "$out" == "error: cannot enable tagged PDF and export a page range" ]] ||
  { printf 'pdf tagged range: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

# Laid-out pages: every fixture of glyve-layout/tests/{pages,shaped,math,
# lists,stack,visual,containers,grid} prints the pages its .frames file holds
# (the page and grid fixtures laid out with the test lines, the others with
# the stored fonts); all but the page fixtures lay out alike on eight
# threads, and the lists, stacks, containers and grids with memoisation off
# too (the grids on one thread and on eight).
layout_tests=$(dirname "$0")/../../glyve-layout/tests
for fixture in "$layout_tests"/{pages,shaped,math,lists,stack,visual,containers,grid}/*.glv; do
  lines=()
  [[ $fixture == */pages/* || $fixture == */grid/* ]] && lines=(--test-lines)
  out=$("$driver" --frames "$fixture" "${lines[@]}" 2>&1)
  [[ "$out" == "$(cat "${fixture%.glv}.frames")" ]] ||
    { printf 'frames of %s differ:\n%s\n' "${fixture#"$layout_tests"/}" "$out"; fail=1; }
  [[ $fixture == */pages/* ]] && continue
  [[ "$("$driver" --frames "$fixture" "${lines[@]}" --threads 8 2>&1)" == "$out" ]] ||
    { printf 'frames of %s differ on eight threads\n' "${fixture#"$layout_tests"/}"; fail=1; }
  [[ $fixture =~ /(lists|stack|containers|grid)/[^/]*$ ]] || continue
  memo_threads=(1)
  [[ $fixture == */grid/* ]] && memo_threads=(1 8)
  for threads in "${memo_threads[@]}"; do
    [[ "$(GLYVE_MEMO=off "$driver" --frames "$fixture" "${lines[@]}" --threads "$threads" 2>&1)" == "$out" ]] ||
      { printf 'frames of %s differ with memoisation off on %s threads\n' "${fixture#"$layout_tests"/}" "$threads"; fail=1; }
  done
done
# The Markdown task lists and the nested lists in a block quote export as
# tagged PDF: each list an L, each item an LI with its Lbl and LBody.
for corpus in task:3:7 quote-nested:3:5; do
  IFS=: read -r name lists items <<<"$corpus"
  out=$("$driver" --pdf "$scratch/$name.pdf" "$layout_tests/lists/$name.glv" 2>&1); code=$?
  roles=$(qpdf --qdf --object-streams=disable "$scratch/$name.pdf" - 2>/dev/null | tr -d '\r\0' |
    grep -aoE '/S /(L|LI|Lbl|LBody)\b' | sort | uniq -c | awk '{printf "%s=%s ", $3, $1}')
  [[ $code == 0 && -z "$out" && "$roles" == "/L=$lists /LBody=$items /LI=$items /Lbl=$items " ]] ||
    { printf 'lists/%s.glv as tagged PDF: exit %s, roles %s, printed:\n%s\n' "$name" "$code" "$roles" "$out"; fail=1; }
done
# Forty runs of tagged paragraphs with a warning word each lay out alike,
# with the same warnings in run order, on one thread and on eight, with
# memoisation on and off.
many="$scratch/many.glv"
for n in $(seq 1 40); do printf '= Part %s\nText %s #metadata(%s) #"warn:%s" more.\n\n#pagebreak()\n' "$n" "$n" "$n" "$n"; done > "$many"
one=$("$driver" --frames "$many" --test-lines --threads 1 2>&1)
for run in "--threads 8" "--threads 8 off" "--threads 1 off"; do
  set -- $run
  if [[ ${3:-} == off ]]; then out=$(GLYVE_MEMO=off "$driver" --frames "$many" --test-lines "$1" "$2" 2>&1)
  else out=$("$driver" --frames "$many" --test-lines "$1" "$2" 2>&1); fi
  [[ "$out" == "$one" ]] || { echo "frames with $run differ from one thread"; fail=1; }
done
[[ $(grep -c '^page ' <<<"$one") == 41 ]] || { echo "forty runs: $(grep -c '^page ' <<<"$one") pages"; fail=1; }
for bad in "--threads 0" "--threads x"; do
  # shellcheck disable=SC2086
  err=$("$driver" --frames "$many" $bad 2>&1 >/dev/null); code=$?
  [[ $code == 2 && "$err" == usage:* ]] || { printf 'frames %s: exit %s, printed:\n%s\n' "$bad" "$code" "$err"; fail=1; }
done
[[ $(grep -c 'tag start metadata' <<<"$one") == 40 ]] || { echo "forty runs: the metadata tags are missing"; fail=1; }
[[ "$(grep -o 'warning: warn:[0-9]*' <<<"$one" | tr '\n' ' ')" == "$(for n in $(seq 1 40); do printf 'warning: warn:%s ' "$n"; done)" ]] ||
  { echo "forty runs: the warnings are not one per run in run order"; fail=1; }

# Locations hang on the document alone: two runs of the process, and one
# without address randomisation, print the same locations. A hash that
# takes in an address (of a descriptor, say) gives other ones each run.
located=$("$driver" --frames "$data/locations.glv" --locations 2>&1)
[[ $(grep -cE 'tag start [a-z-]+( [A-Za-z]+)? [0-9a-f]{8}$' <<<"$located") -ge 20 ]] ||
  { printf 'locations: the dump shows no locations:\n%s\n' "$located"; fail=1; }
[[ "$("$driver" --frames "$data/locations.glv" --locations 2>&1)" == "$located" ]] ||
  { echo "locations differ between two runs"; fail=1; }
if setarch -R true 2>/dev/null; then
  [[ "$(setarch -R "$driver" --frames "$data/locations.glv" --locations 2>&1)" == "$located" ]] ||
    { echo "locations differ with address randomisation off"; fail=1; }
fi
# The exported file does not change from run to run either, tagged or not.
for tagging in "" --pdf-untagged; do
  # shellcheck disable=SC2086
  "$driver" --pdf "$scratch/a.pdf" $tagging --pdf-timestamp 2024-05-01T10:00:00Z "$data/locations.glv" >/dev/null &&
    "$driver" --pdf "$scratch/b.pdf" $tagging --pdf-timestamp 2024-05-01T10:00:00Z "$data/locations.glv" >/dev/null &&
    cmp -s "$scratch/a.pdf" "$scratch/b.pdf" || { echo "pdf ${tagging:-tagged}: two runs differ"; fail=1; }
done

exit $fail
