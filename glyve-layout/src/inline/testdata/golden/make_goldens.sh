#!/usr/bin/env bash
# Writes the shaping goldens with HarfBuzz's own command-line shaper
# (libharfbuzz-bin), clusters as UTF-8 byte offsets: one file per case, the
# command on its first line, the shaper's output on the second.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../../.." && pwd)
golden() {
  local name=$1; shift
  local cmd=(hb-shape --show-flags --no-glyph-names --utf8-clusters --language=en "$@")
  { printf '# %s\n' "${cmd[*]}" | sed "s|$root/||g"; "${cmd[@]}"; } >"$here/$name.txt"
}
golden office-libertinus "$root/glyve-assets/fonts/LibertinusSerif-Regular.otf" "office"
golden salam-dejavu --direction=rtl /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "سلام"
