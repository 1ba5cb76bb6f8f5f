#!/usr/bin/env python3
"""Checks the symbol data and writes the C++ tables.

    symbols_gen.py emoji    rewrites glyve-library/src/math/emoji.txt from the
                            Unicode emoji test data on this machine
    symbols_gen.py tables   checks sym.txt and emoji.txt and writes
                            symbol_tables.inc beside them

Data format (one entry per line, '#' starts a comment line):

    name value              a single symbol
    name [value]            a symbol with variants: the value, when given,
      mods value            is the variant without modifiers; each indented
                            line adds a variant (modifiers joined by '.')
    name value !message     the entry warns with the message when used
    @name ... @end          a nested module of single symbols

A value is the text itself, or code points written U+XXXX joined by '+'.
"""
import os
import re
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "src", "math")
EMOJI_TEST = "/usr/share/unicode/emoji/emoji-test.txt"
IDENT = re.compile(r"^[A-Za-z][A-Za-z0-9_-]*$")

# Expected sizes: (single, with variants, nested modules with their sizes).
SYM_COUNTS = (169, 128, {"control": 32, "gender": 5})
EMOJI_COUNTS = (588, 184, {})


def fail(msg):
    sys.exit("symbols_gen: " + msg)


def decode(token):
    if token.startswith("U+"):
        if not re.fullmatch(r"U\+[0-9A-F]{4,6}(\+U\+[0-9A-F]{4,6})*", token):
            fail("bad value " + token)
        return "".join(chr(int(h, 16)) for h in re.findall(r"U\+([0-9A-F]+)", token))
    return token


def parse(path):
    entries = []  # (name, kind, payload, deprecation)
    module = None
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            where = f"{os.path.basename(path)}:{lineno}"
            if line.startswith("@"):
                if line == "@end":
                    if module is None:
                        fail(where + ": @end outside a module")
                    entries.append((module[0], 2, module[1], None))
                    module = None
                else:
                    module = (line[1:], [])
                continue
            deprecation = None
            if " !" in line:
                line, deprecation = line.split(" !", 1)
            if line.startswith(" "):
                parts = line.split()
                if len(parts) != 2 or module is not None or not entries or entries[-1][1] == 2:
                    fail(where + ": stray variant line")
                name, kind, payload, dep = entries[-1]
                if kind == 0:
                    payload = [("", payload)]
                mods = parts[0]
                for m in mods.split("."):
                    if not IDENT.match(m):
                        fail(f"{where}: bad modifier {m!r}")
                payload.append((mods, decode(parts[1])))
                entries[-1] = (name, 1, payload, dep)
                continue
            parts = line.split()
            if len(parts) not in (1, 2) or not IDENT.match(parts[0]):
                fail(where + ": bad entry " + repr(line))
            if module is not None:
                if len(parts) != 2:
                    fail(where + ": module entries are single symbols")
                module[1].append((parts[0], 0, decode(parts[1]), deprecation))
            elif len(parts) == 2:
                entries.append((parts[0], 0, decode(parts[1]), deprecation))
            else:
                entries.append((parts[0], 1, [], deprecation))
    if module is not None:
        fail(path + ": unterminated module")
    return entries


def check(entries, counts, what):
    names = [e[0] for e in entries]
    dupes = sorted({n for n in names if names.count(n) > 1})
    if dupes:
        fail(f"{what}: names defined twice: {dupes}")
    singles = sum(1 for e in entries if e[1] == 0)
    variants = [e for e in entries if e[1] == 1]
    modules = {e[0]: len(e[2]) for e in entries if e[1] == 2}
    for name, _, payload, _ in variants:
        if len(payload) < 2:
            fail(f"{what}: {name} has fewer than two variants")
        mods = [tuple(sorted(m.split("."))) if m else () for m, _ in payload]
        if len(set(mods)) != len(mods):
            fail(f"{what}: {name} repeats a modifier set")
    got = (singles, len(variants), modules)
    if got != counts:
        fail(f"{what}: counts {got}, expected {counts}")


def c_string(text):
    # Visible characters stay as they are; marks, spaces and controls are
    # written as octal byte escapes (at most three digits, so nothing that
    # follows can extend them).
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= ord(ch) < 0x7F or (ord(ch) > 0x7F and unicodedata.category(ch)[0] not in "CZM"):
            out.append(ch)
        else:
            out.extend("\\%03o" % b for b in ch.encode("utf-8"))
    return '"' + "".join(out) + '"'


def emit(entries, prefix, lines):
    for name, kind, payload, _ in entries:
        ident = prefix + "_" + re.sub(r"[^A-Za-z0-9]", "_", name)
        if kind == 1:
            items = ", ".join("{%s, %s}" % (c_string(m), c_string(v)) for m, v in payload)
            lines.append(f"constexpr V {ident}[] = {{{items}}};")
        elif kind == 2:
            emit(payload, ident, lines)
    rows = []
    for name, kind, payload, dep in entries:
        ident = prefix + "_" + re.sub(r"[^A-Za-z0-9]", "_", name)
        if kind == 0:
            extra = f", {c_string(dep)}" if dep else ""
            rows.append(f"    single({c_string(name)}, {c_string(payload)}{extra}),")
        elif kind == 1:
            rows.append(f"    variants({c_string(name)}, {ident}),")
        else:
            rows.append(f"    nested_module({c_string(name)}, {ident}),")
    lines.append(f"constexpr E {prefix}[] = {{")
    lines.extend(rows)
    lines.append("};")


