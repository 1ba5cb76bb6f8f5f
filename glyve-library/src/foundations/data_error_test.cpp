/*
 * Checks the wording and the placing of load errors by comparing whole messages and, for files,
 * exact byte ranges. Small builders make sources with or without a file, and tables of cases run
 * them through `format_data_error_location`, `load_error_at` or both. The choice matters: the
 * first names the file in the message, while the second leaves the message of a file that is text
 * alone where it can point at the bytes. Later tests cover suffixes on awkward messages, UTF-8
 * error ranges and the reuse of line tables.
 */
#include "glyve-library/src/foundations/data_error.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "glyve-library/src/introspection/memo/memo.hpp"

#include "glyve-syntax/src/file_id.hpp"
#include "glyve-syntax/src/package.hpp"
#include "glyve-syntax/src/path.hpp"

namespace glyve::data_error_test {

// No file is set, so errors on this source can only carry their position in the message.
LoadedSource inline_data(std::string_view text) {
    return LoadedSource{Span::detached(), std::nullopt, Bytes::from_str(Str(text))};
}

// The path must be a valid virtual path, since both results are unwrapped without a check.
LoadedSource file_data(std::optional<PackageSpec> package, std::string_view path, std::string_view text) {
    return LoadedSource{Span::detached(), file_id_new(std::move(package), *virtual_path_new(path)).value(),
                        Bytes::from_str(Str(text))};
}

// Takes bytes rather than text so that a case can hold malformed UTF-8, which is what sends
// `load_error_at` to its fallback.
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
        // Never read past the data: a start beyond it counts to the end.
        {"byte position past the end", inline_data("ab\ncd\xc3\xa9"), DataByteRange{40, 41},
         "failed to parse SVG (bad at 2:4)"},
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
        // Called directly, so even valid text is measured by the raw byte count here and not by a
        // line table.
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
        // Having a file is not enough for a place inside it: the last case has one but is not
        // text, so its diagnostic stays at the source's span and the message names the file.
        if (c.in_file) {
            EXPECT_EQ(d.span.file(), c.data.file);
            // The end of the range is held in the detail, so the span alone would not show whether
            // it is right.
            EXPECT_EQ(span_byte_range(d.span, d.detail), c.in_file);
        } else {
            EXPECT_EQ(d.span, c.data.span);
        }
    }
}

TEST(DataError, XmlErrorsKeepTheirSpecificForms) {
    using Kind = XmlError::Kind;
    // The initialisers follow the field order kind, description, name, expected, position, which
    // is why unused texts are written as empty strings. `{}` for the position selects the
    // variant's first alternative, no position.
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
    // The message itself leaves the position out; it appears only once the error is turned into a
    // diagnostic. The data is one character long, yet 2:7 is kept, because data without a file
    // takes the given line and column as they are.
    const LoadError at = xml_parse_error_message("SVG", cases[0].first);
    EXPECT_EQ(load_error_diagnostic(inline_data("x"), at).message.view(),
              "failed to parse SVG (unknown entity 'nbsp' at 2:7)");
}

