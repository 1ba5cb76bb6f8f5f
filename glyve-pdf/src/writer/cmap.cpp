/*
 * Builds the text of a ToUnicode CMap in two passes. The first sorts the entries into runs and
 * single codes, keeping the input order within each; the second prints the header, the single
 * codes, the runs and the trailer into one string. The small helpers append hex to that string, so
 * the result depends on the arguments alone.
 */
#include "glyve-pdf/src/writer/cmap.hpp"

#include <cstdio>

#include "glyve-utils/src/unicode.hpp"

namespace glyve::pdfw {

namespace {

// The loop ends because `decode_utf8` moves `pos` forward. U+1F600 less 0x10000 is 0xF600, which
// gives the pair D83D DE00.
std::vector<uint16_t> cmap_utf16(const std::string& text) {
    std::vector<uint16_t> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = decode_utf8(text, pos);
        if (c >= 0x10000) {
            out.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(c));
        }
    }
    return out;
}

// `digits` is a minimum width: a wider value is not cut, so a code must fit in `code_bytes` or its
// hex string grows longer than the codespace's.
void cmap_hex(std::string& out, uint32_t v, int digits) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    out.append(buf);
}

void cmap_code(std::string& out, uint32_t code, int code_bytes) {
    out.push_back('<');
    cmap_hex(out, code, code_bytes * 2);
    out.push_back('>');
}

void cmap_dest(std::string& out, const std::vector<uint16_t>& units) {
    out.push_back('<');
    for (uint16_t u : units) cmap_hex(out, u, 4);
    out.push_back('>');
}

} // namespace

std::string to_unicode_cmap(const std::vector<std::pair<uint32_t, std::string>>& entries, int code_bytes) {
    struct Range {
        uint32_t first, last;
        std::vector<uint16_t> dest;
    };
    std::vector<Range> ranges;
    std::vector<std::pair<uint32_t, std::vector<uint16_t>>> chars;
    for (std::size_t i = 0; i < entries.size();) {
        std::vector<uint16_t> dest = cmap_utf16(entries[i].second);
        std::size_t j = i + 1;
        // A range may only vary the code's last byte.
        if (dest.size() == 1) {
            // Neighbours in the list must also be neighbours in code. A low byte of 0 means the
            // last byte has wrapped, so 0x00FF and 0x0100 never share a run.
            while (j < entries.size() && entries[j].first == entries[j - 1].first + 1 &&
                   (entries[j].first & 0xFF) != 0) {
                const std::vector<uint16_t> next = cmap_utf16(entries[j].second);
                if (next.size() != 1 || next[0] != dest[0] + (j - i) || dest[0] + (j - i) > 0xFFFF) break;
                ++j;
            }
        }
        // Codes 0x41 to 0x43 for "A", "B", "C" leave `j - i` at 3 and become one range, <0041>
        // <0043> <0041>. A ligature's text has several units, so it always lands in `chars`.
        if (j - i >= 2) ranges.push_back({entries[i].first, entries[j - 1].first, std::move(dest)});
        else chars.emplace_back(entries[i].first, std::move(dest));
        i = j;
    }

    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n";
    cmap_code(out, 0, code_bytes);
    out.push_back(' ');
    cmap_code(out, code_bytes == 1 ? 0xFF : 0xFFFF, code_bytes);
    out.append("\nendcodespacerange\n");
    // 250 entries give blocks of 100, 100 and 50; an empty list writes no block at all.
    for (std::size_t i = 0; i < chars.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, chars.size() - i);
        out.append(std::to_string(n)).append(" beginbfchar\n");
        for (std::size_t k = i; k < i + n; ++k) {
            cmap_code(out, chars[k].first, code_bytes);
            out.push_back(' ');
            cmap_dest(out, chars[k].second);
            out.push_back('\n');
        }
        out.append("endbfchar\n");
    }
    for (std::size_t i = 0; i < ranges.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, ranges.size() - i);
        out.append(std::to_string(n)).append(" beginbfrange\n");
        for (std::size_t k = i; k < i + n; ++k) {
            cmap_code(out, ranges[k].first, code_bytes);
            out.push_back(' ');
            cmap_code(out, ranges[k].last, code_bytes);
            out.push_back(' ');
            cmap_dest(out, ranges[k].dest);
            out.push_back('\n');
        }
        out.append("endbfrange\n");
    }
    out.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    return out;
}

} // namespace glyve::pdfw
