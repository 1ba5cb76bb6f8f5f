#!/usr/bin/env bash
# Exports under PDF standards through `glyve-driver --pdf`: every fixture in
# testdata/conformance names its flags on its first line (`// args: ...`)
# and its .expected file holds what the driver prints, its exit status and,
# for a file it wrote, what the file claims: the identification in XMP
# (pdfinfo -meta), the output intent (qpdf --json), qpdf --check, the
# marked content and what accessibility asks of it (pdf-tag-check). With --update the outputs are written
# instead.
set -u
driver=$1
tag_check=$2
update=${3:-}
dir=$(dirname "$0")/testdata/conformance
out_dir=$(mktemp -d)
trap 'rm -rf "$out_dir"' EXIT
fail=0
for glv in "$dir"/*.glv; do
  name=$(basename "${glv%.glv}")
  expected=${glv%.glv}.expected
  read -r -a args <<< "$(head -n 1 "$glv" | sed -n 's|^// args: ||p')"
  pdf=$out_dir/$name.pdf
  out=$(cd "$dir" && "$driver" "$name.glv" --pdf "$pdf" "${args[@]}" 2>&1; echo "exit $?")
  if [[ -f "$pdf" ]]; then
    meta=$(pdfinfo -meta "$pdf")
    out+=$'\n'$(grep -oE '<pdfu?a?id:(part|conformance|rev)>[^<]*<' <<< "$meta" | sed -E 's/<([^>]*)>([^<]*)</\1 \2/')
    if qpdf --json --json-key=qpdf "$pdf" | grep -q '"/S": "/GTS_PDFA1"'; then
      grep -q '"/DestOutputProfile"' <(qpdf --json --json-key=qpdf "$pdf") && out+=$'\n'"output intent sRGB"
    fi
    qpdf --check "$pdf" > /dev/null 2>&1 && out+=$'\n'"qpdf check passed" || out+=$'\n'"qpdf check failed"
    "$tag_check" "$pdf" > /dev/null 2>&1 && out+=$'\n'"marked content balanced" || out+=$'\n'"marked content unbalanced"
    out+=$'\n'$("$tag_check" --problems "$pdf" 2>&1)
  fi
  if [[ "$update" == --update ]]; then printf '%s\n' "$out" > "$expected"; continue; fi
  if [[ "$out" != "$(cat "$expected")" ]]; then
    printf 'FAILED %s\n--- printed\n%s\n--- expected\n%s\n' "$name" "$out" "$(cat "$expected")"
    fail=1
  fi
done
exit $fail
