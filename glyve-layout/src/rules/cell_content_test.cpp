/*
 * Calls `show_cell_content` with hand-made insets and alignments and inspects the layers of the
 * result from the outside in. Block identity shows that the body was passed through and not
 * rebuilt.
 */
#include "glyve-layout/src/rules/cell_content.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/pad.hpp"

// A namespace of its own: the test files of a batch share one unit.
namespace glyve::cell_content_test {

Rel rel_pt(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }
// Adds no style, so the tests that pass it see the effect of the inset alone.
const Smart<Alignment> kAutoAlign = Smart<Alignment>::auto_();

TEST(CellContent, BodyUnchangedWithoutInsetOrAlignment) {
    const Content body = text_content_new(Str("x"));
    // Mixes explicit zeros with unset sides, since both count as nothing to pad.
    const Sides<Rel> zero{rel_pt(0), std::nullopt, Rel{}, std::nullopt};
    for (const Smart<Sides<Rel>>& inset : {Smart<Sides<Rel>>::auto_(), Smart<Sides<Rel>>::custom(zero),
                                           Smart<Sides<Rel>>::custom(Sides<Rel>{})}) {
        // Sharing the block is stricter than being equal: a pad of four zeros around the body
        // would fail here.
        EXPECT_TRUE(show_cell_content(body, inset, kAutoAlign).shares_block_with(body));
    }
}

TEST(CellContent, AnyNonZeroPartPads) {
    const Content body = text_content_new(Str("x"));
    // Zero in points, so a check of the absolute unit alone would miss it.
    const Rel em{Ratio::zero(), Length{Abs::zero(), Em::of(1)}};
    const Rel ratio{Ratio::of(0.1), Length{}};
    // Each case has one non-zero part, on another side and in another unit each time.
    const struct {
        const char* what;
        Sides<Rel> inset;
    } cases[] = {
        {"left 5pt", Sides<Rel>{rel_pt(5), std::nullopt, std::nullopt, std::nullopt}},
        {"an em part", Sides<Rel>{std::nullopt, em, std::nullopt, std::nullopt}},
        {"a ratio part", Sides<Rel>{std::nullopt, std::nullopt, std::nullopt, ratio}},
    };
    for (const auto& c : cases) {
        const Content out = show_cell_content(body, Smart<Sides<Rel>>::custom(c.inset), kAutoAlign);
        ASSERT_TRUE(content_is<PadElem>(out)) << c.what;
        const PadElem::Fields& pad = content_fields<PadElem>(out);
        // An unset side must come out as an explicit zero: with 5pt on the left, the pad holds
        // 5pt, 0, 0 and 0.
        EXPECT_EQ(pad.left, std::optional<Rel>(c.inset.left.value_or(Rel{}))) << c.what;
        EXPECT_EQ(pad.top, std::optional<Rel>(c.inset.top.value_or(Rel{}))) << c.what;
        EXPECT_EQ(pad.right, std::optional<Rel>(c.inset.right.value_or(Rel{}))) << c.what;
        EXPECT_EQ(pad.bottom, std::optional<Rel>(c.inset.bottom.value_or(Rel{}))) << c.what;
        EXPECT_TRUE(pad.body.shares_block_with(body)) << c.what;
    }
}

TEST(CellContent, AlignmentStylesThePaddedBody) {
    const Content body = text_content_new(Str("x"));
    const Alignment center = Alignment::h(HAlignment::Center);
    const Content out = show_cell_content(
        body, Smart<Sides<Rel>>::custom(Sides<Rel>::splat(rel_pt(6))), Smart<Alignment>::custom(center));
    // The style has to be the outer layer; an alignment set inside the pad would fail here.
    ASSERT_TRUE(content_is<StyledElem>(out));
    const StyledElem::Fields& styled = content_fields<StyledElem>(out);
    ASSERT_EQ(styled.styles.size(), 1u);
    const Property& p = styled.styles[0].style.property();
    EXPECT_EQ(p.element, &AlignElem::kElement);
    EXPECT_EQ(p.field_id, kAlignAlignmentField);
    // Stops the test on a value of another type, as the next check dereferences the pointer.
    ASSERT_NE(p.value.get_if<Alignment>(), nullptr);
    EXPECT_EQ(*p.value.get_if<Alignment>(), center);
    ASSERT_TRUE(content_is<PadElem>(styled.child));
    EXPECT_EQ(content_fields<PadElem>(styled.child).left, std::optional<Rel>(rel_pt(6)));
}

} // namespace glyve::cell_content_test
