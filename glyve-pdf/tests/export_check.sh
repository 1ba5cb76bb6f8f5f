#!/usr/bin/env bash
# The PDF export through real pages: each fixture here is compiled, laid out
# and exported by `glyve-driver --pdf`, and the file is read back with
# poppler and qpdf: fonts, extracted text, page boxes and selection, labels,
# information entries and a few pixels.
set -u
driver=$1
here=$(dirname "$0")
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Exports `fixture` untagged with any extra flags to a new file, named in
# $pdf; the file must pass qpdf --check.
exports=0
export_pdf() {
  local fixture=$1 out code; shift
  exports=$((exports + 1))
  pdf="$scratch/$exports-$(basename "$fixture" .glv).pdf"
  out=$("$driver" --pdf "$pdf" --pdf-untagged "$@" "$here/$fixture" 2>&1); code=$?
  [[ $code == 0 ]] || { printf '%s: exit %s:\n%s\n' "$fixture" "$code" "$out"; fail=1; return 1; }
  [[ -z "$out" ]] || { printf '%s printed:\n%s\n' "$fixture" "$out"; fail=1; }
  qpdf --check "$pdf" >/dev/null 2>&1 || { echo "$fixture: qpdf rejects the file"; fail=1; }
}

# The embedded font names of a file, subset prefixes cut, one a line.
fonts_of() { pdffonts "$1" 2>/dev/null | tail -n +3 | awk '{ print $1 }' | sed 's/^[A-Z]\{6\}+//'; }

# The RGB of the pixel at (x, y) pt of page 1, rendered at 72 dpi or the
# resolution given: "r g b". At 288 dpi a pixel is a quarter point square,
# which a hairline covers whole.
pixel() {
  local dpi=${4:-72}
  pdftoppm -r "$dpi" -f 1 -l 1 -x "$(($2 * dpi / 72))" -y "$(($3 * dpi / 72))" -W 1 -H 1 "$1" 2>/dev/null |
    tail -c 3 | od -An -tu1 | xargs
}

expect_pixel() { # file x y predicate-on-r-g-b what [dpi]
  local rgb; rgb=$(pixel "$1" "$2" "$3" "${6:-72}")
  read -r r g b <<<"$rgb"
  (( ${r:-0} ${4} )) 2>/dev/null || { printf '%s: pixel (%s, %s) is "%s", expected %s\n' "$(basename "$1")" "$2" "$3" "$rgb" "$5"; fail=1; }
}

# An equation's glyphs come from the math font's subset and extract as the
# characters they show.
if export_pdf math.glv; then
  fonts=$(fonts_of "$pdf")
  grep -qx 'NewCMMath-Book' <<<"$fonts" || { printf 'math: no NewCMMath subset in:\n%s\n' "$fonts"; fail=1; }
  text=$(pdftotext "$pdf" - 2>/dev/null | tr -d ' \n')
  for ch in '(' ')' '𝑎' '𝑏' '+' '∑' '𝑖' '=' '0' '𝑛' '𝑥' '2'; do
    [[ "$text" == *"$ch"* ]] || { printf 'math: no "%s" in the text: %s\n' "$ch" "$text"; fail=1; }
  done
fi

# Three styles of one family and a mono line: four subsets, all the text.
if export_pdf styles.glv; then
  fonts=$(fonts_of "$pdf" | sort | xargs)
  [[ "$fonts" == "DejaVuSansMono LibertinusSerif-Bold LibertinusSerif-Italic LibertinusSerif-Regular" ]] ||
    { printf 'styles: fonts are %s\n' "$fonts"; fail=1; }
  [[ $(pdffonts "$pdf" 2>/dev/null | tail -n +3 | awk '$(NF-4) != "yes" || $(NF-3) != "yes"' | wc -l) == 0 ]] ||
    { echo "styles: a font is not an embedded subset"; fail=1; }
  text=$(pdftotext "$pdf" - 2>/dev/null | tr '\n' ' ')
  [[ "$text" == *"Plain words, bold words and italic words."*"mono line"* ]] || { printf 'styles: text is %s\n' "$text"; fail=1; }
fi

