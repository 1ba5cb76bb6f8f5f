#pragma once
// `Lines`: a source text with the table of its line starts, and the
// conversions between byte offsets, lines, columns and UTF-16 offsets that
// diagnostics and the editor's error messages need.
//
// A line ends at LF, VT, FF, CR, NEL, U+2028 or U+2029; CR LF is one
// terminator. Each start is a pair (byte offset, UTF-16 offset), the first
// (0, 0), each further one just after a terminator, so a text ending in a
// terminator has a last, empty line starting at its length. The UTF-16
// offset counts code units before the position (two for a character above
// U+FFFF).
//
// Everything here is 0-based; displays add 1. Columns count characters
// (code points) from the line start, the parser's notion of a column.
// A conversion answers none for a position past the end of the text or,
// where it takes a byte or UTF-16 offset, for one that falls inside a
// character. The record is immutable and shared between threads.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct LineStart {
    uint64_t byte = 0;
    uint64_t utf16 = 0;
    friend bool operator==(const LineStart&, const LineStart&) = default;
};

class Lines : public Counted {
public:
    explicit Lines(Str text);

    std::span<const LineStart> starts() const noexcept { return starts_; }
    std::string_view text() const noexcept { return text_.view(); }
    const Str& text_str() const noexcept { return text_; }
    std::size_t line_count() const noexcept { return starts_.size(); }

private:
    std::vector<LineStart> starts_;
    Str text_;
};

Rc<Lines> lines_new(Str text);
inline Rc<Lines> lines_new(std::string_view text) { return lines_new(Str(text)); }

// The line holding `byte`: the last start at or before it.
std::optional<std::size_t> lines_byte_to_line(const Lines& lines, uint64_t byte);
// Characters between the start of `byte`'s line and `byte`.
std::optional<std::size_t> lines_byte_to_column(const Lines& lines, uint64_t byte);
std::optional<uint64_t> lines_byte_to_utf16(const Lines& lines, uint64_t byte);
std::optional<uint64_t> lines_utf16_to_byte(const Lines& lines, uint64_t utf16);
// The byte offset where `line` starts.
std::optional<uint64_t> lines_line_to_byte(const Lines& lines, std::size_t line);
// The byte `column` characters into `line`; none when that leaves the line
// (its terminator included) or the text.
std::optional<uint64_t> lines_line_column_to_byte(const Lines& lines, std::size_t line, std::size_t column);

} // namespace glyve
