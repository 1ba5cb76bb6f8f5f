/*
 * Looks up one name in the raw bytes of a name table and returns it as UTF-8. A single pass over
 * the records bounds-checks each one, compares its id, and picks a decoder from its platform and
 * encoding. Both decoders build their result through the same UTF-8 helper. The first matching
 * record that decodes supplies the answer, and no state is kept between calls.
 */
#include "glyve-library/src/text/font_names.hpp"
#include "glyve-library/src/text/font_bytes.hpp"

#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// Mac OS Roman, bytes 0x80 to 0xFF.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};


void append_utf8(std::string& out, char32_t c) {
    char buf[4];
    out.append(buf, encode_utf8(c, buf));
}

bool is_unicode_record(uint16_t platform, uint16_t encoding) {
    if (platform == 0) return true;
    return platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10);
}

// Strict decoding: an odd byte count or an unpaired surrogate rejects the whole string, so the
// caller never gets a partial name. An empty span gives an empty string, not none.
std::optional<std::string> decode_utf16be(std::span<const uint8_t> s) {
    if (s.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(s.size() / 2);
    for (std::size_t i = 0; i < s.size(); i += 2) {
        char32_t u = be16(s, i);
        if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate needs two more bytes after its own two; without this test the read
            // of `lo` would pass the end of the span.
            if (i + 4 > s.size()) return std::nullopt;
            const char32_t lo = be16(s, i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF) return std::nullopt;
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of `i` skips the low half.
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        }
        append_utf8(out, u);
    }
    return out;
}

std::string decode_mac_roman(std::span<const uint8_t> s) {
    std::string out;
    out.reserve(s.size());
    for (uint8_t b : s) append_utf8(out, b < 0x80 ? char32_t(b) : char32_t(kMacRoman[b - 0x80]));
    return out;
}

} // namespace

std::optional<std::string> mac_roman_decode(std::span<const uint8_t> table, uint16_t name_id) {
    if (table.size() < 6) return std::nullopt;
    const std::size_t count = be16(table, 2);
    const std::size_t storage = be16(table, 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 12 * i;
        // The count comes from the font and may promise more records than the table holds.
        if (at + 12 > table.size()) return std::nullopt;
        const uint16_t platform = be16(table, at);
        const uint16_t encoding = be16(table, at + 2);
        const uint16_t id = be16(table, at + 6);
        const std::size_t length = be16(table, at + 8);
        const std::size_t start = storage + be16(table, at + 10);
        // Runs before the id test, so a bad record for another name ends the search too. The sums
        // are in `size_t`, where three 16-bit values cannot wrap.
        if (platform > 4 || start + length > table.size()) return std::nullopt;
        if (id != name_id) continue;
        const std::span<const uint8_t> text = table.subspan(start, length);
        if (is_unicode_record(platform, encoding)) {
            // A failed decode falls through to the next record, which may hold the same name in
            // another encoding.
            if (auto s = decode_utf16be(text)) return s;
        } else if (platform == 1 && encoding == 0) {
            return decode_mac_roman(text);
        }
    }
    return std::nullopt;
}

} // namespace glyve
