#!/usr/bin/env bash
# Every paragraph fixture beside this script, laid out by `glyve-driver
# --lines`, prints what its .expected file says. A fixture whose first line
# is `// width: PT` is laid out that wide. With --update the outputs are
# written instead.
set -u
driver=$1
update=${2:-}
dir=$(dirname "$0")
fail=0
for glv in "$dir"/*.glv; do
  expected=${glv%.glv}.expected
  args=()
  first=$(head -n 1 "$glv")
  if [[ "$first" =~ ^//\ width:\ ([0-9.]+)$ ]]; then args=(--width "${BASH_REMATCH[1]}"); fi
  out=$("$driver" --lines "$glv" "${args[@]}" 2>&1)
  if [[ "$update" == --update ]]; then printf '%s\n' "$out" > "$expected"; continue; fi
  if [[ "$out" != "$(cat "$expected")" ]]; then
    printf 'FAILED %s\n--- printed\n%s\n--- expected\n%s\n' "$(basename "$glv")" "$out" "$(cat "$expected")"
    fail=1
  fi
done
# A width that is not a positive number is a usage error.
"$driver" --lines "$dir/empty.glv" --width -3 >/dev/null 2>&1; code=$?
[[ $code == 2 ]] || { echo "bad width: exit $code, expected 2"; fail=1; }
exit $fail
