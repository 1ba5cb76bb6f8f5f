/*
 * Checks math layout on items built by hand, comparing positions and widths in pt within `kTol`.
 * Each test that lays out items makes its own `MathRig`, so it begins with one font on the stack
 * and no fragments. `layout_math_item` leaves its output in `ctx.fragments`, so tests that go
 * through it several times clear the list or look at its end. The row tests also feed plain boxes
 * straight to `cells_to_line_frame`, where the expected numbers can be worked out by hand. The
 * delimiter tests read the stretch targets back out of the items that were laid out.
 */
#include "glyve-layout/src/math/context.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/math/fragment/frame_fragment.hpp"
#include "glyve-layout/src/math/testing/box_fragment.hpp"
#include "glyve-layout/src/math/testing/math_fonts.hpp"
#include "glyve-library/src/layout/align.hpp"

namespace glyve::math_context_test {
namespace {

using testing::box_fragment;
using testing::kTol;
using testing::MathHost;
using testing::pt;
using testing::TextChain;

// The order of members matters: `ctx` is initialised with a reference to `host.engine`, so `host`
// must be built first. The one font given here makes `ctx.font()` valid from the start.
struct MathRig {
    MathHost host;
    TextChain styles{testing::math_families(), 10};
    MathContext ctx{host.engine, LayoutRegion{}, {testing::font_from_file(testing::kNewCMMath)}, {}};
};

// The class goes into both the payload and the header, so the two agree.
MathItem glyph(const StyleChain& chain, const char* text, MathClass cls = MathClass::Normal) {
    GlyphPayload p;
    p.text = Str(text);
    p.math_class = cls;
    return math_component(math_header_new(chain, math_class_byte(cls), Span::detached()), std::move(p), chain);
}

MathItem group(const StyleChain& chain, MathItemList items) {
    return math_component(math_header_new(chain, kMathClassNone, Span::detached()), GroupPayload{std::move(items)},
                          chain);
}

// Takes the items one by one so that rvalues are moved in; a braced list would copy its elements.
template <class... T>
MathItemList list_of(T&&... items) {
    MathItemList out;
    (out.push_back(std::forward<T>(items)), ...);
    return out;
}


// The x of each top-level item in frame order. A fragment whose frame holds no item, such as a
// space, has no entry, so indices count what is drawn and not fragments.
std::vector<double> child_xs(const Frame& frame) {
    std::vector<double> xs;
    for (const PositionedItem& item : frame_items(frame)) xs.push_back(item.first.x.to_pt());
    return xs;
}

TEST(MathContext, EmptyGroupMergesIntoZeroTextLikeFrame) {
    MathRig r;
    const MathItem empty = group(r.styles.chain, {});
    SourceResult<MathFragment> f = layout_item_to_fragment(r.ctx, empty, r.styles.chain);
    ASSERT_TRUE(f);
    const auto* frame = std::get_if<FrameFragment>(&f.value());
    ASSERT_TRUE(frame);
    // No fragment speaks against it, so the merge of an empty run counts as text-like.
    EXPECT_TRUE(frame->text_like);
    EXPECT_EQ(pt(fragment_width(f.value())), 0);
    EXPECT_EQ(pt(fragment_height(f.value())), 0);
    // Merging takes its fragments out of the context again.
    EXPECT_TRUE(r.ctx.fragments.empty());
}

TEST(MathContext, LoneGlyphStaysGlyphAndAGroupOfOneKeepsItsItalics) {
    MathRig r;
    const MathItem f_glyph = glyph(r.styles.chain, "\U0001D453"); // italic f: a wide italics correction
    SourceResult<MathFragment> lone = layout_item_to_fragment(r.ctx, f_glyph, r.styles.chain);
    ASSERT_TRUE(lone);
    const auto* g = std::get_if<GlyphFragment>(&lone.value());
    ASSERT_TRUE(g);
    // Were the correction zero, the comparison further down could pass on a frame that had lost
    // it.
    ASSERT_GT(pt(g->italics_correction), 0);

    const MathItem one = group(r.styles.chain, list_of(glyph(r.styles.chain, "\U0001D453")));
    // Goes through the dispatch on purpose: `layout_item_to_fragment` would open the group and
    // hand back the lone glyph instead of a frame.
    ASSERT_TRUE(layout_math_item(r.ctx, one, r.styles.chain));
    ASSERT_EQ(r.ctx.fragments.size(), 1u);
    const auto* frame = std::get_if<FrameFragment>(&r.ctx.fragments[0]);
    ASSERT_TRUE(frame);
    EXPECT_NEAR(pt(frame->italics_correction), pt(g->italics_correction), kTol);
    // The dispatch makes a plain frame of a group, even when a single glyph is all it holds.
    EXPECT_FALSE(frame->text_like);
}

TEST(MathContext, MergedGlyphsAreTextLikeUnlessAFrameIsNot) {
    MathRig r;
    // Two children are needed to reach the merge, as a run of one is returned unmerged.
    const MathItem plain = group(r.styles.chain, list_of(glyph(r.styles.chain, "a"), glyph(r.styles.chain, "b")));
    SourceResult<MathFragment> merged = layout_item_to_fragment(r.ctx, plain, r.styles.chain);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(std::get<FrameFragment>(merged.value()).text_like);

    // A nested group becomes a frame fragment that is not text-like.
    const MathItem mixed =
        group(r.styles.chain,
              list_of(glyph(r.styles.chain, "a"), group(r.styles.chain, list_of(glyph(r.styles.chain, "b")))));
    // The outer group is opened, so its run is a glyph and the inner group's frame; that one frame
    // makes the merged result not text-like.
    SourceResult<MathFragment> not_text = layout_item_to_fragment(r.ctx, mixed, r.styles.chain);
    ASSERT_TRUE(not_text);
    EXPECT_FALSE(std::get<FrameFragment>(not_text.value()).text_like);
}

TEST(MathContext, ChildWithAnotherFontListGetsItsOwnFont) {
    MathRig r;
    TextChain same(testing::math_families(), 10);
    // Fallback is switched off, so no other family can stand in for the missing one and the lookup
    // has to fail.
    TextChain nope({testing::font_family("nope")}, 10,
                   {testing::text_entry(kTextFallbackField, false)});
    // The same list: laid out with the current font, no lookup.
    const MathItem same_child = group(r.styles.chain, list_of(glyph(same.chain, "a")));
    // `same` is a chain of its own with an equal family list, so it is the comparison of the lists
    // that keeps the current font.
    EXPECT_TRUE(layout_items_to_fragments(r.ctx, same_child, r.styles.chain));
    // Another list: its math font is looked up, and there is none.
    const MathItem other = group(r.styles.chain, list_of(glyph(nope.chain, "a")));
    SourceResult<MathRun> failed = layout_items_to_fragments(r.ctx, other, r.styles.chain);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error()[0].message.view(), "no font could be found");
    // The lookup failed before anything was pushed, so just the rig's font is there.
    EXPECT_EQ(r.ctx.fonts.size(), 1u);
    // Another list with a font: the child lays out and the stack is restored.
    TextChain cm10({testing::font_family("new computer modern")}, 10);
    const MathItem switched = group(r.styles.chain, list_of(glyph(cm10.chain, "a")));
    SourceResult<MathRun> ok = layout_items_to_fragments(r.ctx, switched, r.styles.chain);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.value().size(), 1u);
    // Here a font was pushed for the child and popped again once it was laid out.
    EXPECT_EQ(r.ctx.fonts.size(), 1u);
}

