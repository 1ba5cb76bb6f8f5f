#!/usr/bin/env bash
# The driver on its two fixtures: the one with an error and a warning
# prints both and exits 1, the clean one prints nothing and exits 0.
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

exit $fail
