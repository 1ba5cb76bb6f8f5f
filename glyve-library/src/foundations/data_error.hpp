#pragma once
// The wording and placing of errors in loaded data (images, data files,
// syntax definitions). A message is a short statement with a detail in
// parentheses, "failed to parse SVG (…)".
//
// `load_error_at` is what a decoder that knows a position calls. For text
// read from a file the diagnostic points into that file (at the position's
// bytes, or at the whole file when the position cannot be placed there) and
// the message stays as it is; for bytes given in the markup it sits at the
// argument and the line and column go before the closing parenthesis.
// Data that is not UTF-8 has no line table, so it falls back on
// `format_data_error_location`, which always sits at the data source's span
// and names the file and position in the message:
//
//     inline, no position    failed to parse SVG (bad)
//     inline, at 3:5         failed to parse SVG (bad at 3:5)
//     file                   failed to parse SVG (bad in img/a.svg)
//     file, at 3:5           failed to parse SVG (bad in img/a.svg:3:5)
//     package file           failed to parse SVG (bad in @preview/icons:1.0.2/a.svg)
//
// Lines and columns are 1-based and count characters. A byte position is
// turned into them through the data's line table (built once per data,
// memoised by its hash) or, without one, by counting line feeds and
// characters in the raw bytes, each malformed sequence as one character;
// both numbers stop at 2^32 (counted from 1). A position past the raw
// data's end counts as its end.
//
// A suffix replaces the message's last character (its closing
// parenthesis, by convention) and brings its own ")". The character is
// taken whole, so a message ending in a multi-byte character stays UTF-8,
// and an empty message just gets the suffix.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-syntax/src/lines.hpp"

namespace glyve {

// 1-based.
struct DataLineCol {
    std::size_t line = 1;
    std::size_t column = 1;
};
struct DataByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
};
// A byte range whose line and column the decoder already knows.
struct DataRangeLineCol {
    DataByteRange range;
    DataLineCol at;
};
using DataPosition = std::variant<std::monostate, DataByteRange, DataLineCol, DataRangeLineCol>;

// An error found in the data: its message (ending in ")") and where.
struct LoadError {
    DataPosition position;
    std::string message;
};

// The line and column of byte `offset` of raw data, counting line feeds
// and characters (a malformed sequence as one).
DataLineCol data_line_col_at(std::span<const uint8_t> data, std::size_t offset);

// The line table of data that is UTF-8 text; none otherwise.
std::optional<Rc<Lines>> load_source_lines(const Bytes& bytes);
// The line and column of a position in text: its own, or those of a byte
// range's start; none for no position, or a start past the text or inside
// a character.
std::optional<DataLineCol> line_col_of(const DataPosition& position, const Lines& lines);

SourceDiagnostic load_error_at(const LoadedSource& data, const DataPosition& position, std::string_view message);
SourceDiagnostic format_data_error_location(const LoadedSource& data, const DataPosition& position,
                                            std::string_view message);
inline SourceDiagnostic load_error_diagnostic(const LoadedSource& data, const LoadError& error) {
    return load_error_at(data, error.position, error.message);
}

// "failed to convert to string (file is not valid UTF-8)" over the invalid
// sequence (an empty range where the data ends inside one), for loaders
// that need text. The first form is for caches that keep the error apart
// from the loaded source.
LoadError utf8_load_error_of(const Utf8Error& error);
SourceDiagnostic utf8_load_error(const LoadedSource& data, const Utf8Error& error);

// What an XML parser reports, as far as the messages tell them apart.
struct XmlError {
    enum class Kind : uint8_t { Other, UnknownEntity, NoRootNode, UnexpectedCloseTag, DuplicatedAttribute };
    Kind kind = Kind::Other;
    std::string description; // the parser's text, for `Other`
    std::string name;        // the entity, the closing tag found, or the attribute
    std::string expected;    // the tag that should have closed
    DataPosition position;
};

LoadError xml_parse_error_message(std::string_view format, const XmlError& error);

} // namespace glyve