# One font over three pages is one writer font. The page selection keeps
# pages 2 and 3 (and a tagged export refuses a range); their labels are the
# pages' own numbers.
if export_pdf three-pages.glv; then
  [[ $(fonts_of "$pdf" | wc -l) == 1 ]] || { echo "three pages: more than one font"; fail=1; }
  [[ $(pdfinfo "$pdf" 2>/dev/null | grep -c '^Pages: *3$') == 1 ]] || { echo "three pages: not 3 pages"; fail=1; }
  qpdf --json "$pdf" 2>/dev/null | grep -q '"pagelabels": \[\]' || { echo "three pages: labels without a range"; fail=1; }
fi
if export_pdf three-pages.glv --pdf-pages 2-3; then
  [[ $(pdfinfo "$pdf" 2>/dev/null | grep -c '^Pages: *2$') == 1 ]] || { echo "range 2-3: not 2 pages"; fail=1; }
  text=$(pdftotext "$pdf" - 2>/dev/null | tr -s '\n\f' ' ' | xargs)
  [[ "$text" == "Two Three" ]] || { printf 'range 2-3: text is "%s"\n' "$text"; fail=1; }
  labels=$(qpdf --json "$pdf" 2>/dev/null | tr -d ' \n')
  [[ "$labels" == *'"/S":"/D"'* && "$labels" == *'"/St":2'* ]] || { echo "range 2-3: no decimal labels from 2"; fail=1; }
fi
out=$("$driver" --pdf "$scratch/tagged.pdf" --pdf-pages 2-3 "$here/three-pages.glv"); code=$?
[[ $code == 1 && "$out" == "error: cannot enable tagged PDF and export a page range" ]] ||
  { printf 'tagged range: exit %s, printed:\n%s\n' "$code" "$out"; fail=1; }

# Labels from the pages' numbering: "(i)" writes the whole label as a prefix
# without style, "1" is decimal from the page's own number.
if export_pdf labels.glv; then
  labels=$(qpdf --json "$pdf" 2>/dev/null | tr -d ' \n')
  [[ "$labels" == *'"pagelabels":[{"index":0,"label":{"/P":"u:(i)","/St":1}},{"index":1,"label":{"/P":"u:(ii)","/St":1}},{"index":2,"label":{"/P":"u:(iii)","/St":1}},{"index":3,"label":{"/S":"/D","/St":4}}]'* ]] ||
    { printf 'labels: %s\n' "$(grep -o '"pagelabels":\[[^]]*\]' <<<"$labels")"; fail=1; }
fi

# Nested bullet and numbered lists export tagged: every item an LI with its
# Lbl and LBody.
out=$("$driver" --pdf "$scratch/lists.pdf" "$here/lists.glv" 2>&1); code=$?
if [[ $code == 0 && -z "$out" ]]; then
  qpdf --check "$scratch/lists.pdf" >/dev/null 2>&1 || { echo "lists: qpdf rejects the file"; fail=1; }
  tree=$(pdfinfo -struct "$scratch/lists.pdf" 2>/dev/null)
  for want in 'L 3' 'LI 5' 'Lbl 5' 'LBody 5'; do
    read -r role n <<<"$want"
    count=$(awk -v r="$role" '$1 == r && $2 ~ /^\(block\)/' <<<"$tree" | wc -l)
    [[ $count == "$n" ]] || { printf 'lists: %s %s times, expected %s, in:\n%s\n' "$role" "$count" "$n" "$tree"; fail=1; }
  done
else
  printf 'lists: exit %s:\n%s\n' "$code" "$out"; fail=1
fi

# Coloured blocks on an A4 page: the page size and the fills where the flow
# put them.
if export_pdf blocks.glv; then
  pdfinfo "$pdf" 2>/dev/null | grep -q '^Page size: *595.276 x 841.89 pts (A4)' || { echo "blocks: not one A4 page"; fail=1; }
  [[ $(pdfinfo "$pdf" 2>/dev/null | grep -c '^Pages: *1$') == 1 ]] || { echo "blocks: not 1 page"; fail=1; }
  expect_pixel "$pdf" 120 90 '> 200 && g < 100 && b < 100' "red"
  expect_pixel "$pdf" 90 200 '< 30 && b > 200' "blue"
  expect_pixel "$pdf" 200 200 '> 250 && g > 250 && b > 250' "white"
fi

