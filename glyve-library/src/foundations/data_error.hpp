#pragma once
// The wording and placing of errors in loaded data (images, data files). A
// message is a short statement with a detail in parentheses, "failed to
// parse SVG (…)"; it is placed at the data source's span, and the file's
// path and, when known, the line and column go before the closing
// parenthesis:
//
//     inline, no position    failed to parse SVG (bad)
//     inline, at 3:5         failed to parse SVG (bad at 3:5)
//     file                   failed to parse SVG (bad in img/a.svg)
//     file, at 3:5           failed to parse SVG (bad in img/a.svg:3:5)
//     package file           failed to parse SVG (bad in @preview/icons:1.0.2/a.svg)
//
// Lines and columns are 1-based and count as the engine's source line
// tables do (columns in characters). A byte position is turned into them
// through a line table built once per data (memoised by the data's hash).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"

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
using DataPosition = std::variant<std::monostate, DataByteRange, DataLineCol>;

// An error found in the data: its message (ending in ")") and where.
struct LoadError {
    DataPosition position;
    std::string message;
};

SourceDiagnostic format_data_error_location(const LoadedSource& data, const DataPosition& position,
                                            std::string_view message);
// The same for a byte range: its start through the data's line table; a
// range outside the data (or data that is not UTF-8) gives no position.
SourceDiagnostic load_source_lines(const LoadedSource& data, DataByteRange range, std::string_view message);
inline SourceDiagnostic load_error_diagnostic(const LoadedSource& data, const LoadError& error) {
    return format_data_error_location(data, error.position, error.message);
}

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
