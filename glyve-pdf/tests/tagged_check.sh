#!/usr/bin/env bash
# Tagged exports of real pages: every fixture in tagged/ is written the way
# the Markdown converter writes a document (its preamble, then the body),
# exported with the application's options (tagged, no standard) by
# `glyve-driver --pdf`, and read back: qpdf --check, "Tagged: yes", the
# structure tree's wiring (pdf-tag-check --structure, no problem) and the
# tree as poppler reads it (`pdfinfo -struct-text`), against the committed
# .struct file. A few facts the tree's text does not show follow, from
# qpdf --json and the pages' text. With --update the .struct files are
# written instead.
set -u
driver=$(realpath "$1")
tag_check=$(realpath "$2")
update=${3:-}
dir=$(dirname "$0")/tagged
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0

for glv in "$dir"/*.glv; do
  name=$(basename "$glv" .glv)
  pdf=$scratch/$name.pdf
  out=$("$driver" --pdf "$pdf" "$glv" 2>&1); code=$?
  [[ $code == 0 && -z "$out" ]] || { printf '%s: exit %s, printed:\n%s\n' "$name" "$code" "$out"; fail=1; continue; }
  qpdf --check "$pdf" >/dev/null 2>&1 || { echo "$name: qpdf rejects the file"; fail=1; }
  pdfinfo "$pdf" 2>/dev/null | grep -q '^Tagged: *yes$' || { echo "$name: pdfinfo does not read it as tagged"; fail=1; }
  wiring=$("$tag_check" --structure "$pdf" 2>&1); code=$?
  [[ $code == 0 && "$(tail -n 1 <<<"$wiring")" == *" checked, 0 problems" ]] ||
    { printf '%s: pdf-tag-check --structure exit %s:\n%s\n' "$name" "$code" "$wiring"; fail=1; }
  tree=$(pdfinfo -struct-text "$pdf" 2>/dev/null)
  if [[ "$update" == --update ]]; then
    printf '%s\n' "$tree" >"$dir/$name.struct"
  elif [[ "$tree" != "$(cat "$dir/$name.struct")" ]]; then
    printf 'FAILED %s: the structure tree differs from %s.struct:\n' "$name" "$name"
    diff <(printf '%s\n' "$tree") "$dir/$name.struct" | head -40
    fail=1
  fi
  cp "$pdf" "$scratch/last-$name.pdf"
done

# The writer's conformance fixtures that export (tagged, under PDF/A and
# PDF/UA) are wired as well.
for glv in "$(dirname "$0")"/../src/writer/testdata/conformance/*.glv; do
  read -r -a args <<<"$(head -n 1 "$glv" | sed -n 's|^// args: ||p')"
  pdf=$scratch/conformance.pdf
  rm -f "$pdf"
  (cd "$(dirname "$glv")" && "$driver" --pdf "$pdf" "${args[@]}" "$(basename "$glv")" >/dev/null 2>&1) || continue
  wiring=$("$tag_check" --structure "$pdf" 2>&1) ||
    { printf '%s: pdf-tag-check --structure:\n%s\n' "$(basename "$glv")" "$wiring"; fail=1; }
done

# The values of `key` in the file's objects, one a line, as qpdf --json
# writes them ("u:fr", "/Strong").
values_of() { qpdf --json "$1" 2>/dev/null | grep -o "\"$2\": \"[^\"]*\"" | sed 's/^[^:]*: "//; s/"$//'; }

# The document's language reaches the catalog and no P repeats it; the
# French quotation alone carries its own. Strong and emphasis are their own
# types, mapped to Span for PDF 1.7 readers.
pdf=$scratch/last-prose.pdf
if [[ -f "$pdf" ]]; then
  langs=$(values_of "$pdf" /Lang | sort | uniq -c | xargs)
  [[ "$langs" == "1 u:en 1 u:fr" ]] || { printf 'prose: languages in the objects are "%s", expected the catalog'"'"'s en and one fr\n' "$langs"; fail=1; }
  types=$(values_of "$pdf" /S | sort -u | xargs)
  for t in /Strong /Em /Note /Code; do
    [[ " $types " == *" $t "* ]] || { printf 'prose: no %s among the types: %s\n' "$t" "$types"; fail=1; }
  done
  json=$(qpdf --json "$pdf" 2>/dev/null | tr -d ' \n')
  [[ "$json" == *'"/RoleMap":{"/Em":"/Span","/Strong":"/Span"}'* ]] || { echo "prose: no role map of Em and Strong to Span"; fail=1; }
fi

# The image inside the link keeps its Link, which holds the annotation; the
# image's alternative text is on its Figure.
pdf=$scratch/last-pictures.pdf
if [[ -f "$pdf" ]]; then
  alts=$(values_of "$pdf" /Alt | xargs)
  [[ "$alts" == "u:A blue square u:A larger blue square" ]] || { printf 'pictures: alternative texts are "%s"\n' "$alts"; fail=1; }
fi

# A header row repeated on page 2 is drawn twice and tagged once: one THead,
# its cells once in the tree, the repetition an artifact.
pdf=$scratch/last-table.pdf
if [[ -f "$pdf" ]]; then
  [[ $(pdfinfo "$pdf" 2>/dev/null | grep -c '^Pages: *2$') == 1 ]] || { echo "table: not 2 pages"; fail=1; }
  drawn=$(pdftotext "$pdf" - 2>/dev/null | grep -c '^Name$')
  tagged=$(pdfinfo -struct-text "$pdf" 2>/dev/null | grep -c '"Name"')
  heads=$(pdfinfo -struct "$pdf" 2>/dev/null | grep -c '^ *THead$')
  [[ "$drawn $tagged $heads" == "2 1 1" ]] ||
    { printf 'table: header drawn %s times, tagged %s times, %s THead; expected 2, 1, 1\n' "$drawn" "$tagged" "$heads"; fail=1; }
fi

# The wiring check finds what it looks for: a file edited by hand (qpdf's
# QDF form, mended by fix-qdf) must fail with the problem named, and an
# untagged export has no tree at all.
broken() { # description sed-edit expected-problem
  sed "$2" "$scratch/prose.qdf" | fix-qdf >"$scratch/broken.pdf" 2>/dev/null
  local got; got=$("$tag_check" --structure "$scratch/broken.pdf" 2>&1)
  [[ $? == 1 && "$got" == *"problem: $3"* ]] || { printf 'wiring check, %s: printed\n%s\n' "$1" "$got"; fail=1; }
}
if [[ -f "$scratch/last-prose.pdf" ]] && qpdf --qdf --object-streams=disable "$scratch/last-prose.pdf" "$scratch/prose.qdf"; then
  broken "one id drawn twice" 's|/MCID 3>>|/MCID 2>>|' "page 1 draws marked content 2 twice"
  broken "an id no page draws" 's|/MCID 3>>|/MCID 2>>|' "an element claims marked content 3 that page 1 does not draw"
  broken "an annotation keyed to another Link" 's|/StructParent 1$|/StructParent 3|' "page 1 link annotation 1 has no /OBJR in its Link alone"
  broken "no role map" 's|/RoleMap <<|/RoleMop <<|' "type /Strong is neither standard nor role-mapped to one"
  broken "a tagged sequence made untagged" 's|^/Span <</MCID 0>> BDC|/Span BMC|' "page 1: marked content /Span outside tagged content is no artifact"
fi
if "$driver" --pdf "$scratch/untagged.pdf" --pdf-untagged "$dir/pictures.glv" >/dev/null 2>&1; then
  got=$("$tag_check" --structure "$scratch/untagged.pdf" 2>&1)
  [[ $? == 1 && "$got" == *"problem: no /StructTreeRoot"* && "$got" == *"no /MarkInfo"* ]] ||
    { printf 'wiring check, untagged: printed\n%s\n' "$got"; fail=1; }
fi

exit $fail
