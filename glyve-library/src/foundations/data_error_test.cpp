#include "glyve-library/src/foundations/data_error.hpp"

#include <gtest/gtest.h>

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
        {"data that is not text", LoadedSource{Span::detached(), std::nullopt, Bytes::from_vector({0xff, 0xfe})},
         DataByteRange{1, 2}, "failed to parse SVG (bad)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceDiagnostic d = format_data_error_location(c.data, c.position, "failed to parse SVG (bad)");
        EXPECT_EQ(d.message.view(), c.expected);
        EXPECT_EQ(d.severity, Severity::Error);
        EXPECT_TRUE(d.hints.empty());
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