TEST(MathContext, FontChoiceAndTheMathFlag) {
    MathRig r;
    TextChain nope({testing::font_family("nope")}, 10, {testing::text_entry(kTextFallbackField, false)});
    SourceResult<Font> none = math_font_for_styles(r.host.engine, nope.chain, Span::detached());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error()[0].message.view(), "no font could be found");

    SourceResult<Font> math = math_font_for_styles(r.host.engine, r.styles.chain, Span::detached());
    ASSERT_TRUE(math);
    check_math_font_flag(math.value().info().flags, r.host.engine, Span::detached());
    // Also the starting point for the count below: the one warning found there must come from the
    // second check.
    EXPECT_TRUE(r.host.test.sink.warnings.empty());
    // Loaded by path, so the flag check gets a text font without any family lookup in between.
    const Font& text_font = testing::font_from_file(testing::kMathStored + "/LibertinusSerif-Regular.otf");
    check_math_font_flag(text_font.info().flags, r.host.engine, Span::detached());
    ASSERT_EQ(r.host.test.sink.warnings.size(), 1u);
    EXPECT_EQ(r.host.test.sink.warnings[0].message.view(), "current font is not designed for math");
    ASSERT_EQ(r.host.test.sink.warnings[0].hints.size(), 1u);
    EXPECT_EQ(r.host.test.sink.warnings[0].hints[0].text.view(), "rendering may be poor");
}

