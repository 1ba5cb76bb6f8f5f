/*
 * Pins the bit layout of spans and details by comparing raw words with sums worked out by hand,
 * then checks the byte ranges read back from them. A change to a field's width or place shows up
 * here first.
 */
#include "glyve-syntax/src/span.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

const FileId kFile = *FileId::from_raw(7);

TEST(Span, Encodings) {
    EXPECT_EQ(span_detached().raw(), 1u);
    EXPECT_TRUE(span_is_detached(Span()));
    EXPECT_FALSE(span_file(span_detached()));

    const Span numbered = span_from_number(kFile, 12345);
    EXPECT_EQ(numbered.raw(), (uint64_t{7} << 48) + 12345);
    EXPECT_EQ(numbered.form(), SpanForm::Numbered);
    EXPECT_EQ(span_number(numbered), 12345u);
    EXPECT_EQ(span_file(numbered), kFile);

    // The start is clamped to 2^23 - 1 and the end stays 20: each offset is clamped by itself, and
    // the two are not put in order.
    const Span range = span_from_range(kFile, 9'000'000, 20);
    EXPECT_EQ(range.form(), SpanForm::Range);
    EXPECT_EQ(range.range_start(), 8'388'607u);
    EXPECT_EQ(range.range_end(), 20u);
    EXPECT_EQ(range.raw(), (uint64_t{7} << 48) + 3 * (uint64_t{1} << 46) + 8'388'607 * (uint64_t{1} << 23) + 20);

    // Unclamped, 2^50 would land in the file id's bits; the clamp keeps both the form and the file
    // intact.
    const Span position = span_at_offset(kFile, uint64_t{1} << 50);
    EXPECT_EQ(position.form(), SpanForm::Position);
    EXPECT_EQ(position.position(), Span::kMaxPosition);
}

TEST(Span, ByteRanges) {
    // Sub-ranges count from the span's start, so 100 with 2..5 gives 102..105. A position span may
    // be empty, as 40..40 shows.
    struct Case {
        Span span;
        SpanDetail detail;
        std::optional<ByteRange> expected;
    } cases[] = {
        {span_from_range(kFile, 100, 200), SpanDetail::none(), ByteRange{100, 200}},
        {span_from_range(kFile, 100, 200), SpanDetail::from_sub_range(SubRange{2, 5}), ByteRange{102, 105}},
        {span_at_offset(kFile, 40), SpanDetail::end_offset(44), ByteRange{40, 44}},
        {span_at_offset(kFile, 40), SpanDetail::end_offset(40), ByteRange{40, 40}},
        {span_detached(), SpanDetail::none(), std::nullopt},
        {Span::from_raw((uint64_t{3} << 46) | 5), SpanDetail::none(), std::nullopt}, // range form, no file
    };
    for (const Case& c : cases) EXPECT_EQ(span_byte_range(c.span, c.detail), c.expected) << c.span.raw();
}

TEST(SpanDetail, SubRangeWord) {
    const SpanDetail d = SpanDetail::from_sub_range(SubRange{3, 9});
    EXPECT_EQ(d.raw(), (uint64_t{3} << 32) | 9);
    EXPECT_EQ(d.sub_range(), (SubRange{3, 9}));
    EXPECT_EQ(SpanDetail::from_sub_range(std::nullopt).raw(), 0u);
    EXPECT_FALSE(SpanDetail::none().sub_range());
    EXPECT_EQ(SubRange::saturating(1, uint64_t{1} << 40).end, UINT32_MAX);
}

} // namespace
} // namespace glyve