// The forms of the shared message "failed to parse X (expected value)".
TEST(DataError, PositionsOfTheSharedForms) {
    constexpr std::string_view message = "failed to parse X (expected value)";
    const PackageSpec pkg{Str("preview"), Str("data"), {0, 1, 0}};
    // The single FF at the end makes the whole content fail as text, so even a position in the
    // readable part, such as byte 0, is worked out without a line table.
    const std::vector<uint8_t> not_text = {'a', 'b', '\n', 'c', 'd', 'e', 'f', 0xFF};
    struct Row {
        const char* what;
        LoadedSource data;
        DataPosition position;
        bool placed; // through `load_error_at`, else `format_data_error_location`
        std::string_view expected;
    };
    // The project file and the package file hold valid text, so they go through
    // `format_data_error_location`; `load_error_at` would point into them and leave their names
    // out of the message. In the last two rows the start is byte 4 with two characters before it,
    // 3 + 1 bytes in one and 2 + 2 in the other, so both give column 3.
    const Row rows[] = {
        {"a project file without position", raw_data("/data/table.dat", {'x'}), std::monostate{}, false,
         "failed to parse X (expected value in data/table.dat)"},
        {"a file that is not text, at a line and column", raw_data("/data/table.dat", not_text), DataLineCol{2, 5},
         true, "failed to parse X (expected value in data/table.dat:2:5)"},
        {"a file that is not text, at its first byte", raw_data("/data/table.dat", not_text), DataByteRange{0, 1},
         true, "failed to parse X (expected value in data/table.dat:1:1)"},
        {"bytes in the markup, at a line and column", inline_data("[1, ]"), DataLineCol{1, 5}, true,
         "failed to parse X (expected value at 1:5)"},
        {"a package file", file_data(pkg, "/rows.xml", ""), DataLineCol{1, 1}, false,
         "failed to parse X (expected value in @preview/data:0.1.0/rows.xml:1:1)"},
        // F0 90 80 is one cut-off sequence: one character of raw data.
        {"three bytes of one malformed sequence", raw_data(std::nullopt, {0xF0, 0x90, 0x80, 'b', 'c'}),
         DataByteRange{4, 5}, true, "failed to parse X (expected value at 1:3)"},
        {"characters of text, not bytes", inline_data("\u00e9\u00e9!"), DataByteRange{4, 5}, true,
         "failed to parse X (expected value at 1:3)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const SourceDiagnostic d = r.placed ? load_error_at(r.data, r.position, message)
                                            : format_data_error_location(r.data, r.position, message);
        EXPECT_EQ(d.message.view(), r.expected);
        // Holds for every row because the ones sent through `load_error_at` either have no file or
        // are not text.
        EXPECT_EQ(d.span, r.data.span);
    }
}

// Byte 2 is the second half of the two-byte character, where no column exists. With a file, the
// range is used before any line or column is looked up, so it is neither moved to a boundary nor
// replaced by the whole file. Data without a file would lose its position here.
TEST(DataError, AStartInsideACharacterOfAFileKeepsItsBytes) {
    const LoadedSource data = file_data(std::nullopt, "/t.txt", "a\u00e9b");
    const SourceDiagnostic d = load_error_at(data, DataByteRange{2, 3}, "failed to parse X (bad)");
    EXPECT_EQ(d.message.view(), "failed to parse X (bad)");
    EXPECT_EQ(span_byte_range(d.span, d.detail), (ByteRange{2, 3}));
}

// The suffix replaces the last whole character, so messages stay UTF-8.
TEST(DataError, SuffixesKeepMessagesValidText) {
    // In the second case the two-byte character is removed whole, which leaves "failed " with its
    // space, and the suffix starts with another: hence the double space. Removing one byte would
    // leave a lone C3 and fail the UTF-8 check below.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"failed to parse X (expected \u00e9)", "failed to parse X (expected \u00e9 at 1:2)"},
        {"failed \u00e9", "failed  at 1:2)"},
        {"", " at 1:2)"},
    };
    for (const auto& [message, expected] : cases) {
        const SourceDiagnostic d = load_error_at(inline_data("ab"), DataByteRange{1, 2}, message);
        EXPECT_EQ(d.message.view(), expected);
        // `utf8_check` gives a value for an error, so an empty result means the message is valid
        // text.
        EXPECT_FALSE(utf8_check(std::span(reinterpret_cast<const uint8_t*>(d.message.view().data()),
                                          d.message.view().size())));
    }
    // The suffix that names a file goes through the same replacement, so it must also drop the
    // whole character.
    const SourceDiagnostic in_file =
        format_data_error_location(raw_data("/t.dat", {0xFF}), std::monostate{}, "failed \u00e9");
    EXPECT_EQ(in_file.message.view(), "failed  in t.dat)");
}

TEST(DataError, Utf8ErrorsCoverTheInvalidSequence) {
    // No error length means the data ends inside a sequence, so the range is empty at byte 4.
    const LoadError cut = utf8_load_error_of(Utf8Error{4, std::nullopt});
    EXPECT_EQ(cut.message, "failed to convert to string (file is not valid UTF-8)");
    EXPECT_EQ(std::get<DataByteRange>(cut.position).start, 4u);
    EXPECT_EQ(std::get<DataByteRange>(cut.position).end, 4u);
    // 2^33 is beyond the cap, and so is the end two bytes later, so both stop at the same value
    // and the range becomes empty.
    const LoadError far = utf8_load_error_of(Utf8Error{uint64_t{1} << 33, 2});
    EXPECT_EQ(std::get<DataByteRange>(far.position).start, 4294967295u);
    EXPECT_EQ(std::get<DataByteRange>(far.position).end, 4294967295u);
    // The bad byte is at offset 2 after two characters, so the raw count gives column 3.
    const SourceDiagnostic d = utf8_load_error(raw_data("/bad.xml", {'<', 'a', 0xFF}), Utf8Error{2, 1});
    EXPECT_EQ(d.message.view(), "failed to convert to string (file is not valid UTF-8 in bad.xml:1:3)");
}

TEST(DataError, LineTablesAreBuiltOncePerContent) {
    // Finds the cache by the name it is created with in `load_source_lines`, so the two strings
    // must match. If no such cache is listed the result is 0.
    const auto misses = [] {
        for (const memo::CacheStats& c : memo::cache_stats())
            if (c.name == "load_source_lines") return c.stats.misses;
        return uint64_t{0};
    };
    const Bytes first = Bytes::from_str(Str("line tables once\nper content"));
    // A separate object with the same content: only a key made from the content can find the first
    // one's entry.
    const Bytes again = Bytes::from_vector(std::vector<uint8_t>(first.data().begin(), first.data().end()));
    ASSERT_TRUE(load_source_lines(first));
    // Read after the first load, so that load and lookups by other tests in the same process do
    // not affect the comparison.
    const uint64_t before = misses();
    const std::optional<Rc<Lines>> lines = load_source_lines(again);
    ASSERT_TRUE(lines);
    EXPECT_EQ(misses(), before);
    EXPECT_EQ((*lines)->line_count(), 2u);
    // Comes after the count is compared, because new content may add a miss.
    EXPECT_FALSE(load_source_lines(Bytes::from_vector({0xFF})));
}

} // namespace glyve::data_error_test
