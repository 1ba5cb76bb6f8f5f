/*
 * Checks what the paged rules make of images, shapes and equations, and how the flow then treats
 * the results. The first tests fetch the rule from the library's table, so they cover its
 * registration as well as its code, and compare the fields of the block that comes back. Later
 * tests lay the block out with a probe in place of the real body, which records the region it is
 * given or leaves a recognisable frame. Helpers return references into the shown content, so a
 * test that reads several fields keeps that content in a variable.
 */
#include <gtest/gtest.h>

#include <string>

#include "glyve-layout/src/flow/block.hpp"
#include "glyve-layout/src/image/image.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-layout/src/rules/testing/rule_flow.hpp"
#include "glyve/src/library_build.hpp"
#include "glyve-layout/src/shapes/curve.hpp"
#include "glyve-layout/src/shapes/shape.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/visualize/curve_elem.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve-library/src/visualize/polygon.hpp"
#include "glyve-library/src/visualize/shape.hpp"

// A namespace of its own: the test files of a batch share one unit.
namespace glyve::visual_rule_test {

using testing::TestEngine;

// A plain length in points with a ratio of zero, so it resolves to the same extent in a container
// of any finite size.
Rel rel_pt(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }
Rel ratio(double r) { return Rel{Ratio::of(r), Length{}}; }
Smart<Rel> width_pt(double v) { return Smart<Rel>::custom(rel_pt(v)); }
Sizing height_pt(double v) { return Sizing::of_rel(rel_pt(v)); }

// One set rule as a list entry. T must be exactly the type the field is read as, such as
// Smart<Rel> for a width and Sizing for a height.
template <class T>
StyleEntry entry(const Element& elem, uint8_t field, T value) {
    return StyleEntry(Style(Property{&elem, field, PropertyValue::of(std::move(value)), Span::detached()}));
}

// Works for element types whose fields include an optional width and height. An empty optional
// means the element has no value of its own, which is different from a stored auto: only the
// former lets a set rule through.
template <class E>
Content sized(std::optional<Smart<Rel>> width, std::optional<Sizing> height) {
    typename E::Fields f{};
    f.width = width;
    f.height = height;
    return content_new<E>(std::move(f));
}

// Refers into `shown`; with a temporary argument it may be used only within the same statement.
const BlockElem::Fields& block_of(const Content& shown) { return content_fields<BlockElem>(shown); }

// Goes through the rule table by element and target. It expects a rule to be registered and to
// succeed, as neither is checked here.
Content shown_by_library(const Content& elem, Engine& engine, const StyleChain& styles) {
    return library()->rules.get(elem.elem(), Target::Paged)->fn(elem, engine, styles).value();
}

TEST(VisualRules, UnbreakableCallbackBlocksWithTheElementsSize) {
    TestEngine t;
    struct Case {
        const char* name;
        Content elem;
        BlockSingleFn layouter;
        bool sized;
    };
    // Width and height differ (30pt and 20pt), so a rule that swapped the two would be noticed.
    // The last three elements have no size for their rules to hand on.
    const Case cases[] = {
        {"image", sized<ImageElem>(width_pt(30), height_pt(20)), &layout_image, true},
        {"rect", sized<RectElem>(width_pt(30), height_pt(20)), &layout_rect, true},
        {"square", sized<SquareElem>(width_pt(30), height_pt(20)), &layout_square, true},
        {"ellipse", sized<EllipseElem>(width_pt(30), height_pt(20)), &layout_ellipse, true},
        {"circle", sized<CircleElem>(width_pt(30), height_pt(20)), &layout_circle, true},
        {"line", content_new<LineElem>({}), &layout_line_elem, false},
        {"polygon", content_new<PolygonElem>({}), &layout_polygon, false},
        {"curve", content_new<CurveElem>({}), &layout_curve, false},
    };
    for (const Case& c : cases) {
        const Content shown = shown_by_library(c.elem, t.engine, StyleChain());
        ASSERT_TRUE(content_is<BlockElem>(shown)) << c.name;
        EXPECT_TRUE(shown.span().is_detached()) << c.name;
        const BlockElem::Fields& b = block_of(shown);
        // Two conditions: the body field is set, and the body in it is not empty. The checks below
        // dereference both.
        ASSERT_TRUE(b.body && *b.body) << c.name;
        EXPECT_EQ((*b.body)->kind, BlockInner::Kind::SingleLayouter) << c.name;
        EXPECT_EQ((*b.body)->single, c.layouter) << c.name;
        // Compares addresses, not contents: the callback must hold the very element that was
        // shown, not a rebuilt one.
        EXPECT_EQ(&(*b.body)->content.header(), &c.elem.header()) << c.name;
        EXPECT_EQ(b.breakable, std::optional<bool>(false)) << c.name;
        if (c.sized) {
            EXPECT_EQ(b.width, std::optional<Smart<Rel>>(width_pt(30))) << c.name;
            EXPECT_EQ(b.height, std::optional<Sizing>(height_pt(20))) << c.name;
        } else {
            // Unset, not auto: a stored auto would hide the block's own set rules for width and
            // height.
            EXPECT_FALSE(b.width || b.height) << c.name;
        }
        // The rule must leave these fields unset for the same reason, so that set rules on block
        // still decide them.
        EXPECT_FALSE(b.fill || b.stroke || b.radius || b.inset || b.outset || b.above || b.below || b.clip ||
                     b.sticky)
            << c.name;
    }
}

// The rules' field numbers are the elements' own.
TEST(VisualRules, SetRulesOnTheElementsSizeReachTheBlock) {
    TestEngine t;
    struct Case {
        const char* name;
        Content bare, own_width;
    };
    const Case cases[] = {
        {"image", sized<ImageElem>({}, {}), sized<ImageElem>(width_pt(7), {})},
        {"rect", sized<RectElem>({}, {}), sized<RectElem>(width_pt(7), {})},
        {"square", sized<SquareElem>({}, {}), sized<SquareElem>(width_pt(7), {})},
        {"ellipse", sized<EllipseElem>({}, {}), sized<EllipseElem>(width_pt(7), {})},
        {"circle", sized<CircleElem>({}, {}), sized<CircleElem>(width_pt(7), {})},
    };
    for (const Case& c : cases) {
        const Element& elem = c.bare.elem();
        const uint8_t width = *elem.field_id("width");
        // The rules read the height at the width's index plus one. An element whose fields were
        // reordered would make them read another property, and this check names the element
        // concerned.
        ASSERT_EQ(elem.field_id("height"), std::optional<uint8_t>(width + 1)) << c.name;
        Styles set;
        set.push_back(entry(elem, width, width_pt(50)));
        // The height is a fraction where the width is a length, so reading one field in place of
        // the other cannot pass.
        set.push_back(entry(elem, width + 1, Sizing::of_fr(Fraction::of(2))));
        const StyleChain chain(set, nullptr);
        // Held in a variable because `from_set` refers into it.
        const Content from_set_block = shown_by_library(c.bare, t.engine, chain);
        const BlockElem::Fields& from_set = block_of(from_set_block);
        EXPECT_EQ(from_set.width, std::optional<Smart<Rel>>(width_pt(50))) << c.name;
        EXPECT_EQ(from_set.height, std::optional<Sizing>(Sizing::of_fr(Fraction::of(2)))) << c.name;
        // The chain still sets 50pt here; the element's own 7pt has to win over it.
        EXPECT_EQ(block_of(shown_by_library(c.own_width, t.engine, chain)).width,
                  std::optional<Smart<Rel>>(width_pt(7)))
            << c.name;
        // Nothing anywhere: auto, stored.
        const Content plain_block = shown_by_library(c.bare, t.engine, StyleChain());
        const BlockElem::Fields& plain = block_of(plain_block);
        // The optional is filled with auto, not left empty. Comparing with an empty optional would
        // fail.
        EXPECT_EQ(plain.width, std::optional<Smart<Rel>>(Smart<Rel>::auto_())) << c.name;
        EXPECT_EQ(plain.height, std::optional<Sizing>(Sizing::auto_())) << c.name;
    }
}

TEST(VisualRules, RelativeWidthsAndFractionalHeightsGoThroughTheBlock) {
    TestEngine t;
    // Half of a 200pt container: the callback gets 100pt.
    testing::FlowEngine fx;
    // The probe replaces only the body, so the sizes come from the block the rule made.
    const Content half = testing::with_probe_body(
        image_rule_paged(sized<ImageElem>(Smart<Rel>::custom(ratio(0.5)), {}), t.engine, StyleChain()).value());
    Locator locator = locator_root();
    SourceResult<Frame> frame = layout_single_block(half, fx.t.engine, locator, StyleChain(),
                                                    LayoutRegion{Size{Abs::pt(200), Abs::pt(300)}, {false, false}});
    ASSERT_TRUE(frame) << testing::only_error(frame);
    // One layout call is expected; the fatal check also guards the index below.
    ASSERT_EQ(testing::block_probe().single_seen.size(), 1u);
    EXPECT_EQ(testing::block_probe().single_seen[0].size.width, Abs::pt(100));
    // The region passed in does not expand, so this true comes from the width the block was given.
    EXPECT_TRUE(testing::block_probe().single_seen[0].expand.x);

    const Content fr = image_rule_paged(sized<ImageElem>({}, Sizing::of_fr(Fraction::of(1))), t.engine, StyleChain()).value();
    // A height of 1fr must reach the flow as a fraction, so that it can share out the remaining
    // space instead of measuring the block.
    EXPECT_EQ(testing::collected_as(t.engine, fr, StyleChain()), "fr block");
}

// 80pt of a 100pt region taken: the 50pt image goes to the next region
// whole, where a breakable block of that height would have split.
TEST(VisualRules, AnImageThatDoesNotFitMovesOnWhole) {
    TestEngine t;
    const Content image = testing::with_probe_body(
        image_rule_paged(sized<ImageElem>({}, height_pt(50)), t.engine, StyleChain()).value());
    // Two regions of 100pt each: the first directly, the second from the backlog. Width expands
    // and height does not, which is why a page below is only as tall as its content.
    Regions two = Regions::one(Size{Abs::pt(200), Abs::pt(100)}, {true, false});
    two.backlog.push_back(Abs::pt(100));
    const auto page_of_probe = [&](const Content& block) {
        testing::FlowEngine fx;
        // With no spacing above the block, exactly 20pt of the first region remain after the 80pt
        // spacer.
        Styles no_gaps;
        no_gaps.push_back(entry(BlockElem::kElement, kBlockAboveField, Smart<Spacing>::custom(Spacing::of_rel(Rel{}))));
        const Content flow = content_sequence_from_vec(
            {content_new<VElem>({Spacing::of_rel(rel_pt(80)), std::nullopt, std::nullopt}), block});
        SourceResult<Fragment> pages = fx.flow_fragment(flow, StyleChain(no_gaps, nullptr), two);
        std::string out;
        if (!pages) return "error: " + testing::only_error(pages);
        for (const Frame& page : *pages) out += testing::probe_frame_dump(page) + "; ";
        return out;
    };
    // The first region keeps only the spacing.
    EXPECT_EQ(page_of_probe(image), "soft 200x80; soft 200x50 [line]; ");
    // The counterpart keeps the image block's 50pt height and changes only what makes it
    // breakable: the flag and a body that can be laid out over several regions.
    BlockElem::Fields breakable = content_fields<BlockElem>(image);
    breakable.breakable = true;
    breakable.body = BlockBody(testing::probe_multi_body());
    // The block fills the 20pt left on the first page, which reaches 100pt, and the other 50 - 20
    // = 30pt go to the second.
    EXPECT_EQ(page_of_probe(content_new<BlockElem>(std::move(breakable))), "soft 200x100 [line]; soft 200x30 [line]; ");
}

TEST(VisualRules, EquationsFollowTheirBlockFieldAndBlockSetRules) {
    TestEngine t;
    // The block field is set on the element itself, so the rule takes its display branch even with
    // an empty chain.
    const Content eq = pack_equation_elem(EquationElem::Fields{.block = true, .numbering = {}, .number_align = {},
                                                                .supplement = {}, .alt = {},
                                                                .body = text_content_new(Str("x")), .locale = {}});
    const Content shown = shown_by_library(eq, t.engine, StyleChain());
    EXPECT_TRUE(shown.span().is_detached());
    EXPECT_EQ(testing::collected_as(t.engine, shown, StyleChain()), "breakable");
    Styles unbreakable;
    unbreakable.push_back(entry(BlockElem::kElement, kBlockBreakableField, false));
    // The same shown content changes its kind with the chain alone. This works only while the rule
    // leaves breakable unset on the block, since a value stored there would win over the set rule.
    EXPECT_EQ(testing::collected_as(t.engine, shown, StyleChain(unbreakable, nullptr)), "block");
}

} // namespace glyve::visual_rule_test
