/*
 * Builds the table of line starts in one pass over the text, then answers each conversion by
 * finding the right start and decoding only from there. Byte and UTF-16 lookups use a binary
 * search over the starts, which works because both offsets grow from entry to entry. No conversion
 * walks the text from its beginning, so the cost depends on the line's length.
 */
#include "glyve-syntax/src/lines.hpp"

#include <algorithm>

#include "glyve-syntax/src/chars.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

constexpr uint64_t utf16_len(char32_t c) noexcept { return c >= 0x10000 ? 2 : 1; }

// Where a walk from `from` by characters reaches `target`: the number of
// characters and UTF-16 units stepped over, or none when it steps across
// `target` (which then lies inside a character).
struct Walk {
    std::size_t chars = 0;
    uint64_t utf16 = 0;
};

// `decode_utf8` moves `pos` past the character. In "é", two bytes long, a walk from 0 to 1 lands
// on 2, so the answer is none.
std::optional<Walk> walk_to(std::string_view text, std::size_t from, std::size_t target) {
    Walk w;
    std::size_t pos = from;
    while (pos < target) {
        const char32_t c = decode_utf8(text, pos);
        ++w.chars;
        w.utf16 += utf16_len(c);
    }
    if (pos != target) return std::nullopt;
    return w;
}

} // namespace

Lines::Lines(Str text) : text_(std::move(text)) {
    const std::string_view t = text_.view();
    // This entry exists even for an empty text, so the searches below can step back one from their
    // result.
    starts_.push_back(LineStart{0, 0});
    std::size_t pos = 0;
    uint64_t utf16 = 0;
    while (pos < t.size()) {
        const auto b = static_cast<unsigned char>(t[pos]);
        if (b < 0x80) {
            ++pos;
            ++utf16;
            // Takes the LF along with its CR; otherwise CR LF would add two starts. A lone CR goes
            // on to the `is_newline` test.
            if (b == '\r' && pos < t.size() && t[pos] == '\n') {
                ++pos;
                ++utf16;
            } else if (!is_newline(b)) {
                continue;
            }
            starts_.push_back(LineStart{pos, utf16});
            continue;
        }
        const char32_t c = decode_utf8(t, pos);
        utf16 += utf16_len(c);
        if (is_newline(c)) starts_.push_back(LineStart{pos, utf16});
    }
}

Rc<Lines> lines_new(Str text) { return make_counted<Lines>(std::move(text)); }

std::optional<std::size_t> lines_byte_to_line(const Lines& lines, uint64_t byte) {
    // The length itself is a valid position, the end of the text.
    if (byte > lines.text().size()) return std::nullopt;
    const std::span<const LineStart> starts = lines.starts();
    const auto it = std::upper_bound(starts.begin(), starts.end(), byte,
                                     [](uint64_t b, const LineStart& s) { return b < s.byte; });
    return static_cast<std::size_t>(it - starts.begin()) - 1;
}

std::optional<std::size_t> lines_byte_to_column(const Lines& lines, uint64_t byte) {
    const std::optional<std::size_t> line = lines_byte_to_line(lines, byte);
    if (!line) return std::nullopt;
    const std::optional<Walk> w = walk_to(lines.text(), lines.starts()[*line].byte, byte);
    if (!w) return std::nullopt;
    return w->chars;
}

std::optional<uint64_t> lines_byte_to_utf16(const Lines& lines, uint64_t byte) {
    const std::optional<std::size_t> line = lines_byte_to_line(lines, byte);
    if (!line) return std::nullopt;
    const LineStart start = lines.starts()[*line];
    const std::optional<Walk> w = walk_to(lines.text(), start.byte, byte);
    if (!w) return std::nullopt;
    return start.utf16 + w->utf16;
}

std::optional<uint64_t> lines_utf16_to_byte(const Lines& lines, uint64_t utf16) {
    const std::span<const LineStart> starts = lines.starts();
    const auto it = std::upper_bound(starts.begin(), starts.end(), utf16,
                                     [](uint64_t u, const LineStart& s) { return u < s.utf16; });
    const LineStart start = *(it - 1);
    const std::string_view text = lines.text();
    std::size_t pos = start.byte;
    uint64_t at = start.utf16;
    while (at < utf16 && pos < text.size()) at += utf16_len(decode_utf8(text, pos));
    // Differs when the walk overshot, as with offset 1 inside a two-unit character, or when the
    // text ended first.
    if (at != utf16) return std::nullopt;
    return pos;
}

std::optional<uint64_t> lines_line_to_byte(const Lines& lines, std::size_t line) {
    if (line >= lines.line_count()) return std::nullopt;
    return lines.starts()[line].byte;
}

std::optional<uint64_t> lines_line_column_to_byte(const Lines& lines, std::size_t line, std::size_t column) {
    if (line >= lines.line_count()) return std::nullopt;
    const std::string_view text = lines.text();
    const bool last = line + 1 == lines.line_count();
    const std::size_t end = last ? text.size() : lines.starts()[line + 1].byte;
    std::size_t pos = lines.starts()[line].byte;
    for (std::size_t i = 0; i < column; ++i) {
        if (pos >= end) return std::nullopt;
        decode_utf8(text, pos);
    }
    // The next line's start belongs to the next line.
    if (!last && pos >= end) return std::nullopt;
    return pos;
}

} // namespace glyve
