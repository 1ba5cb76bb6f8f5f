/*
 * Turns a position found while decoding loaded data into a diagnostic, with the place either in
 * its span or in its message. `load_error_at` is the main path: it needs the line table from
 * `load_source_lines` and hands over to `format_data_error_location` when there is none. Data
 * without a file gets its place in the message through `data_error_complete`, while text from a
 * file gets a span inside that file. The UTF-8 and XML functions only build a `LoadError`, which
 * takes the same path.
 */
#include "glyve-library/src/foundations/data_error.hpp"

#include <algorithm>
#include <span>

#include "glyve-library/src/foundations/utf8_step.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/lines.hpp"

namespace glyve {

namespace {

// Used in two ways: zero-based line and column counts are cut to it before 1 is added, and the
// byte offsets of a UTF-8 error are cut to it directly.
constexpr std::size_t kDataCountCap = UINT32_MAX;

// The message with its last character (whole) replaced by `suffix`.
std::string data_error_suffixed(std::string_view message, std::string_view suffix) {
    std::size_t keep = message.size();
    if (keep > 0) {
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to its lead byte:
        // for a message ending in C3 A9 it goes from A9 to C3 and drops both. `keep > 0` ends the
        // walk if no lead byte turns up.
        --keep;
        while (keep > 0 && (static_cast<unsigned char>(message[keep]) & 0xC0) == 0x80) --keep;
    }
    std::string out(message.substr(0, keep));
    out += suffix;
    return out;
}

std::string data_error_at_suffix(DataLineCol at) {
    return " at " + std::to_string(at.line) + ":" + std::to_string(at.column) + ")";
}

std::string data_error_complete(const LoadedSource& data, std::optional<DataLineCol> at, std::string_view message) {
    if (!data.file) return at ? data_error_suffixed(message, data_error_at_suffix(*at)) : std::string(message);
    // A project file reads as a path inside the project, without its
    // first slash; a package's file keeps it after the package name.
    std::string suffix = " in ";
    std::string shown = file_id_display(*data.file);
    if (!file_id_package(*data.file) && !shown.empty() && shown.front() == '/') shown.erase(0, 1);
    suffix += shown;
    if (at) suffix += ":" + std::to_string(at->line) + ":" + std::to_string(at->column);
    suffix += ")";
    return data_error_suffixed(message, suffix);
}

// The diagnostic's range is split: the start lives in the span, the end in the detail, so a reader
// needs both to recover it.
SourceDiagnostic data_error_in_file(FileId file, uint64_t start, uint64_t end, std::string message) {
    SourceDiagnostic d = SourceDiagnostic::error(span_at_offset(file, start), Str(std::move(message)));
    d.detail = SpanDetail::end_offset(std::min<uint64_t>(end, Span::kMaxPosition));
    return d;
}

} // namespace

// Line and column of a byte in raw data: lines end at line feeds only.
DataLineCol data_line_col_at(std::span<const uint8_t> data, std::size_t stop) {
    // `stop` must not exceed `data.size()`, since the indexing here is unchecked;
    // `format_data_error_location` clamps it first.
    std::size_t line = 0;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < stop; ++i) {
        if (data[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    std::size_t column = 0;
    // Steps over whole characters from the line's start. For 61 0A E0 A0 62 FF 63 and stop 6, the
    // line starts at 2 and the steps land on 4, 5 and 6, giving 2:4. A stop inside a character
    // counts that character too.
    for (std::size_t i = line_start; i < stop; i += utf8_step(data, i).len) ++column;
    return DataLineCol{std::min(line, kDataCountCap) + 1, std::min(column, kDataCountCap) + 1};
}

std::optional<DataLineCol> line_col_of(const DataPosition& position, const Lines& lines) {
    if (const auto* lc = std::get_if<DataLineCol>(&position)) return *lc;
    if (const auto* both = std::get_if<DataRangeLineCol>(&position)) return both->at;
    if (const auto* range = std::get_if<DataByteRange>(&position)) {
        // The table counts from 0, hence the added ones.
        const auto line = lines_byte_to_line(lines, range->start);
        const auto column = lines_byte_to_column(lines, range->start);
        if (line && column) return DataLineCol{*line + 1, *column + 1};
    }
    return std::nullopt;
}

std::optional<Rc<Lines>> load_source_lines(const Bytes& bytes) {
    // Process-wide and never destroyed: entries may outlive static teardown.
    static auto* cache = new memo::Cache<std::optional<Rc<Lines>>>("load_source_lines");
    // The key is the content's hash alone, so the computation below may depend on nothing but the
    // bytes.
    Sip13Hasher128 key;
    key.write_hash128(bytes.hash128());
    return memo::memoized(*cache, key.finish128(), memo::Handles{}, [&](const memo::Handles&) {
        auto text = bytes.text();
        if (!text) return std::optional<Rc<Lines>>();
        return std::optional<Rc<Lines>>(lines_new(*text));
    });
}

SourceDiagnostic load_error_at(const LoadedSource& data, const DataPosition& position, std::string_view message) {
    const std::optional<Rc<Lines>> lines = load_source_lines(data.data);
    if (!lines) return format_data_error_location(data, position, message);
    if (data.file) {
        if (const auto* range = std::get_if<DataByteRange>(&position))
            return data_error_in_file(*data.file, range->start, range->end, std::string(message));
        if (const auto* both = std::get_if<DataRangeLineCol>(&position))
            return data_error_in_file(*data.file, both->range.start, both->range.end, std::string(message));
        if (const auto* lc = std::get_if<DataLineCol>(&position)) {
            // The table wants zero-based numbers; a 0 here would wrap around when 1 is subtracted
            // from the unsigned value.
            if (lc->line >= 1 && lc->column >= 1) {
                if (const auto at = lines_line_column_to_byte(**lines, lc->line - 1, lc->column - 1))
                    return data_error_in_file(*data.file, *at, *at, std::string(message));
            }
        }
        // Reached with no position, or with a line and column that the text lacks. The span then
        // covers the whole file, so a given line and column survive only in the message.
        const auto at = line_col_of(position, **lines);
        std::string out = at ? data_error_suffixed(message, data_error_at_suffix(*at)) : std::string(message);
        return data_error_in_file(*data.file, 0, data.data.size(), std::move(out));
    }
    // There is no file here, so the position can only be added as " at line:column)".
    return SourceDiagnostic::error(data.span, Str(data_error_complete(data, line_col_of(position, **lines), message)));
}

SourceDiagnostic format_data_error_location(const LoadedSource& data, const DataPosition& position,
                                            std::string_view message) {
    std::optional<DataLineCol> at;
    if (const auto* lc = std::get_if<DataLineCol>(&position)) at = *lc;
    if (const auto* both = std::get_if<DataRangeLineCol>(&position)) at = both->at;
    // Callers pass starts within the data; one past it counts to the end
    // rather than reading beyond the buffer.
    if (const auto* range = std::get_if<DataByteRange>(&position))
        at = data_line_col_at(data.data.data(), std::min(range->start, data.data.size()));
    return SourceDiagnostic::error(data.span, Str(data_error_complete(data, at, message)));
}

LoadError utf8_load_error_of(const Utf8Error& error) {
    const auto bound = [](std::size_t offset) { return std::min<std::size_t>(offset, kDataCountCap); };
    const std::size_t start = error.valid_up_to;
    // An absent `error_len` counts as 0: 4 with none gives 4..4, and 2 with length 1 gives 2..3.
    return LoadError{DataByteRange{bound(start), bound(start + error.error_len.value_or(0))},
                     "failed to convert to string (file is not valid UTF-8)"};
}

SourceDiagnostic utf8_load_error(const LoadedSource& data, const Utf8Error& error) {
    return load_error_diagnostic(data, utf8_load_error_of(error));
}

LoadError xml_parse_error_message(std::string_view format, const XmlError& e) {
    const std::string f(format);
    std::string message;
    // There is no default, so a new kind needs its own case or its message stays empty. Each
    // message must end in ")" for a later suffix to replace.
    switch (e.kind) {
    case XmlError::Kind::UnknownEntity: message = "failed to parse " + f + " (unknown entity '" + e.name + "')"; break;
    case XmlError::Kind::NoRootNode: message = "failed to parse " + f + " (missing root node)"; break;
    case XmlError::Kind::UnexpectedCloseTag:
        message = "failed to parse " + f + " (found closing tag '" + e.name + "' instead of '" + e.expected + "')";
        break;
    case XmlError::Kind::DuplicatedAttribute:
        message = "failed to parse " + f + " (duplicate attribute '" + e.name + "')";
        break;
    case XmlError::Kind::Other: message = "failed to parse " + f + " (" + e.description + ")"; break;
    }
    return LoadError{e.position, std::move(message)};
}

} // namespace glyve
