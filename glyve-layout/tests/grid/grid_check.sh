#!/usr/bin/env bash
# What the grid fixtures' golden dumps do not show. The locations of cells
# (`--frames --locations`): a repeated cell's differ from page to page, a
# cell over three pages names itself as the parent of all three. And the
# fixtures of pdf/ exported by `glyve-driver --pdf` and read back: the
# colours of lines and fills where the layouter put them (pixels of
# pdftoppm), and a Markdown table over four pages, whose header shows at the
# top of every page and is tagged once, its repeats being artifacts.
set -u
driver=$1
here=$(dirname "$0")/pdf
fail=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The RGB of the pixel at (x, y) pt of page `page`, rendered at 4 pixels a
# point: "r g b".
grid_pixel() { # file page x y
  local px py
  px=$(awk -v v="$3" 'BEGIN { printf "%d", v * 4 }')
  py=$(awk -v v="$4" 'BEGIN { printf "%d", v * 4 }')
  pdftoppm -r 288 -f "$2" -l "$2" -x "$px" -y "$py" -W 1 -H 1 "$1" 2>/dev/null | tail -c 3 | od -An -tu1 | xargs
}

# Fails unless the pixel's r, g and b satisfy the arithmetic test `predicate`.
expect_grid_pixel() { # file page x y predicate what
  local rgb r g b
  rgb=$(grid_pixel "$1" "$2" "$3" "$4")
  read -r r g b <<<"$rgb"
  [[ -n $rgb ]] && (( $5 )) 2>/dev/null ||
    { printf '%s page %s: pixel (%s, %s) is "%s", expected %s\n' "$(basename "$1")" "$2" "$3" "$4" "$rgb" "$6"; fail=1; }
}

export_grid() { # fixture out [flags]
  local fixture=$1 out=$2 printed code; shift 2
  printed=$("$driver" --pdf "$out" "$@" "$here/$fixture" 2>&1); code=$?
  [[ $code == 0 && -z "$printed" ]] || { printf '%s: exit %s:\n%s\n' "$fixture" "$code" "$printed"; fail=1; return 1; }
  qpdf --check "$out" >/dev/null 2>&1 || { echo "$fixture: qpdf rejects the file"; fail=1; return 1; }
}

# The header cell "H" and the footer cell "F" of header-footer.glv, once on
# each of its three pages, at three locations each.
located=$("$driver" --frames "$here/../header-footer.glv" --test-lines --locations 2>&1)
for word in H F; do
  ids=$(grep -B1 "text \"$word\"" <<<"$located" | awk '$3 == "start" && $4 == "cell" { print $5 }')
  [[ $(wc -l <<<"$ids") == 3 && $(sort -u <<<"$ids" | wc -l) == 3 ]] ||
    { printf 'header-footer: the cells "%s" are at the locations:\n%s\n' "$word" "$ids"; fail=1; }
done
# cell-tags.glv: the cell's two tags open its first frame, and its three
# frames, one a page, name it as their parent.
located=$("$driver" --frames "$here/../cell-tags.glv" --test-lines --locations 2>&1)
cell=$(awk '$3 == "start" && $4 == "cell" { print $5; exit }' <<<"$located")
[[ -n $cell && $(grep -A1 "tag start cell $cell\$" <<<"$located" | tail -1 | awk '{ print $2, $3, $4 }') == "tag end $cell" ]] ||
  { printf 'cell-tags: the cell'"'"'s tags do not open its first frame:\n%s\n' "$located"; fail=1; }
[[ $(grep -c "group .* parent $cell\$" <<<"$located") == 3 && $(grep -c '^page ' <<<"$located") == 3 ]] ||
  { printf 'cell-tags: not three pages each with a frame whose parent is %s:\n%s\n' "$cell" "$located"; fail=1; }

black='r < 60 && g < 60 && b < 60'
white='r > 245 && g > 245 && b > 245'
red='r > 200 && g < 100 && b < 100'
blue='b > 150 && r < 60'
yellow='r > 200 && g > 180 && b < 80'

