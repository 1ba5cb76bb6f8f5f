#!/usr/bin/env bash
# Cuts (pyftsubset, run as its module) the CJK test face from Debian's fonts-noto-cjk (Noto Sans CJK SC, face
# 2 of the collection): a few Han and kana samples, the CJK punctuation the
# shaping tests compress, the dashes and quotes Latin fonts share, and "A".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 -m fontTools.subset /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc --font-number=2 \
  --text="中文字体漢あいうカタナ" \
  --unicodes="U+0020,U+0041,U+2014,U+201C,U+201D,U+3000,U+3001,U+3002,U+300C,U+300D,U+30FB,U+30FC,U+FF01,U+FF0C" \
  --layout-features='*' --name-IDs='*' --name-legacy --name-languages='*' \
  --output-file="$here/fonts/NotoSansCJKsc-Subset.otf"