def tables():
    sym = parse(os.path.join(DATA, "sym.txt"))
    emoji = parse(os.path.join(DATA, "emoji.txt"))
    check(sym, SYM_COUNTS, "sym")
    check(emoji, EMOJI_COUNTS, "emoji")
    deprecated = [e[0] for e in sym + emoji if e[3]]
    if deprecated != ["join"]:
        fail(f"only `join` may be deprecated, found {deprecated}")
    lines = ["// Generated by glyve-library/tools/symbols_gen.py from sym.txt and emoji.txt; do not edit."]
    emit(sym, "kSym", lines)
    emit(emoji, "kEmoji", lines)
    with open(os.path.join(DATA, "symbol_tables.inc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


FILLER = {"with", "of", "the", "a", "and", "in", "on", "for", "at", "to", "from", "or", "an"}


def emoji_words(name):
    name = unicodedata.normalize("NFKD", name)
    name = "".join(c for c in name if not unicodedata.combining(c))
    name = name.lower().replace("&", " and ").replace("’", "").replace("'", "")
    name = re.sub(r"[:,.“”!()]", " ", name)
    words = name.split()
    if not words or not all(IDENT.match(w) for w in words):
        return None
    return words


def emoji():
    rows = []
    with open(EMOJI_TEST, encoding="utf-8") as f:
        group = ""
        for line in f:
            if line.startswith("# group:"):
                group = line.split(":", 1)[1].strip()
                continue
            if line.startswith("#") or ";" not in line or group in ("Component", "Flags"):
                continue
            points, rest = line.split(";", 1)
            status, comment = rest.split("#", 1)
            if status.strip() != "fully-qualified":
                continue
            cps = [int(p, 16) for p in points.split()]
            if len(cps) > 2 or (len(cps) == 2 and cps[1] != 0xFE0F):
                continue
            name = comment.strip().split(" ", 2)[2]
            words = emoji_words(name)
            if words:
                rows.append(("".join(chr(c) for c in cps), words))
    # Families: emoji sharing a first word ("cat", "cat face"), then, among
    # the rest, emoji sharing a last word ("red heart", "blue heart"); the
    # name is the shared word, the modifiers are the other words.
    families, taken = {}, set()
    by_first = {}
    for i, (value, words) in enumerate(rows):
        by_first.setdefault(words[0], []).append(i)
    for head, members in by_first.items():
        if len(members) > 1:
            families[head] = [(i, rows[i][1][1:]) for i in members]
            taken.update(members)
    by_last = {}
    for i, (value, words) in enumerate(rows):
        if i not in taken and len(words) > 1:
            by_last.setdefault(words[-1], []).append(i)
    for head, members in by_last.items():
        if head in families or len(members) > 1:
            families.setdefault(head, []).extend((i, rows[i][1][:-1]) for i in members)
            taken.update(members)
    singles, multis = [], []
    for head, members in families.items():
        variants, seen = [], set()
        for i, words in members:
            mods = [w for w in words if w not in FILLER]
            key = tuple(sorted(mods))
            if key in seen or len(set(mods)) != len(mods):
                taken.discard(i)
                continue
            seen.add(key)
            variants.append((".".join(mods), rows[i][0], i))
        variants.sort(key=lambda v: (v[0] != "", v[2]))
        multis.append((head, [(m, v) for m, v, _ in variants], min(v[2] for v in variants)))
    multis.sort(key=lambda m: m[2])
    for i, (value, words) in enumerate(rows):
        if i not in taken:
            singles.append(("-".join(words), value, i))
    want_single, want_multi, _ = EMOJI_COUNTS
    multis = [m for m in multis if len(m[1]) > 1]
    if len(multis) < want_multi:
        fail(f"too few emoji families: {len(multis)}")
    multi_names = {m[0] for m in multis[:want_multi]}
    singles = [e for e in singles if e[0] not in multi_names]
    if len(singles) < want_single:
        fail(f"too few single emoji: {len(singles)}")
    chosen = [(n, 0, v, i) for n, v, i in singles[:want_single]]
    chosen += [(n, 1, v, i) for n, v, i in multis[:want_multi]]
    chosen.sort(key=lambda e: e[3])
    out = ["# Generated by glyve-library/tools/symbols_gen.py emoji from the Unicode emoji names.",
           "# Named after the characters' short names; emoji sharing a first word (\"cat\", \"cat face\"),",
           "# and then emoji sharing a last word (\"red heart\"), become one symbol whose variants",
           "# are the other words."]
    for name, kind, payload, _ in chosen:
        if kind == 0:
            out.append(f"{name} {payload}")
        else:
            default = [v for m, v in payload if m == ""]
            out.append(f"{name} {default[0]}" if default else name)
            for m, v in payload:
                if m:
                    out.append(f"  {m} {v}")
    with open(os.path.join(DATA, "emoji.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if sys.argv[1:] == ["emoji"]:
        emoji()
    elif sys.argv[1:] == ["tables"]:
        tables()
    else:
        sys.exit(__doc__)
