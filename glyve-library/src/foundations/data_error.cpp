#include "glyve-library/src/foundations/data_error.hpp"

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/lines.hpp"

namespace glyve {

namespace {

std::string complete(const LoadedSource& data, std::optional<DataLineCol> at, std::string_view message) {
    if (!data.file && !at) return std::string(message);
    std::string out(message);
    if (!out.empty() && out.back() == ')') out.pop_back();
    if (data.file) {
        // A project file reads as a path inside the project, without its
        // first slash; a package's file keeps it after the package name.
        out += " in ";
        std::string shown = file_id_display(*data.file);
        if (!file_id_package(*data.file) && !shown.empty() && shown.front() == '/') shown.erase(0, 1);
        out += shown;
        if (at) out += ":" + std::to_string(at->line) + ":" + std::to_string(at->column);
    } else {
        out += " at " + std::to_string(at->line) + ":" + std::to_string(at->column);
    }
    out += ")";
    return out;
}

// None for data that is not text: its lines cannot be counted.
std::optional<Rc<Lines>> data_lines(const Bytes& bytes) {
    // Process-wide and never destroyed: entries may outlive static teardown.
    static auto* cache = new memo::Cache<std::optional<Rc<Lines>>>("load_source_lines");
    return memo::memoized(*cache, bytes.hash128(), memo::Handles{}, [&](const memo::Handles&) {
        auto text = bytes.text();
        if (!text) return std::optional<Rc<Lines>>();
        return std::optional<Rc<Lines>>(lines_new(*text));
    });
}

} // namespace

SourceDiagnostic format_data_error_location(const LoadedSource& data, const DataPosition& position,
                                            std::string_view message) {
    if (const auto* range = std::get_if<DataByteRange>(&position)) return load_source_lines(data, *range, message);
    std::optional<DataLineCol> at;
    if (const auto* lc = std::get_if<DataLineCol>(&position)) at = *lc;
    return SourceDiagnostic::error(data.span, Str(complete(data, at, message)));
}

SourceDiagnostic load_source_lines(const LoadedSource& data, DataByteRange range, std::string_view message) {
    std::optional<DataLineCol> at;
    if (auto lines = data_lines(data.data)) {
        const auto line = lines_byte_to_line(**lines, range.start);
        const auto column = lines_byte_to_column(**lines, range.start);
        if (line && column) at = DataLineCol{*line + 1, *column + 1};
    }
    return SourceDiagnostic::error(data.span, Str(complete(data, at, message)));
}

LoadError xml_parse_error_message(std::string_view format, const XmlError& e) {
    const std::string f(format);
    std::string message;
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