# Information entries of the application's case: the engine's name as
# creator, no creation date without a timestamp; `--pdf-creator none`
# drops the creator.
if export_pdf three-pages.glv; then
  info=$(pdfinfo "$pdf" 2>/dev/null)
  grep -q '^Creator: *Glyve [0-9]' <<<"$info" || { printf 'info: no Glyve creator in:\n%s\n' "$info"; fail=1; }
  ! grep -q '^CreationDate:' <<<"$info" || { echo "info: a creation date without a timestamp"; fail=1; }
  ! grep -q '^Title:' <<<"$info" || { echo "info: a title without one set"; fail=1; }
  qpdf --qdf --object-streams=disable "$pdf" - 2>/dev/null | tr -d '\r\0' | grep -qF '/Lang (en)' ||
    { echo "info: no /Lang (en) without a language"; fail=1; }
fi
if export_pdf three-pages.glv --pdf-creator none; then
  ! pdfinfo "$pdf" 2>/dev/null | grep -q '^Creator:' || { echo "info: a creator with --pdf-creator none"; fail=1; }
fi

# A gradient fill relative to its container: two runs of one line show its
# two ends. A stroked run: the stroke's colour on its outline, the fill
# inside.
if export_pdf paints.glv; then
  expect_pixel "$pdf" 10 20 '> b + 100' "red (left end of the gradient)"
  expect_pixel "$pdf" 190 20 '+ 100 < b' "blue (right end of the gradient)"
fi
if export_pdf stroked.glv; then
  # The square spans about x 12..30 and y 18..37 pt: its row through the
  # middle crosses the outline twice.
  blue=0
  for x in $(seq 5 40); do
    read -r r g b <<<"$(pixel "$pdf" "$x" 27)"
    (( b > 200 && r < 60 )) && blue=$((blue + 1))
  done
  (( blue >= 2 )) || { echo "stroked: no outline in the stroke's colour"; fail=1; }
  inner=$(pixel "$pdf" 21 27)
  [[ "$inner" == "255 255 255" ]] || { printf 'stroked: inside the outline "%s", expected the white fill\n' "$inner"; fail=1; }
fi

# Images keep their encoding: the JPEG passes through as "jpeg", the RGBA
# PNG is an "rgb" image with an "smask", and the 144 dpi PNG keeps its 60 × 30
# pixels drawn at half their count in points (x 70…100 pt, red then blue).
# The preamble's heading rule is drawn in its grey across the width.
if export_pdf images.glv --root "$here/../.."; then
  list=$(pdfimages -list "$pdf" 2>/dev/null | tail -n +3 | awk '{ print $4 "x" $5, $6, $9, $13 "x" $14 }')
  # The JPEG's 40 × 20 pixels are turned by its orientation to 20 × 40 pt.
  expected=$'40x20 rgb jpeg 72x72\n40x20 rgb image 72x72\n40x20 gray image 72x72\n60x30 rgb image 144x144'
  [[ "$list" == "$expected" ]] || { printf 'images: pdfimages lists:\n%s\n' "$(pdfimages -list "$pdf" 2>/dev/null)"; fail=1; }
  pdfimages -list "$pdf" 2>/dev/null | awk '$3 == "smask"' | grep -q . || { echo "images: the PNG has no soft mask"; fail=1; }
  [[ $(pdfinfo "$pdf" 2>/dev/null | grep -c '^Pages: *1$') == 1 ]] || { echo "images: not 1 page"; fail=1; }
  expect_pixel "$pdf" 100 10 '== 205 && g == 205 && b == 205' "the rule's luma(205)" 288
  expect_pixel "$pdf" 100 12 '== 255 && g == 255 && b == 255' "white below the 0.6pt rule" 288
  expect_pixel "$pdf" 20 40 '> 150 && g < 100 && b < 100' "the JPEG's red"
  expect_pixel "$pdf" 77 52 '> 250 && g < 5 && b < 5' "the 144 dpi image's red half"
  expect_pixel "$pdf" 92 52 '< 5 && g < 5 && b > 250' "the 144 dpi image's blue half"
  expect_pixel "$pdf" 101 52 '== 255 && g == 255 && b == 255' "white right of the 30pt image"
  expect_pixel "$pdf" 85 43 '== 255 && g == 255 && b == 255' "white above the 15pt image"
fi