TEST(MathRows, CellsAgainstAlignmentPoints) {
    struct Case {
        // `starts` holds the x at which each cell should begin, and `width` the end of the last
        // cell, which can lie short of the last point.
        const char* name;
        std::vector<double> widths;
        std::vector<double> points;
        RowAlternation alternation;
        std::vector<double> starts;
        double width;
    };
    const Case cases[] = {
        {"alternating from right",
         {10, 20, 30, 40},
         {100, 200, 300, 400},
         RowAlternation::Right,
         {90, 100, 270, 300},
         340},
        {"fewer points than cells", {10, 20, 30}, {50}, RowAlternation::Right, {40, 50, 70}, 100},
        {"no points", {10, 20}, {}, RowAlternation::Right, {0, 10}, 30},
        {"none starts at the previous point", {10, 20}, {100, 200}, RowAlternation::None, {0, 100}, 120},
    };
    for (const Case& c : cases) {
        std::vector<MathRun> cells;
        for (double w : c.widths) {
            MathRun run;
            // Each box rises 5 above the baseline and reaches 2 below it, hence the height of 7
            // and the baseline at 5 in every case.
            run.push_back(box_fragment(w, 5, 2));
            // Tags add neither width nor ascent.
            run.emplace_back(TagFragment{Tag::end(Location{}, Hash128{})});
            cells.push_back(std::move(run));
        }
        std::vector<Abs> points;
        for (double p : c.points) points.push_back(Abs::pt(p));
        // With widths 10, 20, 30 and the single point 50, cell 0 ends at 50 and so starts at 40.
        // Cell 1 has no point and follows on at 50, cell 2 at 70, and the line ends at 100. With
        // None, a cell starts at the point before it: 0, then 100.
        const Frame line = cells_to_line_frame(std::move(cells), points, c.alternation);
        EXPECT_NEAR(line.size.width.to_pt(), c.width, kTol) << c.name;
        EXPECT_NEAR(line.size.height.to_pt(), 7, kTol) << c.name;
        EXPECT_NEAR(line.baseline->to_pt(), 5, kTol) << c.name;
        // Each box frame is empty and inlined away; the tags mark where each
        // cell ended.
        std::vector<double> tag_x;
        for (const PositionedItem& item : frame_items(line)) {
            if (std::holds_alternative<Tag>(item.second)) tag_x.push_back(item.first.x.to_pt());
        }
        ASSERT_EQ(tag_x.size(), c.starts.size()) << c.name;
        for (std::size_t k = 0; k < c.starts.size(); ++k) {
            // The tag stands after the box, so it sits at the cell's start plus its width: 90 + 10
            // = 100 for the first cell of the first case, which is exactly its point.
            EXPECT_NEAR(tag_x[k], c.starts[k] + c.widths[k], kTol) << c.name << " cell " << k;
        }
    }
}

