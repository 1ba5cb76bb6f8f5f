/*
 * Checks what the paged show rules build, mostly by taking the returned content apart instead of
 * laying it out. The wrapping rules are tested for the callback and element they store in the
 * block, then for how set rules on block act on the result. The cell rules of tables and grids
 * share one templated check, and align and hide are read back from the styles they attach. Set
 * rules are made by hand with entry and handed over as a style chain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/containers/columns_layout.hpp"
#include "glyve-layout/src/containers/pad_layout.hpp"
#include "glyve-layout/src/containers/repeat_layout.hpp"
#include "glyve-layout/src/containers/stack_layout.hpp"
#include "glyve-layout/src/flow/block.hpp"
#include "glyve-layout/src/grid/mod.hpp"
#include "glyve-layout/src/rules/layout_elem.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-layout/src/rules/testing/rule_flow.hpp"
#include "glyve/src/library_build.hpp"
#include "glyve-layout/src/shapes/layout_stand_in.hpp"
#include "glyve-layout/src/transform/transform.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/columns.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/layout/layout.hpp"
#include "glyve-library/src/layout/pad.hpp"
#include "glyve-library/src/layout/repeat.hpp"
#include "glyve-library/src/layout/stack.hpp"
#include "glyve-library/src/layout/transform_elems.hpp"
#include "glyve-library/src/model/table.hpp"

// A namespace of its own: the test files of a batch share one unit.
namespace glyve::layout_elems_rule_test {

using testing::TestEngine;

Content body_text() { return text_content_new(Str("x")); }
// The ratio and the em part are zero, so rel_pt(5) is 5pt whatever the container or the text size.
Rel rel_pt(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }

// Makes a single set rule, value for the given field of elem. The value is stored under its own
// type T, which has to be the type it is later read as, so callers spell the wrapper out:
// BlockFill(Paint::black()) and not a bare Paint.
template <class T>
StyleEntry entry(const Element& elem, uint8_t field, T value) {
    return StyleEntry(Style(Property{&elem, field, PropertyValue::of(std::move(value)), Span::detached()}));
}

// Every field of a rule's block but the body (and, single-region, the
// breakable flag) unset.
void expect_only_body(const BlockElem::Fields& b, bool single, const char* what) {
    // These conversions to bool test whether a field is present, so a field set to a zero value
    // would fail too. The body and the breakable flag are left out because they are checked
    // separately.
    EXPECT_FALSE(b.width || b.height || b.fill || b.stroke || b.radius || b.inset || b.outset || b.above ||
                 b.below || b.clip || b.sticky)
        << what;
    if (single) {
        EXPECT_EQ(b.breakable, std::optional<bool>(false)) << what;
    } else {
        // Tests presence, not the value: an optional that holds false converts to true, so even a
        // stored false fails here. The table and grid blocks must leave the choice to set rules.
        EXPECT_FALSE(b.breakable) << what;
    }
}

TEST(LayoutElemsRules, EachWrapsItsElementIntoACallbackBlock) {
    TestEngine t;
    // A real range, so the span kept by the captured element can be told apart from the detached
    // span of the block around it.
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 3, 9);
    // One of multi and single is set in each row and the other is null. Whether single is set
    // decides the expected kind and whether the block must carry its own breakable value.
    struct Case {
        const char* name;
        Content elem;
        BlockMultiFn multi;
        BlockSingleFn single;
    };
    const Case cases[] = {
        {"table", content_new<TableElem>({}, at), &layout_table_elem, nullptr},
        {"grid", content_new<GridElem>({}, at), &layout_grid_elem, nullptr},
        {"pad", content_new<PadElem>({.body = body_text()}, at), &layout_pad, nullptr},
        {"columns", content_new<ColumnsElem>({.body = body_text()}, at), &layout_columns, nullptr},
        {"stack", content_new<StackElem>({.children = {}}, at), &layout_stack, nullptr},
        {"layout", content_new<LayoutElem>({Func::native(layout_native())}, at), &layout_layout_elem, nullptr},
        {"move", content_new<MoveElem>({.body = body_text()}, at), nullptr, &layout_move},
        {"scale", content_new<ScaleElem>({.body = body_text()}, at), nullptr, &layout_scale},
        {"rotate", content_new<RotateElem>({.body = body_text()}, at), nullptr, &layout_rotate},
        {"skew", content_new<SkewElem>({.body = body_text()}, at), nullptr, &layout_skew},
        {"repeat", content_new<RepeatElem>({.body = body_text()}, at), nullptr, &layout_repeat},
    };
    for (const Case& c : cases) {
        // Through the registered rule, which reads no set rule of its element.
        const NativeRuleFn fn = library()->rules.get(c.elem.elem(), Target::Paged)->fn;
        const Content shown = fn(c.elem, t.engine, StyleChain()).value();
        ASSERT_TRUE(content_is<BlockElem>(shown)) << c.name;
        EXPECT_TRUE(shown.span().is_detached()) << c.name;
        const BlockElem::Fields& b = content_fields<BlockElem>(shown);
        // Two separate conditions: the field is present, and the body inside it is not empty. Both
        // must hold before the double dereference below.
        ASSERT_TRUE(b.body && *b.body) << c.name;
        const BlockInner& inner = **b.body;
        EXPECT_EQ(inner.kind, c.single ? BlockInner::Kind::SingleLayouter : BlockInner::Kind::MultiLayouter) << c.name;
        // Comparing both pointers also checks that the unused one is null: the pad row expects
        // layout_pad here and nullptr in single.
        EXPECT_EQ(inner.multi, c.multi) << c.name;
        EXPECT_EQ(inner.single, c.single) << c.name;
        // The element itself, its span kept.
        EXPECT_EQ(&inner.content.header(), &c.elem.header()) << c.name;
        EXPECT_EQ(inner.content.span(), at) << c.name;
        expect_only_body(b, c.single != nullptr, c.name);
    }
}

// The rotated block is collected as "block" although the chain says breakable: true, since its own
// false wins. The table block has no value of its own, so it is "breakable" under an empty chain
// and turns into "block" once a set rule says false.
TEST(LayoutElemsRules, SingleRegionBlocksNeverBreakMultiRegionOnesFollowSetRules) {
    TestEngine t;
    Styles breakable;
    breakable.push_back(entry(BlockElem::kElement, kBlockBreakableField, true));
    Styles unbreakable;
    unbreakable.push_back(entry(BlockElem::kElement, kBlockBreakableField, false));
    // The rules run under an empty chain and the set rules come in later, at collection. The
    // difference between the two blocks must therefore be stored in the blocks themselves.
    const Content rotated = rotate_rule_paged(content_new<RotateElem>({.body = body_text()}), t.engine, StyleChain()).value();
    const Content table = table_rule_paged(content_new<TableElem>({}), t.engine, StyleChain()).value();
    EXPECT_EQ(testing::collected_as(t.engine, rotated, StyleChain(breakable, nullptr)), "block");
    EXPECT_EQ(testing::collected_as(t.engine, table, StyleChain()), "breakable");
    EXPECT_EQ(testing::collected_as(t.engine, table, StyleChain(unbreakable, nullptr)), "block");
}

TEST(LayoutElemsRules, TheWrappingBlockTakesBlockSetRules) {
    TestEngine t;
    // Has to come before layout_single_block, which lays out the moved body through what is
    // installed here.
    testing::install_layout_stand_in(t);
    Styles red;
    // The fill is black although the styles are named red. That does not matter to the check, as
    // the dump shows that a fill exists and not its colour.
    red.push_back(entry(BlockElem::kElement, 3, BlockFill(Paint::black())));
    // The rule itself gets an empty chain. The fill comes in when layout_single_block reads the
    // block's unset fields under the chain with the set rule.
    const Content moved = move_rule_paged(content_new<MoveElem>({.body = body_text()}), t.engine, StyleChain()).value();
    Locator locator = locator_root();
    // With expansion off on both axes the frame takes the size of its content, so the dump says
    // 40x10 and not the 200x100 of the region.
    SourceResult<Frame> frame = layout_single_block(moved, t.engine, locator, StyleChain(red, nullptr),
                                                    LayoutRegion{Size{Abs::pt(200), Abs::pt(100)}, {false, false}});
    ASSERT_TRUE(frame) << testing::only_error(frame);
    // The fill under the moved body, which the stand-in laid out.
    EXPECT_EQ(testing::probe_frame_dump(*frame), "soft 40x10 [fill, line]");
}

// The cell rules: the body padded by the inset and aligned by the alignment,
// each its own value or else the innermost set rule on the cell.
template <class Cell>
void check_cell_rule(NativeRuleFn rule, const char* family) {
    TestEngine t;
    const Content body = body_text();
    using Inset = Smart<Sides<Rel>>;
    // Just the left side is given. The other three are nullopt, which the pad checks at the end of
    // the loop expect to come out as explicit zeros and not as unset fields.
    const Inset left5 = Inset::custom(Sides<Rel>{rel_pt(5), std::nullopt, std::nullopt, std::nullopt});
    const Alignment center = Alignment::h(HAlignment::Center);
    // The own fields are optionals around a Smart, which gives two kinds of empty: nullopt leaves
    // the field to the set rules, while auto is a value of the cell's own and ends the lookup.
    struct Case {
        const char* what;
        std::optional<Inset> own_inset;
        std::optional<Smart<Alignment>> own_align;
        std::vector<StyleEntry> set;
        std::optional<Rel> pad_left; // none: no pad
        std::optional<Alignment> align;  // none: unstyled
    };
    std::vector<Case> cases;
    cases.push_back({"auto inset and align", Inset::auto_(), Smart<Alignment>::auto_(), {}, std::nullopt, std::nullopt});
    cases.push_back({"nothing set", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt});
    // An inset of zero on all sides counts as no inset, so the body must come back without a pad
    // around it.
    cases.push_back({"zero inset", Inset::custom(Sides<Rel>::splat(rel_pt(0))), std::nullopt, {}, std::nullopt,
                     std::nullopt});
    cases.push_back({"left 5pt, centred", left5, Smart<Alignment>::custom(center), {}, rel_pt(5), center});
    // Expects the same as the case before, but both values come from set rules on the cell, which
    // shows that the two sources are treated alike.
    cases.push_back({"from set rules", std::nullopt, std::nullopt,
                     {entry(Cell::kElement, kCellInsetField, left5),
                      entry(Cell::kElement, kCellAlignField, Smart<Alignment>::custom(center))},
                     rel_pt(5), center});
    // The cell's own auto hides the 5pt set rule. If the rule took auto for an unset field, the
    // body would come back with 5pt of padding on the left.
    cases.push_back({"own auto over a set inset", Inset::auto_(), std::nullopt,
                     {entry(Cell::kElement, kCellInsetField, left5)}, std::nullopt, std::nullopt});
    // The result is taken apart from the outside in: first the alignment style if one is expected,
    // then the pad, then the body. An alignment placed inside the pad would fail the first check.
    for (Case& c : cases) {
        // The cell gets the same body that is compared later, so shares_block_with can tell
        // whether the rule passed that content on or built a new one.
        typename Cell::Fields f{body};
        f.inset = c.own_inset;
        f.align = c.own_align;
        Styles set;
        // Moves the entries out of the case, which is why the loop takes Case by non-const
        // reference. A case can be run once.
        for (StyleEntry& e : c.set) set.push_back(std::move(e));
        Content out = rule(content_new<Cell>(std::move(f)), t.engine, StyleChain(set, nullptr)).value();
        if (c.align) {
            ASSERT_TRUE(content_is<StyledElem>(out)) << family << ": " << c.what;
            const StyledElem::Fields& styled = content_fields<StyledElem>(out);
            ASSERT_EQ(styled.styles.size(), 1u);
            const Property& p = styled.styles[0].style.property();
            // The alignment comes back as a style on AlignElem and no longer on the cell, so it
            // acts on the body in the way an align set rule would.
            EXPECT_EQ(p.element, &AlignElem::kElement);
            ASSERT_NE(p.value.get_if<Alignment>(), nullptr);
            EXPECT_EQ(*p.value.get_if<Alignment>(), *c.align);
            out = styled.child;
        }
        if (!c.pad_left) {
            // With neither padding nor alignment the rule returns the body itself. With alignment
            // alone, the body is the direct child of the styled element.
            EXPECT_TRUE(out.shares_block_with(body)) << family << ": " << c.what;
            continue;
        }
        ASSERT_TRUE(content_is<PadElem>(out)) << family << ": " << c.what;
        const PadElem::Fields& pad = content_fields<PadElem>(out);
        EXPECT_EQ(pad.left, std::optional<Rel>(*c.pad_left));
        // Sides missing from the inset are written as zero: left 5pt with three sides left out
        // gives 5pt, 0, 0 and 0.
        EXPECT_EQ(pad.top, std::optional<Rel>(Rel{}));
        EXPECT_EQ(pad.right, std::optional<Rel>(Rel{}));
        EXPECT_EQ(pad.bottom, std::optional<Rel>(Rel{}));
        EXPECT_TRUE(pad.body.shares_block_with(body));
    }
}

TEST(LayoutElemsRules, CellsArePaddedByTheirInsetAndAligned) {
    check_cell_rule<TableCell>(&table_cell_rule_paged, "table");
    check_cell_rule<GridCell>(&grid_cell_rule_paged, "grid");
}

// Align folds its own alignment over the one in effect; hide marks its body.
TEST(LayoutElemsRules, AlignFoldsOverTheAlignmentInEffectAndHideMarks) {
    TestEngine t;
    Styles centred;
    // Center and Horizon both differ from the defaults, start and top, so a part taken from the
    // chain cannot be mistaken for a default.
    centred.push_back(entry(AlignElem::kElement, kAlignAlignmentField, Alignment::both(HAlignment::Center, VAlignment::Horizon)));
    const StyleChain chain(centred, nullptr);
    struct Case {
        const char* what;
        std::optional<Alignment> own;
        Alignment expected;
    };
    // The fold works per axis. Left over center and horizon gives left and horizon, bottom over
    // the same pair gives center and bottom, and an own value with both parts replaces the pair.
    const Case cases[] = {
        {"left only", Alignment::h(HAlignment::Left), Alignment::both(HAlignment::Left, VAlignment::Horizon)},
        {"bottom only", Alignment::v(VAlignment::Bottom), Alignment::both(HAlignment::Center, VAlignment::Bottom)},
        {"both parts", Alignment::both(HAlignment::Right, VAlignment::Bottom),
         Alignment::both(HAlignment::Right, VAlignment::Bottom)},
        {"none of its own", std::nullopt, Alignment::both(HAlignment::Center, VAlignment::Horizon)},
    };
    for (const Case& c : cases) {
        const Content out =
            align_rule_paged(content_new<AlignElem>({c.own, body_text()}), t.engine, chain).value();
        // Holds even for the case with no alignment of its own, where the style repeats the value
        // already in effect.
        ASSERT_TRUE(content_is<StyledElem>(out)) << c.what;
        const Property& p = content_fields<StyledElem>(out).styles[0].style.property();
        ASSERT_NE(p.value.get_if<Alignment>(), nullptr) << c.what;
        EXPECT_EQ(*p.value.get_if<Alignment>(), c.expected) << c.what;
    }
    // Unstyled: the default start and top under the own value.
    const Content plain = align_rule_paged(content_new<AlignElem>({Alignment::h(HAlignment::Right), body_text()}),
                                           t.engine, StyleChain())
                              .value();
    EXPECT_EQ(*content_fields<StyledElem>(plain).styles[0].style.property().value.get_if<Alignment>(),
              Alignment::both(HAlignment::Right, VAlignment::Top));

    const Content hidden = hide_rule(content_new<HideElem>({body_text()}), t.engine, StyleChain()).value();
    ASSERT_TRUE(content_is<StyledElem>(hidden));
    const Styles& marks = content_fields<StyledElem>(hidden).styles;
    // Hiding keeps the body and attaches a style, so the flag is read by placing the returned
    // styles on an otherwise empty chain. The next check shows that the flag is off without them.
    EXPECT_TRUE(style_get_concealed(StyleChain(marks, nullptr)));
    EXPECT_FALSE(style_get_concealed(StyleChain()));
}

} // namespace glyve::layout_elems_rule_test
