#!/usr/bin/env bash
# Exports all.md through velmo-cmd and reads the PDF back with qpdf and
# poppler's tools: structure, fonts, texts, images and tags.
#   tests/export/check.sh VELMO_CMD
# Exit 0 when every check holds, 1 on a failed check.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:?usage: check.sh VELMO_CMD}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The request: the fixture, its folder, pre-rendered formulas and diagram.
body() { # body PAPER OUT
  python3 - "$here" "$1" "$2" <<'PY'
import json, sys
here, paper, out = sys.argv[1:4]
svg = '<svg xmlns="http://www.w3.org/2000/svg" width="{w}ex" height="2ex" style="vertical-align: -0.5ex" viewBox="0 0 {v} 20"><rect width="{v}" height="20" fill="#3d3846"/></svg>'
options = {
    "paper": paper, "marginMm": 22, "header": ["", "", "{title}"], "footer": ["", "{page} / {pages}", ""],
    "title": "Export fixture", "date": "", "baseDir": here,
    "formulas": {"i:a^2 + b^2": svg.format(w=6, v=60), "d:e^{i\\pi} + 1 = 0": svg.format(w=10, v=100)},
    "diagrams": {"graph TD\n  A --> B": '<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60" viewBox="0 0 120 60"><rect width="120" height="60" fill="#e5a50a"/></svg>'},
}
print(json.dumps({"path": out, "markdown": open(here + "/all.md").read(), "options": options}))
PY
}

body a4 "$work/a4.pdf" >"$work/a4.json"
answer=$("$cmd" --json-file "$work/a4.json" export_pdf)
[[ "$answer" == null ]] || { echo "FAIL: export answered $answer" >&2; exit 1; }

qpdf --check "$work/a4.pdf" >"$work/qpdf.txt" 2>&1 || fail "qpdf --check: $(tail -3 "$work/qpdf.txt")"
info=$(pdfinfo "$work/a4.pdf")
grep -q '^Title: *Export fixture$' <<<"$info" || fail "title"
grep -q '^Tagged: *yes$' <<<"$info" || fail "not tagged"
grep -Eq '^Page size: *595.2(8|76) x 841.89 pts' <<<"$info" || fail "A4 page size: $(grep 'Page size' <<<"$info")"

body LETTER "$work/letter.pdf" >"$work/letter.json"
"$cmd" --json-file "$work/letter.json" export_pdf >/dev/null
pdfinfo "$work/letter.pdf" | grep -q '^Page size: *612 x 792 pts' || fail "letter page size"

fonts=$(pdffonts "$work/a4.pdf")
# The regular Open Sans face's PostScript name is plain "OpenSans".
for face in OpenSans OpenSans-Bold OpenSans-Italic DejaVuSansMono; do
  grep -E "^[A-Z]{6}\+$face " <<<"$fonts" | grep -qE ' yes +yes +yes ' || fail "font $face not an embedded subset with a Unicode map"
done

text=$(pdftotext -layout "$work/a4.pdf" -)
expect_in_order() {
  local rest=$text piece
  for piece in "$@"; do
    [[ "$rest" == *"$piece"* ]] || { fail "text \"$piece\" missing or out of order"; return; }
    rest=${rest#*"$piece"}
  done
}
expect_in_order "Heading one" "emphasis" "strong" "strike" "Heading two" "Heading three" "Heading four" \
  "Heading five" "Heading six" "first item" "nested item" "seventh" "☑ done" "left" "centre" "right" \
  "greet" "int main" "A quote of one line" "Note" "Note body" "Tip" "Tip body" "Important" "Important body" \
  "Warning" "Warning body" "Caution" "Caution body"
[[ "$text" != *"raw html stays out"* ]] || fail "raw HTML reached the PDF"
# The layout mode sets text on a grid of character cells, where the narrow
# spaces of the small footer round away; the raw text keeps them.
pages=$(grep -oP '^Pages: *\K[0-9]+' <<<"$info")
raw_text=$(pdftotext -raw "$work/a4.pdf" -)
for ((p = 1; p <= pages; p++)); do
  [[ "$raw_text" == *"$p / $pages"* ]] || fail "footer \"$p / $pages\" missing"
done

images=$(pdfimages -list "$work/a4.pdf")
grep -qE ' image +[0-9]+ +[0-9]+ +[a-z]+ +[0-9]+ +[0-9]+ +jpeg ' <<<"$images" || fail "the JPEG is not passed as jpeg"
grep -qE ' smask ' <<<"$images" || fail "the PNG has no soft mask"
rows=$(tail -n +3 <<<"$images" | wc -l)
# The JPEG, the PNG and its mask; formulas, the diagram and the SVG image are vector drawings.
[[ "$rows" == 3 ]] || fail "$rows image rows, expected 3"

tags=$(pdfinfo -struct-text "$work/a4.pdf" 2>/dev/null)
# A Markdown quote becomes the preamble's `bq`, a plain block, so it is
# tagged as its paragraphs; only Glyve's own quote element is a BlockQuote.
for role in H1 H2 H3 H4 H5 H6 P L LI Lbl LBody Table TR TH TD Figure Code Link Note; do
  grep -qE "^ *$role\b" <<<"$tags" || fail "no $role in the structure tree"
done
[[ "$tags" != *"Export fixture"* ]] || fail "header text in the structure tree"

if ((failures > 0)); then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "all export checks hold"
