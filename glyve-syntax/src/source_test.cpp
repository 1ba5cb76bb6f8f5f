/*
 * Tests sources end to end: text is parsed and numbered, then spans taken from the tree are looked
 * up again and compared with known byte offsets. Further cases cover record sharing, the hash, and
 * the lifetime of the line table.
 */
#include "glyve-syntax/src/source.hpp"

#include <gtest/gtest.h>

#include "glyve-syntax/src/parser.hpp"
#include "glyve-syntax/src/tree_check.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {
namespace {

// Builds a file id from a virtual path outside any package; `value()` throws if the path or the id
// is refused, which ends the test.
FileId file(std::string_view path) {
    return file_id_new(std::nullopt, virtual_path_new(path).value()).value();
}

TEST(Source, RootCarriesANumberedSpanOfItsFile) {
    const FileId id = file("/source-test/main.glv");
    const Source source = source_new(id, "= Title\nSome *strong* text and $x^2$ #f(1).\n");
    EXPECT_EQ(source.root().kind(), SyntaxKind::Markup);
    EXPECT_EQ(source.root().span().file(), id);
    EXPECT_EQ(source.root().span().form(), SpanForm::Numbered);
    EXPECT_EQ(source.text(), "= Title\nSome *strong* text and $x^2$ #f(1).\n");
    // Two line breaks make three lines, the last one empty.
    EXPECT_EQ(source.lines().line_count(), 3u);
    const TreeCheck numbering = check_tree_invariants(source.text(), source.root());
    EXPECT_TRUE(numbering.ok) << numbering.problem;
    const TreeCheck find = check_source_find(source);
    EXPECT_TRUE(find.ok) << find.problem << " at " << find.offset;
}

TEST(Source, ALeafRootTakesTheMiddleNumber) {
    const FileId id = file("/source-test/leaf.glv");
    const Source source = source_from_tree(id, Str("x"), syntax_node_leaf(SyntaxKind::Text, "x"));
    // The middle of 2 and 2^47 is (2 + 2^47) / 2 = 2^46 + 1, so this pins both bounds used for
    // numbering.
    EXPECT_EQ(source.root().span(), span_from_number(id, (uint64_t{1} << 46) + 1));
    EXPECT_EQ(source_find(source, source.root().span())->offset(), 0u);
}

TEST(Source, SpanRanges) {
    const FileId id = file("/source-test/ranges.glv");
    const Source source = source_new(id, "ab *cd* ef");
    const LinkedNode root(source.root());
    // Bytes 3 to 7 are `*cd*`, markers included.
    const std::optional<LinkedNode> strong = linked_node_find_range(root, 3, 7);
    ASSERT_TRUE(strong && strong->kind() == SyntaxKind::Strong);
    const Span span = strong->span();
    EXPECT_EQ(source_span_range(source, span, std::nullopt), (ByteRange{3, 7}));
    EXPECT_EQ(source_span_range(source, span, SubRange{1, 3}), (ByteRange{4, 6}));
    // An end equal to the node's length of 4 is still allowed.
    EXPECT_EQ(source_span_range(source, span, SubRange{0, 4}), (ByteRange{3, 7}));
    // Past the node's end is a program fault, not a clamped range.
    EXPECT_THROW((void)source_span_range(source, span, SubRange{2, 5}), EngineFault);
    // Numbering starts at 2, so the detached number 1 matches no node and gives no range instead
    // of a fault.
    EXPECT_EQ(source_span_range(source, Span::detached(), std::nullopt), std::nullopt);
    EXPECT_EQ(source_find(source, Span::detached()), std::nullopt);
    // A number beyond every node of the tree finds nothing.
    EXPECT_EQ(source_find(source, span_from_number(id, Span::kMaxNumber)), std::nullopt);
}

TEST(Source, CopiesShareOneRecordAndTheHashCoversIdAndText) {
    const FileId a = file("/source-test/a.glv"), b = file("/source-test/b.glv");
    const Source s1 = source_new(a, "same text");
    const Source copy = s1;
    EXPECT_TRUE(copy.same_record(s1));
    // These are two separate records, so equality here comes from the content and not from a
    // shared cache.
    EXPECT_EQ(s1.hash(), source_new(a, "same text").hash());
    EXPECT_NE(s1.hash(), source_new(b, "same text").hash());
    EXPECT_NE(s1.hash(), source_new(a, "other text").hash());
    // Repeats the steps of `Source::hash` by hand: the id as 16 bits, then the text. Changing
    // their order or width there breaks this check.
    Sip13Hasher128 h;
    h.write_u16(a.raw());
    h.write_str("same text");
    EXPECT_EQ(s1.hash(), h.finish128());
}

TEST(Source, LinesOutliveTheSource) {
    Rc<Lines> lines;
    {
        const Source source = source_new(file("/source-test/lines.glv"), "a\nb");
        // Copying the handle keeps the table alive once the source is destroyed at the end of this
        // block.
        lines = source.shared_lines();
    }
    EXPECT_EQ(lines->text(), "a\nb");
    EXPECT_EQ(lines->line_count(), 2u);
}

} // namespace
} // namespace glyve