TEST(MathRows, TwoRowsAlignAtTheFirstPointAndAMovedSpaceStaysLeft) {
    MathRig r;
    const StyleChain& s = r.styles.chain;
    // Builds a relation that opens a right-hand cell: its left space is set, and `after_align`
    // marks that space as belonging to the cell before it.
    auto relation = [&](const char* text) {
        MathItem eq = glyph(s, text, MathClass::Relation);
        eq.component()->header.lspace = 0.2778;
        eq.component()->header.after_align = true;
        return eq;
    };
    std::vector<MathItemList> rows;
    rows.push_back(list_of(glyph(s, "a"), group(s, list_of(relation("="), glyph(s, "b")))));
    // Two letters against one give the left cells different widths, so the narrower one has to be
    // shifted right to end at the shared point.
    rows.push_back(
        list_of(group(s, list_of(glyph(s, "c"), glyph(s, "c"))), group(s, list_of(relation("="), glyph(s, "d")))));

    // Lays out the first row by itself to look at its runs. The rows are taken by const reference,
    // so they can be laid out again below.
    SourceResult<std::vector<MathRun>> cells = layout_row_cells(r.ctx, rows[0], s);
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells.value().size(), 2u);
    // The relation's space ends the left cell; the right cell opens with the
    // relation itself.
    ASSERT_EQ(cells.value()[0].size(), 2u);
    ASSERT_TRUE(std::holds_alternative<SpaceFragment>(cells.value()[0][1]));
    // 0.2778em at 10pt.
    EXPECT_NEAR(pt(std::get<SpaceFragment>(cells.value()[0][1]).width), 2.778, kTol);
    // A space fragment in this place would mean the relation's left space was set twice.
    EXPECT_TRUE(std::holds_alternative<GlyphFragment>(cells.value()[1][0]));

    SourceResult<MathFrameBuilder> built = layout_multiline(r.ctx, rows, s);
    ASSERT_TRUE(built);
    const MathFrameBuilder& b = built.value();
    ASSERT_EQ(b.rows.size(), 2u);
    // Both rows' right cells start at the first point: the widest left cell.
    const double first_point = std::max(child_xs(b.rows[0].first).at(1), child_xs(b.rows[1].first).at(2));
    // The moved space draws nothing, so the relation is item 1 after the single letter in the
    // first row and item 2 after two letters in the second.
    EXPECT_NEAR(child_xs(b.rows[0].first).at(1), first_point, kTol);
    EXPECT_NEAR(child_xs(b.rows[1].first).at(2), first_point, kTol);
    // Rows are stacked with the leading (0.65em) between them.
    const Frame& top = b.rows[0].first;
    // The first row starts at y 0, so the second starts at the first one's height plus 0.65 *
    // 10pt.
    EXPECT_NEAR(b.rows[1].second.y.to_pt(), top.size.height.to_pt() + 6.5, kTol);
    // The leading stands between rows and not after the last, so the total ends at the bottom of
    // the second row.
    EXPECT_NEAR(b.size.height.to_pt(), b.rows[1].second.y.to_pt() + b.rows[1].first.size.height.to_pt(), kTol);

    // The builder is passed as an lvalue and therefore copied, which keeps `b` and `top` readable
    // afterwards.
    const Frame finished = math_frame_builder_finish(built.value(), true);
    ASSERT_TRUE(finished.baseline);
    EXPECT_NEAR(finished.baseline->to_pt(), top.baseline->to_pt(), kTol);
}

