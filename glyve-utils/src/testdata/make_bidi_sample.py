#!/usr/bin/env python3
# Picks the lines of Unicode's BidiCharacterTest.txt (Debian's unicode-data)
# that the plain left-to-right fast path must accept: paragraph direction 0
# and no character of class R, AL, AN or an explicit formatting class.
# An evenly spread 1,000 of them. Run from this folder:
#   python3 make_bidi_sample.py > bidi-plain-ltr-sample.txt
import sys

UCD = "/usr/share/unicode"
excluded = {"R", "AL", "AN", "LRE", "LRO", "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI"}
classes = {}
with open(f"{UCD}/UnicodeData.txt") as f:
    for line in f:
        fields = line.split(";")
        classes[int(fields[0], 16)] = fields[4]

lines = []
with open(f"{UCD}/BidiCharacterTest.txt") as f:
    for line in f:
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fields = line.split(";")
        if fields[1] != "0":
            continue
        chars = [int(c, 16) for c in fields[0].split()]
        if any(classes.get(c) in excluded for c in chars):
            continue
        lines.append(line)

step = max(1, len(lines) // 1000)
sample = lines[::step][:1000]
print("# 1,000 lines of BidiCharacterTest.txt, Unicode 15.0 (Copyright Unicode, Inc.; Unicode License v3),")
print(f"# of {len(lines)} with paragraph direction 0 and no R, AL, AN or explicit formatting class;")
print("# made by make_bidi_sample.py")
for line in sample:
    print(line)
