/*
 * Checks the glyph records, the measures and queries over them and the paragraph item helpers,
 * using glyphs written by hand so that expected figures follow from the numbers in each test. The
 * helper shaped() seals the buffer it builds, so measures start on the prefix sums; a test that
 * wants the in-order path unseals the buffer first. The break search is checked against a plain
 * scan, and the search with a hint is then checked against the break search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "glyve-layout/src/inline/glyph_queries.hpp"
#include "glyve-layout/src/inline/par_records.hpp"
#include "glyve-layout/src/inline/shaped.hpp"

namespace glyve::inline_records_test {

// At 10 pt, 1 em is 10 pt in the expected widths. Fields left alone keep their defaults: no font,
// safe to break before, not justifiable.
ShapedGlyph glyph(char32_t c, double advance, uint32_t start, uint32_t end) {
    ShapedGlyph g;
    g.c = c;
    g.x_advance = Em::of(advance);
    g.size = Abs::pt(10);
    g.range_start = start;
    g.range_end = end;
    return g;
}

// A text over `text` with one glyph per byte (`ranges` overrides the starts).
ShapedText shaped(std::string_view text, std::vector<ShapedGlyph> glyphs, std::size_t base = 0, Dir dir = Dir::Ltr) {
    ShapedText t;
    t.base = base;
    // This is a view, so the caller's string has to outlive the result.
    t.text = text;
    t.dir = dir;
    t.buffer = make_counted<GlyphBuffer>();
    t.buffer->glyphs = std::move(glyphs);
    // Sealing has to follow the move, because the sums are computed from the glyphs in the buffer.
    glyph_buffer_seal(*t.buffer);
    // The parameter has been moved from, so the count is read from the buffer. The kept range
    // starts out as the whole list.
    t.end = static_cast<uint32_t>(t.buffer->glyphs.size());
    return t;
}

// The ratios are relative to the width of a space: the defaults let it shrink to two thirds and
// stretch to one and a half times its width.
ResolvedJustificationLimits limits(double min_ratio = 2.0 / 3.0, double max_ratio = 1.5) {
    ResolvedJustificationLimits l;
    l.spacing.min = Rel{Ratio::of(min_ratio), Length{}};
    l.spacing.max = Rel{Ratio::of(max_ratio), Length{}};
    return l;
}

TEST(ShapedRecords, GlyphFitsIn96Bytes) { EXPECT_LE(sizeof(ShapedGlyph), 96u); }

TEST(BaseAdjustability, SpacesByLimitsCappedAtThreeQuarters) {
    const ShapedGlyph space = glyph(U' ', 0.3, 0, 1);
    const Adjustability a = base_adjustability(space, CjkPunctStyle::Gb, limits(), Abs::pt(10), true);
    // For a width of 0.3 em the maximum is 0.45 and the minimum 0.2, which leaves 0.15 to stretch
    // and 0.1 to shrink. It goes to the right side; the left stays 0.
    EXPECT_NEAR(a.stretchability[1].get(), 0.15, 1e-12);
    EXPECT_NEAR(a.shrinkability[1].get(), 0.1, 1e-12);
    EXPECT_EQ(a.stretchability[0].get(), 0);
    // A minimum of 0 would remove the whole space: capped at 0.75 w.
    const Adjustability capped = base_adjustability(space, CjkPunctStyle::Gb, limits(0.0), Abs::pt(10), true);
    // 0.75 × 0.3 = 0.225, where the limits alone would allow the full 0.3.
    EXPECT_NEAR(capped.shrinkability[1].get(), 0.225, 1e-12);
}

TEST(BaseAdjustability, TrackingOnlyAtClusterEnds) {
    ResolvedJustificationLimits l = limits();
    // One limit is absolute and one relative. At 10 pt, -1 pt is -0.1 em, so the glyph may shrink
    // by 0.1 em; the 0.05 em maximum carries over as it is.
    l.tracking.min = Length{Abs::pt(-1), Em::zero()};
    l.tracking.max = Length{Abs::zero(), Em::of(0.05)};
    const ShapedGlyph a = glyph(U'a', 0.5, 0, 1);
    const Adjustability end = base_adjustability(a, CjkPunctStyle::Gb, l, Abs::pt(10), true);
    EXPECT_NEAR(end.stretchability[1].get(), 0.05, 1e-12);
    EXPECT_NEAR(end.shrinkability[1].get(), 0.1, 1e-12);
    // Inside a cluster, tracking must not pull the glyphs apart, so the same letter gets no
    // adjustability.
    EXPECT_EQ(base_adjustability(a, CjkPunctStyle::Gb, l, Abs::pt(10), false), Adjustability{});
}

TEST(CjkPunctuation, ClassesByStyle) {
    // A Latin right quote: its advance and stretchability are not 1 em.
    const ShapedGlyph latin = glyph(U'\u201D', 0.3, 0, 3);
    EXPECT_FALSE(is_cjk_punctuation(latin));
    EXPECT_FALSE(is_cjk_left_aligned_punctuation(latin, CjkPunctStyle::Jis));
    EXPECT_FALSE(is_cjk_center_aligned_punctuation(latin, CjkPunctStyle::Cns));
    ShapedGlyph full = latin;
    // Half an em of advance and half an em of right stretchability add up to 1 em, so a quote
    // already squeezed to half width still counts as CJK punctuation.
    full.x_advance = Em::of(0.5);
    full.adjustability.stretchability[1] = Em::of(0.5);
    EXPECT_TRUE(is_cjk_left_aligned_punctuation(full, CjkPunctStyle::Gb));

    const ShapedGlyph comma = glyph(U'\uFF0C', 1, 0, 3);
    const ShapedGlyph bang = glyph(U'\uFF01', 1, 0, 3);
    // The same mark sits differently by style: the comma is left-aligned in Gb and Jis but centred
    // in Cns, while the exclamation mark is left-aligned in Gb alone.
    struct Case {
        CjkPunctStyle style;
        bool comma_left, comma_center, bang_left;
    } cases[] = {{CjkPunctStyle::Gb, true, false, true},
                 {CjkPunctStyle::Jis, true, false, false},
                 {CjkPunctStyle::Cns, false, true, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(is_cjk_left_aligned_punctuation(comma, c.style), c.comma_left) << int(c.style);
        EXPECT_EQ(is_cjk_center_aligned_punctuation(comma, c.style), c.comma_center) << int(c.style);
        EXPECT_EQ(is_cjk_left_aligned_punctuation(bang, c.style), c.bang_left) << int(c.style);
    }
    // A centred mark has blank space on both sides, so its shrinkability is split evenly, 0.25 em
    // for each side.
    const Adjustability centre = base_adjustability(comma, CjkPunctStyle::Cns, limits(), Abs::pt(10), true);
    EXPECT_EQ(centre.shrinkability[0].get(), 0.25);
    EXPECT_EQ(centre.shrinkability[1].get(), 0.25);
}

TEST(FindSafeToBreak, EndsDirectionsLineFeedsAndClusters) {
    // "ab\nc" from paragraph offset 10; the line feed has no glyph.
    const ShapedText ltr = shaped("ab\ncd",
                                  {glyph('a', .5, 10, 11), glyph('b', .5, 11, 12), glyph('c', .5, 13, 14),
                                   glyph('d', .5, 13, 14)},
                                  10);
    // The text spans offsets 10 to 15. Its two ends map to index 0 and to the glyph count, 4.
    EXPECT_EQ(find_safe_to_break(ltr, 10), 0u);
    EXPECT_EQ(find_safe_to_break(ltr, 15), 4u);
    // The answer is a glyph index: here glyph 0 lies before the break and the glyphs from 1 on
    // after it.
    EXPECT_EQ(find_safe_to_break(ltr, 11), 1u);
    EXPECT_EQ(find_safe_to_break(ltr, 12), 2u); // before the line feed
    EXPECT_EQ(find_safe_to_break(ltr, 13), 2u); // the cluster's first glyph

    // Glyphs are in visual order, so their offsets descend. The text after a break is then the
    // front part of the list: for offset 1, glyphs 0 and 1 hold "c" and "b", and the answer is 2.
    // The two ends swap accordingly, offset 0 giving 3 and offset 3 giving 0.
    const ShapedText rtl = shaped("abc", {glyph('c', .5, 2, 3), glyph('b', .5, 1, 2), glyph('a', .5, 0, 1)}, 0,
                                  Dir::Rtl);
    EXPECT_EQ(find_safe_to_break(rtl, 0), 3u);
    EXPECT_EQ(find_safe_to_break(rtl, 3), 0u);
    EXPECT_EQ(find_safe_to_break(rtl, 1), 2u);

    // The last two glyphs both start at offset 1 and disagree about safety, so the test shows
    // which one is asked.
    std::vector<ShapedGlyph> unsafe = {glyph('a', .5, 0, 1), glyph('b', .5, 1, 2), glyph('c', .5, 1, 2)};
    unsafe[1].safe_to_break = false; // the cluster's first glyph decides
    unsafe[2].safe_to_break = true;
    EXPECT_EQ(find_safe_to_break(shaped("abc", unsafe), 1), std::nullopt);
    // Without glyphs, an offset inside the text has no answer.
    EXPECT_EQ(find_safe_to_break(shaped("abc", {}), 1), std::nullopt);
}

TEST(FindSafeToBreak, LongTextsAgreeWithAScan) {
    // Clusters of uneven byte lengths (so the byte share misleads the first
    // probe), two-glyph clusters, unsafe glyphs and a gap, both directions.
    std::string text;
    std::vector<ShapedGlyph> glyphs;
    for (uint32_t k = 0; k < 400; ++k) {
        const uint32_t from = static_cast<uint32_t>(text.size());
        // The first 200 clusters are one byte long, the later ones one to four, so a guess from
        // the share of bytes lands too far along in the glyphs or too short.
        const uint32_t len = k < 200 ? 1 : 1 + k % 4;
        text.append(len, 'x');
        if (k % 37 == 0) continue; // no glyph for this cluster
        ShapedGlyph g = glyph('x', .5, 3 + from, 3 + from + len);
        // Clusters whose number is divisible by five refuse a break.
        g.safe_to_break = k % 5 != 0;
        glyphs.push_back(g);
        // Pushing the glyph again gives a cluster of two glyphs with the same range and the same
        // flag.
        if (k % 7 == 0) glyphs.push_back(g);
    }
    // Clusters below 200 are one byte long, so byte 37 is cluster 37, which was left without a
    // glyph above because 37 % 37 is 0.
    text[37] = '\n'; // a cluster without a glyph
    for (const Dir dir : {Dir::Ltr, Dir::Rtl}) {
        std::vector<ShapedGlyph> ordered = glyphs;
        if (dir == Dir::Rtl) std::reverse(ordered.begin(), ordered.end());
        const ShapedText t = shaped(text, ordered, 3, dir);
        const bool ltr = dir == Dir::Ltr;
        const std::size_t n = ordered.size();
        // The base is 3, so the offset of a byte is 3 more than its position in the string. Both
        // ends of the text are left out, since the scan models breaks inside it.
        for (std::size_t at = 4; at < 3 + text.size(); ++at) {
            std::size_t i = 0;
            while (i < n && (ltr ? ordered[i].range_start < at : ordered[i].range_start > at)) ++i;
            std::optional<std::size_t> expected;
            if (i < n && ordered[i].range_start == at) {
                if (!ltr)
                    while (i + 1 < n && ordered[i + 1].range_start == at) ++i;
                // Moves to the cluster's last glyph in visual order. The answer is one past it, so
                // that the whole cluster lands in the front part of the list, which holds the text
                // from this offset on.
                if (ordered[i].safe_to_break) expected = ltr ? i : i + 1;
            } else if (i > 0 && ordered[i - 1].range_end == at && text[at - 3] == '\n') {
                // At offset 40 the line feed has no glyph, but the glyph before it covers {39,
                // 40}, so the break falls right after that glyph. This holds left to right; in the
                // other direction the glyph before i starts past the offset, and so its end cannot
                // equal it.
                expected = i;
            }
            EXPECT_EQ(find_safe_to_break(t, at), expected) << at << (ltr ? " ltr" : " rtl");
        }
    }
}

// The search that steps on from the last glyph found answers as the search
// does, over ascending offsets with short and long steps (some past its
// reach, some landing in a cluster or the gap), in both directions.
TEST(FindSafeToBreak, FromAHintAgreesWithTheSearch) {
    std::string text;
    std::vector<ShapedGlyph> glyphs;
    for (uint32_t k = 0; k < 300; ++k) {
        const uint32_t from = static_cast<uint32_t>(text.size());
        const uint32_t len = 1 + k % 3;
        text.append(len, 'x');
        if (k % 37 == 0) continue;
        ShapedGlyph g = glyph('x', .5, 3 + from, 3 + from + len);
        g.safe_to_break = k % 5 != 0;
        glyphs.push_back(g);
        if (k % 7 == 0) glyphs.push_back(g);
    }
    text[40] = '\n';
    for (const Dir dir : {Dir::Ltr, Dir::Rtl}) {
        std::vector<ShapedGlyph> ordered = glyphs;
        if (dir == Dir::Rtl) std::reverse(ordered.begin(), ordered.end());
        // Sealed, the steps read the buffer's packed cluster starts.
        for (const bool sealed : {true, false}) {
            const ShapedText t = shaped(text, ordered, 3, dir);
            // Just the flag changes, so both passes search the same glyphs and differ in where the
            // cluster starts are read from.
            t.buffer->sealed = sealed;
            for (const std::size_t stride : {1u, 2u, 5u, 17u, 90u}) {
                // The hint is carried from one offset to the next within a stride. It starts again
                // at 0 for the next stride, because the offsets go back to the beginning.
                std::size_t hint = 0;
                // Unlike the scan above, this loop starts at the text's first offset and can reach
                // its end, so the hinted search must agree there too.
                for (std::size_t at = 3; at <= 3 + text.size(); at += stride) {
                    EXPECT_EQ(find_safe_to_break_from(t, at, hint), find_safe_to_break(t, at))
                        << at << " " << stride << " " << sealed;
                }
            }
        }
    }
}

TEST(ShapedRecords, KeptRangeSumsMatchInOrderSums) {
    std::vector<ShapedGlyph> glyphs;
    for (int i = 0; i < 8; ++i) {
        // The tiny extra term keeps the advances from being round numbers.
        ShapedGlyph g = glyph('a', 0.1 * (i + 1) + 1e-7 * i, i, i + 1);
        g.adjustability.stretchability[1] = Em::of(0.01 * i);
        g.adjustability.shrinkability[0] = Em::of(0.02 * i);
        g.is_justifiable = i % 2 == 0;
        glyphs.push_back(g);
    }
    glyphs[3].x_advance = Em::of(std::nan(""));                               // stored as 0
    glyphs[4].x_advance = Em::of(std::numeric_limits<double>::infinity()); // counts 0
    ShapedText t = shaped("abcdefgh", glyphs);
    // Keeps glyphs 2, 3 and 4. Of their advances just glyph 2 counts, (0.3 + 0.0000002) × 10 =
    // 3.000002 pt. Glyphs 3 and 4 add 0 to the width but still add their adjustabilities: 0.9 pt
    // of stretch and 1.8 pt of shrink.
    shaped_text_keep(t, 2, 5);
    double width = 0, stretch = 0, shrink = 0;
    for (int i = 2; i < 5; ++i) {
        const double w = glyphs[i].x_advance.get() * glyphs[i].size.to_pt();
        // The expected value drops a product that is not finite, as the measures do, so the
        // infinite advance of glyph 4 does not swallow the sum.
        width += std::isfinite(w) ? w : 0;
        stretch += glyphs[i].adjustability.stretchability[1].get() * 10;
        shrink += glyphs[i].adjustability.shrinkability[0].get() * 10;
    }
    EXPECT_NEAR(shaped_text_width(t).to_pt(), width, 1e-9);
    EXPECT_NEAR(shaped_text_stretchability(t).to_pt(), stretch, 1e-9);
    EXPECT_NEAR(shaped_text_shrinkability(t).to_pt(), shrink, 1e-9);
    EXPECT_EQ(shaped_text_justifiables(t), 2u); // glyphs 2 and 4
    // An unsealed buffer sums in order, to the same figure.
    copy_glyphs(t);
    EXPECT_NEAR(shaped_text_width(t).to_pt(), width, 1e-9);
    // The item shares the unsealed buffer with t, so both sides add the same numbers in the same
    // order and can be compared exactly.
    EXPECT_EQ(par_item_natural_width(ParItem(TextRun{t})), shaped_text_width(t));
}

TEST(ShapedRecords, CopyGlyphsIsCopyOnWrite) {
    ShapedText a = shaped("ab", {glyph('a', .5, 0, 1), glyph('b', .5, 1, 2)});
    // Copying the record shares the buffer; the glyphs are copied at the first write.
    ShapedText b = a;
    EXPECT_EQ(a.buffer.get(), b.buffer.get());
    copy_glyphs(b)[0].x_advance = Em::of(2);
    EXPECT_NE(a.buffer.get(), b.buffer.get());
    EXPECT_EQ(a.glyphs()[0].x_advance.get(), 0.5);
    EXPECT_EQ(b.glyphs()[0].x_advance.get(), 2);
}

TEST(ParagraphGlyphs, SkipsTagsBreaksAtFramesAndUnsharesOnce) {
    ShapedText text = shaped("ab", {glyph('a', .5, 0, 1), glyph('b', .5, 1, 2)});
    const ShapedText other_holder = text; // shares the buffer
    std::vector<ParItemEntry> items;
    // The item now holds the same buffer as text and other_holder, so the walk must copy it before
    // handing out glyphs that can be written.
    items.push_back({{0, 2}, ParItem(TextRun{text})});
    items.push_back({{2, 2}, ParItem(TagMarker{Tag::end(Location{}, Hash128{})})});
    items.push_back({{2, 5}, ParItem(InlineFrame{frame_new(Size{Abs::pt(3), Abs::pt(3)}), StyleChain()})});
    items.push_back({{5, 6}, ParItem(AbsoluteSpacing{Abs::pt(1), false})});

    std::vector<ParagraphGlyph> seen;
    ParagraphGlyphs walk = paragraph_glyphs(items);
    while (auto g = walk.next()) seen.push_back(*g);
    ASSERT_EQ(seen.size(), 4u); // two glyphs, then the frame and the spacing break
    EXPECT_EQ(seen[0].glyph->c, U'a');
    EXPECT_EQ(seen[0].shift_class, 2);
    EXPECT_EQ(seen[2].glyph, nullptr);
    EXPECT_EQ(seen[3].glyph, nullptr);
    const GlyphBuffer* owned = std::get<TextRun>(items[0].item).shaped.buffer.get();
    // The copy went to the item, and the other holder kept the original buffer.
    EXPECT_NE(owned, other_holder.buffer.get());
    // Writes through the pointer the walk returned, to show that it leads into the item's own
    // copy.
    seen[0].glyph->x_advance = Em::of(1);
    EXPECT_EQ(other_holder.glyphs()[0].x_advance.get(), 0.5);
    // A second walk finds the buffer unique and keeps it.
    ParagraphGlyphs again = paragraph_glyphs(items);
    // The empty body is enough: stepping through the glyphs is what would copy a shared buffer.
    while (again.next()) {
    }
    EXPECT_EQ(std::get<TextRun>(items[0].item).shaped.buffer.get(), owned);
}

TEST(ParRecords, ItemTextsAndWidths) {
    EXPECT_EQ(par_item_text(ParItem(AbsoluteSpacing{Abs::pt(2), true})), " ");
    // Both kinds of spacing stand as one space in the paragraph text, whatever their width, so
    // each takes up one byte.
    EXPECT_EQ(par_item_text(ParItem(FractionalSpacing{Fraction::of(1), std::nullopt})), " ");
    const ParItem frame(InlineFrame{frame_new(Size{Abs::pt(7), Abs::pt(2)}), StyleChain()});
    EXPECT_EQ(par_item_text(frame), "\uFFFC");
    EXPECT_EQ(par_item_natural_width(frame), Abs::pt(7));
    EXPECT_EQ(par_item_text(ParItem(TagMarker{Tag::end(Location{}, Hash128{})})), "");
    EXPECT_EQ(par_item_text(ParItem(SkipText{Str("xyz")})), "xyz");
    EXPECT_EQ(par_item_natural_width(ParItem(AbsoluteSpacing{Abs::pt(2), true})), Abs::pt(2));
    EXPECT_EQ(par_item_natural_width(ParItem(SkipText{Str("xyz")})), Abs::zero());
}

TEST(Measure, TextItemWidthMaxAndNewFrames) {
    TextItem item{Font(Hash128{1, 2}), Abs::pt(10), Paint::black(), std::nullopt, Lang{}, std::nullopt, Str(""), {}};
    EXPECT_EQ(text_item_width(item), Abs::zero());
    item.glyphs.push_back(Glyph{1, Em::of(0.5)});
    item.glyphs.push_back(Glyph{2, Em::of(0.25)});
    // (0.5 + 0.25) em × 10 pt = 7.5 pt.
    EXPECT_NEAR(text_item_width(item).to_pt(), 7.5, 1e-12);
    item.glyphs.push_back(Glyph{3, Em::of(std::numeric_limits<double>::infinity())});
    // One infinite advance turns the whole width into 0. A shaped text differs: there the
    // offending glyph alone counts 0.
    EXPECT_EQ(text_item_width(item), Abs::zero());

    Abs a = Abs::pt(5);
    // The first argument is changed in place and can grow but not shrink: 5 stays 5 against 3,
    // while 3 becomes 5 against 5.
    abs_set_max(a, Abs::pt(3));
    EXPECT_EQ(a, Abs::pt(5));
    Abs b = Abs::pt(3);
    abs_set_max(b, Abs::pt(5));
    EXPECT_EQ(b, Abs::pt(5));

    const Frame f = frame_new(Size{Abs::pt(4), Abs::pt(2)});
    EXPECT_EQ(f.kind, FrameKind::Soft);
    EXPECT_FALSE(f.baseline.has_value());
    EXPECT_TRUE(frame_items(f).empty());
}

} // namespace glyve::inline_records_test