TEST(MathRows, RowsWithoutPointsFollowTheAlignmentAndScriptsLeadTighter) {
    MathRig r;
    struct Case {
        const char* name;
        std::optional<HAlignment> align;
        MathSize size;
        // 0 leaves the narrow row at the left edge, 0.5 centres it, and 1 makes it end where the
        // wide row ends.
        double x_of_narrow; // as a share of the difference in width
        double leading;     // pt
    };
    // 10pt text with a leading of 0.65em gives 6.5pt. Script size brings the text down to 7pt,
    // where the leading is a quarter of the size, 1.75pt.
    const Case cases[] = {
        {"start, text size", std::nullopt, MathSize::Text, 0, 6.5},
        {"centre", HAlignment::Center, MathSize::Text, 0.5, 6.5},
        {"end, script size: a quarter of 7pt", HAlignment::End, MathSize::Script, 1, 1.75},
    };
    for (const Case& c : cases) {
        std::vector<StyleEntry> more;
        // Without an entry the chain falls back to the default alignment, which the first case
        // expects to behave like start.
        if (c.align) {
            more.push_back(StyleEntry(Style(Property{&AlignElem::kElement, kAlignAlignmentField,
                                                     PropertyValue::of(Alignment::h(*c.align)), Span::detached()})));
        }
        more.push_back(StyleEntry(equation_style_property(kEquationSizeField, c.size)));
        TextChain styles(testing::math_families(), 10, std::move(more));
        const StyleChain& s = styles.chain;
        std::vector<MathItemList> rows;
        rows.push_back(list_of(glyph(s, "a")));
        // The three letters are one group and thus one cell. With one cell per row there are no
        // alignment points, and the rows are aligned as wholes.
        rows.push_back(list_of(group(s, list_of(glyph(s, "a"), glyph(s, "a"), glyph(s, "a")))));
        SourceResult<MathFrameBuilder> built = layout_multiline(r.ctx, rows, s);
        ASSERT_TRUE(built) << c.name;
        const MathFrameBuilder& b = built.value();
        const double narrow = b.rows[0].first.size.width.to_pt();
        const double wide = b.rows[1].first.size.width.to_pt();
        // Rows of equal width would make the expected x zero for every alignment and the check
        // empty.
        ASSERT_GT(wide, narrow);
        EXPECT_NEAR(b.rows[0].second.x.to_pt(), c.x_of_narrow * (wide - narrow), kTol) << c.name;
        // The first row lies at y 0, so taking its height from the second row's y leaves the
        // leading.
        EXPECT_NEAR(b.rows[1].second.y.to_pt() - b.rows[0].first.size.height.to_pt(), c.leading, kTol) << c.name;
    }
}

TEST(MathDispatch, SpacesOfComponentsSpacingsAndSpaceItems) {
    MathRig r;
    const StyleChain& s = r.styles.chain;
    MathItem zero = glyph(s, "a");
    // A space that is set to zero still appends no fragment, so the glyph stands alone.
    zero.component()->header.lspace = 0.0;
    zero.component()->header.rspace = 0.0;
    ASSERT_TRUE(layout_math_item(r.ctx, zero, s));
    EXPECT_EQ(r.ctx.fragments.size(), 1u);

    r.ctx.fragments.clear();
    MathItem spaced = glyph(s, "+", MathClass::Binary);
    spaced.component()->header.lspace = 0.2222;
    spaced.component()->header.rspace = 0.2222;
    ASSERT_TRUE(layout_math_item(r.ctx, spaced, s));
    // Left space, glyph, right space, in that order; indices 0 and 2 below rely on it.
    ASSERT_EQ(r.ctx.fragments.size(), 3u);
    EXPECT_NEAR(pt(std::get<SpaceFragment>(r.ctx.fragments[0]).width), 2.222, kTol);
    EXPECT_NEAR(pt(std::get<SpaceFragment>(r.ctx.fragments[2]).width), 2.222, kTol);

    r.ctx.fragments.clear();
    // The spacing brings its own font size: 1pt + 0.5em at 8pt is 5pt. Measured at the chain's
    // 10pt it would be 6pt.
    ASSERT_TRUE(layout_math_item(r.ctx, MathItem(MathSpacing{Length{Abs::pt(1), Em::of(0.5)}, Abs::pt(8)}), s));
    ASSERT_TRUE(layout_math_item(r.ctx, MathItem(MathSpace{}), s));
    ASSERT_EQ(r.ctx.fragments.size(), 2u);
    EXPECT_NEAR(pt(std::get<SpaceFragment>(r.ctx.fragments[0]).width), 5, kTol);
    // A space item takes its width from the current math font, in em, so the expected value is
    // read from that font too.
    const double space_em = r.ctx.font().math_constants().space_width;
    EXPECT_NEAR(pt(std::get<SpaceFragment>(r.ctx.fragments[1]).width), space_em * 10, kTol);
}