# lines.glv: the table spans (10, 10) to (90, 70) pt.
pdf="$scratch/lines.pdf"
if export_grid lines.glv "$pdf" --pdf-untagged; then
  # The corner closes: the segments reach half a stroke past their ends.
  expect_grid_pixel "$pdf" 1 9.7 9.7 "$black" "black (the top-left corner)"
  expect_grid_pixel "$pdf" 1 90.3 70.3 "$black" "black (the bottom-right corner)"
  # The fill lies under the lines: inside yellow, on its border black.
  expect_grid_pixel "$pdf" 1 30 20 "$yellow" "yellow (the filled cell)"
  expect_grid_pixel "$pdf" 1 10 20 "$black" "black (the line over the fill's edge)"
  # The first row's red bottoms; on the right the lower cell's blue top wins.
  expect_grid_pixel "$pdf" 1 30 30 "$red" "red (an overridden bottom over a default top)"
  expect_grid_pixel "$pdf" 1 70 30 "$blue" "blue (the lower cell's top wins)"
  # The hline of none removes the line under the second row; the vertical
  # lines go on through it.
  expect_grid_pixel "$pdf" 1 30 50 "$white" "white (no line under the second row)"
  expect_grid_pixel "$pdf" 1 50 50 "$black" "black (the middle vertical line)"
  # Under Hebrew the red first column is drawn on the right.
  expect_grid_pixel "$pdf" 1 100 100 "$red" "red (the first column, drawn rightmost)"
  expect_grid_pixel "$pdf" 1 20 100 "$white" "white (the second column, on the left)"
fi

# lines-pages.glv: a header's green bottom and a row's red bottom over page
# breaks, and a fill split over two pages.
pdf="$scratch/lines-pages.pdf"
if export_grid lines-pages.glv "$pdf" --pdf-untagged; then
  pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  [[ $pages == 3 ]] || { echo "lines over pages: $pages pages, expected 3"; fail=1; }
  expect_grid_pixel "$pdf" 1 15 40 "$red" "red (the last row's bottom at the page's bottom)"
  expect_grid_pixel "$pdf" 2 15 10 "r < 80 && g > 100 && b < 80" "green (the repeated header's bottom wins)"
  expect_grid_pixel "$pdf" 2 15 30 "$yellow" "yellow (the fill's first part)"
  expect_grid_pixel "$pdf" 3 15 12.5 "$yellow" "yellow (the fill's second part, below the header)"
fi

# The Markdown table: the header row first on every page, bold, once in the
# structure tree as THead with its three TH, the repeats artifacts.
pdf="$scratch/markdown.pdf"
if export_grid markdown-table.glv "$pdf" --pdf-untagged; then
  pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  [[ $pages == 4 ]] || { echo "markdown table: $pages pages, expected 4"; fail=1; }
  firsts=$(pdftotext -layout "$pdf" - 2>/dev/null |
    awk 'BEGIN { RS = "\f" } NF { n = split($0, l, "\n"); for (i = 1; i <= n; i++) if (l[i] ~ /[^ ]/) { print l[i]; break } }' |
    tr -s ' ' | sed 's/^ //')
  expected=$(printf 'Before the table.\nName Count Remark\nName Count Remark\nName Count Remark')
  [[ "$firsts" == "$expected" ]] || { printf 'markdown table: the pages begin with:\n%s\n' "$firsts"; fail=1; }
  text=$(pdftotext "$pdf" - 2>/dev/null | tr -s ' \n\f' ' ')
  for want in "Item 1 7 note 1" "Item 120 840 note 120" "After the table."; do
    [[ "$text" == *"$want"* ]] || { printf 'markdown table: no "%s" in the text\n' "$want"; fail=1; }
  done
  pdffonts "$pdf" 2>/dev/null | grep -q 'LibertinusSerif-Bold' || { echo "markdown table: the header is not bold"; fail=1; }
fi
pdf="$scratch/markdown-tagged.pdf"
if export_grid markdown-table.glv "$pdf"; then
  tree=$(pdfinfo -struct "$pdf" 2>/dev/null)
  for want in 'Table 1' 'THead 1' 'TBody 1' 'TH 3' 'TR 121' 'TD 360'; do
    read -r role n <<<"$want"
    count=$(awk -v r="$role" '$1 == r || $1 == r":"' <<<"$tree" | wc -l)
    [[ $count == "$n" ]] || { printf 'markdown table tagged: %s %s times, expected %s\n' "$role" "$count" "$n"; fail=1; }
  done
  repeats=$(qpdf --qdf --object-streams=disable "$pdf" - 2>/dev/null | tr -d '\r\0' | grep -ac '/Artifact <</Type /Pagination>> BDC')
  [[ $repeats == 9 ]] || { echo "markdown table tagged: $repeats repeated header cells as artifacts, expected 9"; fail=1; }
fi

exit $fail
