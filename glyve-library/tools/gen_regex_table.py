#!/usr/bin/env python3
"""Writes the regex oracle table of the string tests from Python's `re`.

Each line: pattern, text, the matches as start-end pairs, the pieces of
`split`, and `replace` by "<>"; fields separated by tabs, lists by the
unit separator U+001F. Python reports an empty match that begins where the
previous match ended; the engine drops it, so those are filtered out here,
and for such patterns `split` and `replace` are rebuilt from the filtered
matches (marked "derived" in the last column). Only syntax on which RE2 and
Python agree is used (no \\d, \\w, \\b: RE2's are ASCII-only).
"""
import re
import sys

CASES = [
    ("a", "banana"), ("an", "banana"), ("a|n", "banana"), ("x*", "abxd"), ("x*", ""),
    ("a*", "baaac"), ("", "ab"), ("", "\u00e4x"), ("b?", "abba"), ("(a)(b)?", "aab"),
    ("[0-9]+", "a1b22c333"), ("^a", "aaa"), ("a$", "aaa"), ("(?m)^x", "x\nx\nyx"),
    ("[a-z]+", "Hello World foo"), ("\u00e9", "caf\u00e9 \u00e9t\u00e9"), (".", "h\u00e9"),
    ("a+?", "aaa"), ("(ab)*", "ababxab"), ("[^,]*", "a,,b,"), (",", "a,b,,c"), ("\\s+", "a  b\tc "),
    ("o(?:x|y)", "oxoyoz"), ("a{2}", "aaaaa"), ("(?i)abc", "ABCabc"),
]

SEP = "\x1f"

def main():
    out = []
    for pattern, text in CASES:
        r = re.compile(pattern)
        matches = []
        last = None
        adjacent = False
        for m in r.finditer(text):
            if m.start() == m.end() and last is not None and m.start() == last:
                adjacent = True
                continue
            matches.append((m.start(), m.end()))
            last = m.end()
        if adjacent:
            pieces, prev = [], 0
            for s, e in matches:
                pieces.append(text[prev:s]); prev = e
            pieces.append(text[prev:])
            replaced, prev = "", 0
            for s, e in matches:
                replaced += text[prev:s] + "<>"; prev = e
            replaced += text[prev:]
            kind = "derived"
        else:
            # re.split also returns the groups; the engine's split does not.
            pieces, prev = [], 0
            for m in r.finditer(text):
                pieces.append(text[prev:m.start()]); prev = m.end()
            pieces.append(text[prev:])
            replaced = r.sub("<>", text)
            kind = "python"
        # Byte offsets, as the engine counts.
        def b(i):
            return len(text[:i].encode())
        ms = SEP.join(f"{b(s)}-{b(e)}" for s, e in matches)
        row = [pattern, text, ms, SEP.join(pieces), replaced, kind]
        out.append("\t".join(x.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t") for x in row))
    sys.stdout.write("\n".join(out) + "\n")

main()