TEST(MathText, GlyphRunIsOneTextLikeFragmentAndDropsWhatNoFontHas) {
    MathRig r;
    const StyleChain& s = r.styles.chain;
    // Lays the text out in an emptied context and gives the width of the one frame it should
    // leave.
    auto run_width = [&](const char* text) {
        r.ctx.fragments.clear();
        const MathItem item =
            math_component(math_header_new(s, kMathClassNone, Span::detached()), NumberPayload{Str(text)}, s);
        EXPECT_TRUE(layout_math_item(r.ctx, item, s));
        EXPECT_EQ(r.ctx.fragments.size(), 1u);
        const auto* f = std::get_if<FrameFragment>(&r.ctx.fragments.back());
        EXPECT_TRUE(f && f->text_like);
        // No real width is negative, so a missing frame also fails the comparisons made with the
        // result.
        return f ? pt(f->frame.size.width) : -1.0;
    };
    const double one = run_width("1");
    const double two = run_width("2");
    EXPECT_GT(one, 0);
    // The glyphs are set next to each other with nothing between them, so their widths add up.
    EXPECT_NEAR(run_width("12"), one + two, kTol);
    // The character in the middle is private-use and has no glyph to set; dropping it must leave
    // no gap and no extra fragment.
    EXPECT_NEAR(run_width("1\U000F0000" "2"), one + two, kTol);
}

// Delimited groups: the targets written into the layout's copy of the IR.
struct Delimiters {
    // A glyph with a vertical stretch request, which is where layout writes its target. `target`
    // dereferences that request, so delimiters given to it have to come from here.
    static MathItemPtr fence(const StyleChain& s, const char* text, MathClass cls) {
        MathItem g = glyph(s, text, cls);
        g.component()->get<GlyphPayload>()->vertical = StretchRequest::plain(1.0, Abs::zero(), 0.1, true);
        return math_item_box(std::move(g));
    }
    // `balanced` ends up in `from_lr`, which decides whether the target is balanced around the
    // math axis or is the body's plain height.
    static MathItem delimited(const StyleChain& s, MathItemPtr body, bool balanced) {
        DelimitedPayload d;
        d.open = fence(s, "(", MathClass::Opening);
        d.close = fence(s, ")", MathClass::Closing);
        d.body = std::move(body);
        d.from_lr = balanced;
        return math_component(math_header_new(s, kMathClassNone, Span::detached()), std::move(d), s);
    }
    // Reads the target from the item itself, after layout. The side asked for must exist: the
    // parts of a shared list below have just one delimiter each.
    static std::optional<Length> target(const MathItem& group, bool open) {
        const DelimitedPayload& d = *group.component()->get<DelimitedPayload>();
        const MathItemPtr& end = open ? d.open : d.close;
        return end->component()->get<GlyphPayload>()->vertical->length_a;
    }
};

TEST(MathDelimited, TargetsFromTheBody) {
    MathRig r;
    const StyleChain& s = r.styles.chain;
    const MathItem empty = Delimiters::delimited(s, math_item_box(group(s, {})), true);
    ASSERT_TRUE(layout_math_item(r.ctx, empty, s));
    // Checked before it is read: a body without content still has to produce a target, and that
    // target is zero.
    ASSERT_TRUE(Delimiters::target(empty, true));
    EXPECT_EQ(Delimiters::target(empty, true)->abs.to_pt(), 0);
    EXPECT_EQ(Delimiters::target(empty, false)->abs.to_pt(), 0);

    // The body's own height, and the axis-balanced extent.
    r.ctx.fragments.clear();
    // The body is first laid out alone, so that the expected targets come from its measured ascent
    // and descent.
    const MathItem x_alone = glyph(s, "\U0001D465");
    ASSERT_TRUE(layout_math_item(r.ctx, x_alone, s));
    // A copy, since later layouts append to the same vector and could leave a reference dangling.
    const MathFragment x = r.ctx.fragments.back();
    const double axis = r.ctx.font().math_constants().axis_height * 10;
    // Twice the larger reach from the axis. With ascent 4.4, descent 0.1 and axis 2.5, the body
    // reaches 1.9 above and 2.6 below the axis, which gives 5.2 against a plain height of 4.5.
    const double balanced = 2 * std::max(pt(fragment_ascent(x)) - axis, pt(fragment_descent(x)) + axis);

    const MathItem plain = Delimiters::delimited(s, math_item_box(glyph(s, "\U0001D465")), false);
    ASSERT_TRUE(layout_math_item(r.ctx, plain, s));
    EXPECT_NEAR(Delimiters::target(plain, true)->abs.to_pt(), pt(fragment_height(x)), kTol);
    const MathItem centred = Delimiters::delimited(s, math_item_box(glyph(s, "\U0001D465")), true);
    ASSERT_TRUE(layout_math_item(r.ctx, centred, s));
    EXPECT_NEAR(Delimiters::target(centred, false)->abs.to_pt(), balanced, kTol);
}