# The layout fixtures' shapes and transforms where their frames put them;
# the frame dumps show neither strokes' sides nor transforms.
visual=../../glyve-layout/tests/visual
if export_pdf "$visual/shapes.glv"; then
  # rect(): a 1pt black outline around 45 × 30 pt at (10, 10), not filled.
  expect_pixel "$pdf" 10 25 '< 30 && g < 30 && b < 30' "rect()'s left stroke" 288
  expect_pixel "$pdf" 30 40 '< 30 && g < 30 && b < 30' "rect()'s bottom stroke" 288
  expect_pixel "$pdf" 30 25 '== 255 && g == 255 && b == 255' "rect() unfilled"
  # The rect stroked only on the left: at (10, 313.5), 45 × 30 pt.
  expect_pixel "$pdf" 10 325 '< 20 && b > 150' "the left side's blue stroke" 288
  expect_pixel "$pdf" 30 313 '== 255 && g == 255 && b == 255' "no top stroke" 288
  expect_pixel "$pdf" 55 325 '== 255 && g == 255 && b == 255' "no right stroke" 288
  # The outset: the green reaches 5pt past the 45pt frame on each side.
  expect_pixel "$pdf" 6 345 '< 100 && g > 150 && b < 100' "the outset's green left of the frame"
  expect_pixel "$pdf" 58 380 '< 100 && g > 150 && b < 100' "the outset's green right of the frame"
  expect_pixel "$pdf" 62 360 '== 255 && g == 255 && b == 255' "white past the outset"
fi
if export_pdf "$visual/curves.glv"; then
  # The line to (50pt, 0pt) from (10, 10) ends at x 60.
  expect_pixel "$pdf" 30 10 '< 30 && g < 30 && b < 30' "the line to (50pt, 0pt)" 288
  expect_pixel "$pdf" 61 10 '== 255 && g == 255 && b == 255' "white past the line's end" 288
  # The cubic (0, 0) (0, 100) (100, 100) (100, 0) from (10, 28) reaches
  # 75pt down at its middle: its 75pt frame is its drawn height.
  expect_pixel "$pdf" 60 103 '< 30 && g < 30 && b < 30' "the cubic's lowest point" 288
  expect_pixel "$pdf" 60 104 '== 255 && g == 255 && b == 255' "white below the cubic" 288
  expect_pixel "$pdf" 60 60 '== 255 && g == 255 && b == 255' "the open cubic unfilled"
  # The filled polygon (0, 0) (20, 0) (10, 15) at (10, 227.5).
  expect_pixel "$pdf" 20 230 '< 20 && b > 150' "inside the blue triangle"
  expect_pixel "$pdf" 12 240 '== 255 && g == 255 && b == 255' "white beside the triangle's lower tip"
fi
if export_pdf "$visual/transforms.glv"; then
  # rotate(90deg) of 40 × 10 pt at (10, 24) turns about its centre (30, 29):
  # x 25…35, y 9…49; the unturned place beside it stays white.
  expect_pixel "$pdf" 30 12 '> 200 && g < 100' "the turned bar above the frame"
  expect_pixel "$pdf" 30 45 '> 200 && g < 100' "the turned bar below the frame"
  expect_pixel "$pdf" 15 29 '== 255 && g == 255 && b == 255' "white where the unturned body was"
  # With reflow: 10 × 40 pt at (10, 38).
  expect_pixel "$pdf" 15 70 '> 200 && g < 100' "the reflowed turn"
  expect_pixel "$pdf" 25 70 '== 255 && g == 255 && b == 255' "white right of the reflowed turn"
  # scale(x: 20pt, y: auto) in its 40 × 10 pt frame at (10, 110): 20 × 5 pt
  # about the centre, x 20…40, y 112.5…117.5.
  expect_pixel "$pdf" 30 115 '> 200 && g < 100' "the scaled body"
  expect_pixel "$pdf" 45 115 '== 255 && g == 255 && b == 255' "white right of the halved width"
  expect_pixel "$pdf" 30 118 '== 255 && g == 255 && b == 255' "white below the halved height"
  # skew(ax: 30deg) leans its top left: the top row starts at x 10, the
  # bottom one about 5.8pt further right.
  expect_pixel "$pdf" 11 157 '> 200 && g < 100' "the skewed top row's left end"
  expect_pixel "$pdf" 11 165 '== 255 && g == 255 && b == 255' "white left of the skewed bottom row"
  expect_pixel "$pdf" 53 165 '> 200 && g < 100' "the skewed bottom row's right end"
  expect_pixel "$pdf" 53 157 '== 255 && g == 255 && b == 255' "white right of the skewed top row"
fi

exit $fail
