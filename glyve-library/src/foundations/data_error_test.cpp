#include "glyve-library/src/foundations/data_error.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/package.hpp"
#include "glyve-syntax/src/path.hpp"

namespace glyve::data_error_test {

LoadedSource inline_data(std::string_view text) {
    return LoadedSource{Span::detached(), std::nullopt, Bytes::from_str(Str(text))};
}

LoadedSource file_data(std::optional<PackageSpec> package, std::string_view path, std::string_view text) {
    return LoadedSource{Span::detached(), file_id_new(std::move(package), *virtual_path_new(path)).value(),
                        Bytes::from_str(Str(text))};
}

LoadedSource raw_data(std::optional<std::string_view> path, std::vector<uint8_t> bytes) {
    std::optional<FileId> file;
    if (path) file = file_id_new(std::nullopt, *virtual_path_new(*path)).value();
    return LoadedSource{Span::detached(), file, Bytes::from_vector(std::move(bytes))};
}

struct Case {
    const char* what;
    LoadedSource data;
    DataPosition position;
    std::string_view expected;
};

TEST(DataError, MessagesTakeTheFileAndThePosition) {
    const PackageSpec pkg{Str("preview"), Str("icons"), {1, 0, 2}};
    const Case cases[] = {
        {"inline, no position", inline_data("<svg"), std::monostate{}, "failed to parse SVG (bad)"},
        {"inline, line and column", inline_data("<svg"), DataLineCol{3, 5}, "failed to parse SVG (bad at 3:5)"},
        {"file, no position", file_data(std::nullopt, "/img/a.svg", ""), std::monostate{},
         "failed to parse SVG (bad in img/a.svg)"},
        {"file, line and column", file_data(std::nullopt, "/img/a.svg", ""), DataLineCol{3, 5},
         "failed to parse SVG (bad in img/a.svg:3:5)"},
        {"package file", file_data(pkg, "/a.svg", ""), DataLineCol{1, 2},
         "failed to parse SVG (bad in @preview/icons:1.0.2/a.svg:1:2)"},
        // Byte 9 is the "é" on the third line; columns count characters.
        {"inline, byte position", inline_data("a\nb\r\n\u00e9\u00e9x"), DataByteRange{9, 10},
         "failed to parse SVG (bad at 3:3)"},
        {"byte position past the end", inline_data("ab"), DataByteRange{40, 41}, "failed to parse SVG (bad)"},
        // Raw bytes count line feeds and characters, each maximal
        // malformed sequence one: E0 A0 is a cut-off sequence, FF alone.
        {"data that is not text", raw_data(std::nullopt, {'a', '\n', 0xE0, 0xA0, 'b', 0xFF, 'c'}),
         DataByteRange{6, 7}, "failed to parse SVG (bad at 2:4)"},
        {"E0 80 is two malformed sequences", raw_data(std::nullopt, {0xE0, 0x80, 'c'}), DataByteRange{2, 3},
         "failed to parse SVG (bad at 1:3)"},
        {"a file that is not text, at its first byte", raw_data("/t.dat", {0xFF}), DataByteRange{0, 1},
         "failed to parse SVG (bad in t.dat:1:1)"},
        {"both forms take the given line and column", inline_data("abc"), DataRangeLineCol{{0, 1}, {4, 2}},
         "failed to parse SVG (bad at 4:2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceDiagnostic d = format_data_error_location(c.data, c.position, "failed to parse SVG (bad)");
        EXPECT_EQ(d.message.view(), c.expected);
        EXPECT_EQ(d.severity, Severity::Error);
        EXPECT_TRUE(d.hints.empty());
    }
}

struct PlacedCase {
    const char* what;
    LoadedSource data;
    DataPosition position;
    std::string_view expected;
    std::optional<ByteRange> in_file; // none: at the data source's span
};

TEST(DataError, TextFromAFileIsPlacedAtItsOwnBytes) {
    // Line 2 holds "é" then "x": "x" is column 1 (0-based), byte 5.
    constexpr std::string_view text = "ab\n\u00e9x\n";
    const PlacedCase cases[] = {
        {"byte range", file_data(std::nullopt, "/s.yaml", text), DataByteRange{3, 5}, "failed to parse syntax (bad)",
         ByteRange{3, 5}},
        {"range with line and column", file_data(std::nullopt, "/s.yaml", text), DataRangeLineCol{{1, 2}, {9, 9}},
         "failed to parse syntax (bad)", ByteRange{1, 2}},
        {"line and column walk characters", file_data(std::nullopt, "/s.yaml", text), DataLineCol{2, 2},
         "failed to parse syntax (bad)", ByteRange{5, 5}},
        {"a column past its line: the whole file", file_data(std::nullopt, "/s.yaml", text), DataLineCol{1, 9},
         "failed to parse syntax (bad at 1:9)", ByteRange{0, 7}},
        {"no position: the whole file", file_data(std::nullopt, "/s.yaml", text), std::monostate{},
         "failed to parse syntax (bad)", ByteRange{0, 7}},
        {"bytes at a character boundary", inline_data(text), DataByteRange{5, 6}, "failed to parse syntax (bad at 2:2)",
         std::nullopt},
        {"bytes inside a character", inline_data(text), DataByteRange{4, 5}, "failed to parse syntax (bad)",
         std::nullopt},
        {"bytes without position", inline_data(text), std::monostate{}, "failed to parse syntax (bad)", std::nullopt},
        {"a file that is not text names itself", raw_data("/b.yaml", {'n', 'a', 0xFF}), DataByteRange{2, 3},
         "failed to parse syntax (bad in b.yaml:1:3)", std::nullopt},
    };
    for (const PlacedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceDiagnostic d = load_error_at(c.data, c.position, "failed to parse syntax (bad)");
        EXPECT_EQ(d.message.view(), c.expected);
        EXPECT_EQ(d.severity, Severity::Error);
        if (c.in_file) {
            EXPECT_EQ(d.span.file(), c.data.file);
            EXPECT_EQ(span_byte_range(d.span, d.detail), c.in_file);
        } else {
            EXPECT_EQ(d.span, c.data.span);
        }
    }
}

TEST(DataError, XmlErrorsKeepTheirSpecificForms) {
    using Kind = XmlError::Kind;
    const std::pair<XmlError, std::string_view> cases[] = {
        {XmlError{Kind::UnknownEntity, "", "nbsp", "", DataLineCol{2, 7}}, "failed to parse SVG (unknown entity 'nbsp')"},
        {XmlError{Kind::NoRootNode, "", "", "", {}}, "failed to parse SVG (missing root node)"},
        {XmlError{Kind::UnexpectedCloseTag, "", "g", "svg", {}},
         "failed to parse SVG (found closing tag 'g' instead of 'svg')"},
        {XmlError{Kind::DuplicatedAttribute, "", "x", "", {}}, "failed to parse SVG (duplicate attribute 'x')"},
        {XmlError{Kind::Other, "unexpected end of stream", "", "", {}},
         "failed to parse SVG (unexpected end of stream)"},
    };
    for (const auto& [error, expected] : cases) {
        const LoadError e = xml_parse_error_message("SVG", error);
        EXPECT_EQ(e.message, expected);
    }
    const LoadError at = xml_parse_error_message("SVG", cases[0].first);
    EXPECT_EQ(load_error_diagnostic(inline_data("x"), at).message.view(),
              "failed to parse SVG (unknown entity 'nbsp' at 2:7)");
}

} // namespace glyve::data_error_test