TEST(MathDelimited, MiddleDelimiterRelaysTheBodyAndSharedListsMeasureOnce) {
    MathRig r;
    const StyleChain& s = r.styles.chain;
    // The counter takes no context and runs on across groups, so the checks compare differences,
    // never totals.
    std::size_t before = math_delimited_body_layouts_for_testing();
    const MathItem no_mid = Delimiters::delimited(s, math_item_box(glyph(s, "a")), true);
    ASSERT_TRUE(layout_math_item(r.ctx, no_mid, s));
    EXPECT_EQ(math_delimited_body_layouts_for_testing() - before, 1u);

    MathItemPtr mid = Delimiters::fence(s, "|", MathClass::Fence);
    mid->component()->get<GlyphPayload>()->mid = true;
    MathItemList body_items;
    body_items.push_back(glyph(s, "a"));
    // Moves the item out of its box; `mid` is not used after this.
    body_items.push_back(std::move(*mid));
    body_items.push_back(glyph(s, "b"));
    const MathItem with_mid = Delimiters::delimited(s, math_item_box(group(s, std::move(body_items))), true);
    before = math_delimited_body_layouts_for_testing();
    ASSERT_TRUE(layout_math_item(r.ctx, with_mid, s));
    // One layout to find the body's height, and a second once the middle delimiter has its target
    // and can be stretched.
    EXPECT_EQ(math_delimited_body_layouts_for_testing() - before, 2u);
    const auto& items = with_mid.component()->get<DelimitedPayload>()->body;
    const MathItem& body = *std::get<MathItemPtr>(items);
    // Item 1 is the middle delimiter, between the two letters, and its target was written into the
    // body held by the group.
    EXPECT_TRUE(body.component()->get<GroupPayload>()->items[1].component()->get<GlyphPayload>()->vertical->length_a);

    // Two groups over one shared list of two pieces.
    IntrusivePtr<LrBody> shared = make_counted<LrBody>();
    shared->styles = s;
    shared->segments.push_back(glyph(s, "a"));
    shared->segments.push_back(glyph(s, "\u222B"));
    // Part 0 has just the opening delimiter and part 1 just the closing one, while both point at
    // the same list and pick their own piece by index.
    auto part = [&](std::size_t index) {
        DelimitedPayload d;
        if (index == 0) d.open = Delimiters::fence(s, "(", MathClass::Opening);
        else d.close = Delimiters::fence(s, ")", MathClass::Closing);
        d.body = LrShare{shared, index};
        d.from_lr = true;
        return math_component(math_header_new(s, kMathClassNone, Span::detached()), std::move(d), s);
    };
    const MathItem first = part(0);
    const MathItem second = part(1);
    before = math_delimited_body_layouts_for_testing();
    ASSERT_TRUE(layout_math_item(r.ctx, first, s));
    ASSERT_TRUE(layout_math_item(r.ctx, second, s));
    // Both pieces measured once, then each group's piece laid out.
    EXPECT_EQ(math_delimited_body_layouts_for_testing() - before, 4u);
    // The measured extent is kept on the shared list, so the second group finds it there, and both
    // delimiters get the same height even though their pieces differ.
    ASSERT_TRUE(shared->extent);
    EXPECT_NEAR(Delimiters::target(first, true)->abs.to_pt(), shared->extent->first.to_pt(), kTol);
    EXPECT_NEAR(Delimiters::target(second, false)->abs.to_pt(), shared->extent->first.to_pt(), kTol);
    // Rules out that the targets above agree merely because all of them are zero.
    EXPECT_GT(shared->extent->first.to_pt(), 0);
}

} // namespace
} // namespace glyve::math_context_test
