/*
 * Tests the flow from collection to finished frames. The collection tests fill a FlowFixture with
 * elements, collect them and compare the children as a line of words made by table; others check
 * errors, warnings and paragraph cache hits. The configuration tests call flow_config on hand-made
 * style chains and regions, without laying anything out. The last tests run layout_flow and check
 * how many frames come out and how high they are. Unless a test sets another size, text is 10pt,
 * so 1em is 10pt in the expected numbers.
 */
#include "glyve-layout/src/flow/flow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "glyve-layout/src/flow/collect.hpp"
#include "glyve-layout/src/flow/paragraph.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/columns.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/page.hpp"
#include "glyve-library/src/model/footnote.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-realize/src/realize.hpp"

namespace glyve {
namespace {

// Owns what the collected children point to: lines, blocks and placements are reached through
// pointers, so a result of collect may be read only while its fixture is alive. Successive collect
// calls share the arena and the locator.
struct FlowFixture {
    testing::ChildList list;
    FlowArena arena;
    SplitLocator locator{locator_root()};

    FlowFixture() {
        // The memo outlives a test. Emptying it keeps results cached by an earlier fixture out of
        // this one, which matters most where cache hits are counted.
        memo::clear();
        // Connects the test host to the real realization routine, for content that has to be
        // realized during layout.
        list.b.host.test.routines.realize = &realize;
    }
    Engine& engine() { return list.b.host.engine; }
    FlowFixture& par(std::string_view text) {
        list.add(content_new<ParElem>({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, std::nullopt, content_new<TextElem>({Str(text)})}));
        return *this;
    }
    FlowFixture& v(Spacing amount, std::optional<bool> weak = std::nullopt) {
        list.add(content_new<VElem>({amount, weak, std::nullopt}));
        return *this;
    }
    // The width decides where paragraphs break; the height of 500pt is merely the base size.
    // Errors are returned rather than asserted, because several tests expect them.
    SourceResult<std::vector<FlowChild>> collect(double width, FlowKind kind = FlowKind::Block) {
        return collect_flow_children(engine(), arena, locator,
                                     FlowCollectInput{list.pairs, Size{Abs::pt(width), Abs::pt(500)}, false, kind});
    }
};

// Four significant digits hide the rounding left over from em and raw unit conversion, so that
// 0.65em at 10pt prints as 6.5.
std::string pt(double raw) {
    std::ostringstream s;
    s.precision(4);
    s << raw / Abs::kRawPerPt;
    return s.str();
}

// One word per child: kind, then amount and weakness of spacing.
std::string table(const std::vector<FlowChild>& children) {
    std::string out;
    for (const FlowChild& c : children) {
        if (!out.empty()) out += " ";
        // The meaning of byte depends on the kind. For spacing and fractional spacing it is the
        // weakness and is printed; for a column break it is the weak flag, which the word leaves
        // out, so a test that cares must look at byte itself.
        switch (c.kind) {
        case FlowChild::Kind::Tag: out += "tag"; break;
        case FlowChild::Kind::Spacing: out += "sp" + pt(c.amount) + "w" + std::to_string(c.byte); break;
        case FlowChild::Kind::FrSpacing: out += "fr" + std::to_string(c.byte); break;
        case FlowChild::Kind::Line: out += "line"; break;
        case FlowChild::Kind::Block: out += c.block->fr ? "frblock" : "block"; break;
        case FlowChild::Kind::Breakable: out += "breakable"; break;
        case FlowChild::Kind::Flush: out += "flush"; break;
        case FlowChild::Kind::ColBreak: out += "colbreak"; break;
        default: out += "other"; break;
        }
    }
    return out;
}

TEST(FlowCollect, ParagraphLinesBetweenParagraphSpacing) {
    FlowFixture fx;
    fx.par("alpha beta gamma");
    // A width of 1pt gives every word a line of its own. Three lines have two leadings between
    // them, and the leading's weakness of 5 makes it give way to the paragraph spacing at 4.
    SourceResult<std::vector<FlowChild>> r = fx.collect(1);
    ASSERT_TRUE(r) << testing::only_error(r);
    // 1.2em and 0.65em at 10pt.
    EXPECT_EQ(table(*r), "sp12w4 line sp6.5w5 line sp6.5w5 line sp12w4");
}

TEST(FlowCollect, SpacingWeaknessAndFractions) {
    FlowFixture fx;
    // Explicit spacing is strong (0) unless marked weak (1), and the same holds for fractions. No
    // paragraph spacing shows up, as there is no paragraph.
    fx.v(testing::spacing_pt(5)).v(testing::spacing_pt(6), true).v(Spacing::of_fr(Fraction::of(1)));
    fx.v(Spacing::of_fr(Fraction::of(2)), true);
    fx.list.add(content_new<FlushElem>({}));
    fx.list.add(content_new<ColbreakElem>({true}));
    SourceResult<std::vector<FlowChild>> r = fx.collect(100);
    ASSERT_TRUE(r) << testing::only_error(r);
    EXPECT_EQ(table(*r), "sp5w0 sp6w1 fr0 fr1 flush colbreak");
    // The word for a column break does not tell weak from strong, so the flag is checked here.
    EXPECT_EQ(r->back().byte, 1);
}

// One page break fails the whole collection, although the paragraph before it is fine. The number
// of hints is asserted before the first one is read.
TEST(FlowCollect, PagebreakInAContainerFails) {
    FlowFixture fx;
    fx.par("a");
    fx.list.add(content_new<PagebreakElem>({std::nullopt, std::nullopt, std::nullopt}));
    SourceResult<std::vector<FlowChild>> r = fx.collect(100);
    ASSERT_FALSE(r);
    EXPECT_EQ(testing::only_error(r), "pagebreaks are not allowed inside of containers");
    ASSERT_EQ(r.error()[0].hints.size(), 1u);
    EXPECT_EQ(r.error()[0].hints[0].text.to_string(), "try using a `#colbreak()` instead");
}

// An element a block flow cannot take is no error: collection succeeds without a child for it and
// leaves one warning in the sink.
TEST(FlowCollect, OtherElementsWarnAndAreSkipped) {
    FlowFixture fx;
    fx.list.h(testing::spacing_pt(3));
    SourceResult<std::vector<FlowChild>> r = fx.collect(100);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->empty());
    ASSERT_EQ(fx.list.b.host.test.sink.warnings.size(), 1u);
    EXPECT_EQ(fx.list.b.host.test.sink.warnings[0].message.to_string(), "h was ignored during paged export");
}

// Inline content gets no paragraph spacing. Tags at its two ends become children of their own
// around the line, in their original order, instead of going into the line's frame.
TEST(FlowCollect, InlineModeKeepsOuterTagsOutsideTheLines) {
    FlowFixture fx;
    fx.list.add(tag_elem_new(Tag::end(Location{}, Hash128{1, 1})));
    fx.list.text("ab");
    fx.list.add(tag_elem_new(Tag::end(Location{}, Hash128{2, 2})));
    SourceResult<std::vector<FlowChild>> r = fx.collect(100, FlowKind::Inline);
    ASSERT_TRUE(r) << testing::only_error(r);
    EXPECT_EQ(table(*r), "tag line tag");
}

// Filled by counting_entry, a free function with no other way to report back. The optional tells
// "never called" from "called with no pairs".
std::optional<std::size_t> g_entry_pairs;

SourceResult<Fragment> counting_entry(Engine&, std::span<const Pair> children, SplitLocator&, StyleChain, Size, bool) {
    g_entry_pairs = children.size();
    return Fragment{};
}

TEST(FlowCollect, InlineModeOfOnlyTagsLaysOutNoPairs) {
    FlowFixture fx;
    fx.list.add(tag_elem_new(Tag::end(Location{}, Hash128{1, 1})));
    fx.list.add(tag_elem_new(Tag::end(Location{}, Hash128{2, 2})));
    g_entry_pairs.reset();
    set_inline_layout_for_testing(InlineLayoutFns{nullptr, &counting_entry});
    SourceResult<std::vector<FlowChild>> r = fx.collect(100, FlowKind::Inline);
    // Reset before the first assertion: a failing ASSERT leaves the test at once and would
    // otherwise keep the counting hook installed for later tests.
    set_inline_layout_for_testing({});
    ASSERT_TRUE(r) << testing::only_error(r);
    // Inline layout is still entered, but with zero pairs, because both tags were taken off the
    // ends beforehand.
    EXPECT_EQ(g_entry_pairs, std::optional<std::size_t>(0));
    EXPECT_EQ(table(*r), "tag tag");
}

// The outer optional is "not set", which leaves the choice to the styles and defaults; a Smart
// value inside is an explicit setting. Fields not named here stay unset.
Content block_of(std::optional<Smart<Spacing>> above, std::optional<Sizing> height = std::nullopt,
                 std::optional<bool> breakable = std::nullopt) {
    BlockElem::Fields f{};
    f.above = above;
    f.height = height;
    f.breakable = breakable;
    return content_new<BlockElem>(std::move(f));
}

// The first three words of each row belong to paragraph a and the last three to b; the block with
// its spacing above and below stands between them. Setting above changes that one side only: 2em
// become 20pt at weakness 3, which beats the paragraphs' 4, and a fraction gets weakness 2. A
// fractional height or breakable = false changes the kind of the child and leaves the spacing as
// it was.
TEST(FlowCollect, BlockSpacingAndKinds) {
    const Spacing two_em = Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::zero(), Em::of(2)}});
    struct Case {
        Content block;
        const char* table;
    };
    const Case cases[] = {
        {block_of(std::nullopt), "sp12w4 line sp12w4 sp12w4 breakable sp12w4 sp12w4 line sp12w4"},
        {block_of(Smart<Spacing>::custom(two_em)), "sp12w4 line sp12w4 sp20w3 breakable sp12w4 sp12w4 line sp12w4"},
        {block_of(Smart<Spacing>::custom(Spacing::of_fr(Fraction::of(1)))),
         "sp12w4 line sp12w4 fr2 breakable sp12w4 sp12w4 line sp12w4"},
        {block_of(std::nullopt, Sizing::of_fr(Fraction::of(1))),
         "sp12w4 line sp12w4 sp12w4 frblock sp12w4 sp12w4 line sp12w4"},
        {block_of(std::nullopt, std::nullopt, false), "sp12w4 line sp12w4 sp12w4 block sp12w4 sp12w4 line sp12w4"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts with an empty list and memo.
        FlowFixture fx;
        fx.par("a");
        fx.list.add(c.block);
        fx.par("b");
        SourceResult<std::vector<FlowChild>> r = fx.collect(100);
        ASSERT_TRUE(r) << testing::only_error(r);
        EXPECT_EQ(table(*r), c.table);
    }
}

// Covers which mixes of alignment, floating and scope are accepted. An unset alignment differs
// from an explicit auto: unset means start with no vertical position, while auto is refused unless
// the placement floats. A floating one needs auto, top or bottom vertically, so a purely
// horizontal alignment fails. In the last case both auto and the parent scope are wrong without
// floating, and the error about auto is the one reported.
TEST(FlowCollect, PlacementChecks) {
    using A = Smart<Alignment>;
    const std::optional<A> none;
    const A automatic = A::auto_();
    const A top_left = A::custom(Alignment::both(HAlignment::Left, VAlignment::Top));
    const A left = A::custom(Alignment::h(HAlignment::Left));
    const A horizon = A::custom(Alignment::v(VAlignment::Horizon));
    const A top = A::custom(Alignment::v(VAlignment::Top));
    const char* kAuto = "automatic positioning is only available for floating placement";
    const char* kVertical = "vertical floating placement must be `auto`, `top`, or `bottom`";
    const char* kParent = "parent-scoped positioning is currently only available for floating placement";
    struct Case {
        std::optional<A> alignment;
        bool float_;
        PlacementScope scope;
        const char* error; // null: accepted
        const char* placed; // align_x/align_y when accepted
    };
    const Case cases[] = {
        {none, false, PlacementScope::Column, nullptr, "start/none"},
        {top_left, false, PlacementScope::Column, nullptr, "start/start"},
        {left, false, PlacementScope::Column, nullptr, "start/none"},
        {automatic, false, PlacementScope::Column, kAuto, nullptr},
        {automatic, true, PlacementScope::Column, nullptr, "center/auto"},
        {horizon, true, PlacementScope::Column, kVertical, nullptr},
        {left, true, PlacementScope::Column, kVertical, nullptr},
        {top, true, PlacementScope::Parent, nullptr, "start/start"},
        {top, false, PlacementScope::Parent, kParent, nullptr},
        {automatic, false, PlacementScope::Parent, kAuto, nullptr},
    };
    const auto name = [](ResolvedAlignment a) {
        return a == ResolvedAlignment::Start ? "start" : a == ResolvedAlignment::Center ? "center" : "end";
    };
    for (const Case& c : cases) {
        FlowFixture fx;
        fx.list.add(content_new<PlaceElem>({c.alignment, c.scope, c.float_, std::nullopt, std::nullopt,
                                            std::nullopt, content_new<TextElem>({Str("x")})}));
        SourceResult<std::vector<FlowChild>> r = fx.collect(100);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(testing::only_error(r), c.error);
            // Compares pointers, not text, which works because the cases store the same kVertical
            // pointer. That error has no hint, the other two have one each.
            EXPECT_EQ(r.error()[0].hints.size(), c.error == kVertical ? 0u : 1u);
            continue;
        }
        ASSERT_TRUE(r) << testing::only_error(r);
        ASSERT_EQ(r->size(), 1u);
        const FlowPlacement& p = *r->front().placement;
        // align_y says something only when the kind is neither Auto nor None, so the kind is
        // looked at first.
        std::string y = p.y_kind == FlowPlacement::YAlign::Auto   ? "auto"
                        : p.y_kind == FlowPlacement::YAlign::None ? "none"
                                                                  : name(p.align_y);
        EXPECT_EQ(std::string(name(p.align_x)) + "/" + y, c.placed);
        EXPECT_NEAR(p.clearance.to_pt(), 15, 1e-9); // 1.5em at 10pt
    }
}

// The count adds up over time, so callers compare two readings rather than expect a fixed value. A
// cache that is not listed counts as 0 hits.
uint64_t paragraph_hits() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "layout paragraph") return c.stats.hits;
    return 0;
}

// The position is part of the paragraph's key: the same paragraph again in
// the same position is a cache hit, in another a miss.
TEST(FlowCollect, ParagraphPositions) {
    FlowFixture fx;
    fx.par("same");
    ASSERT_TRUE(fx.collect(100)); // first in its flow
    const uint64_t hits = paragraph_hits();

    fx.list.pairs.clear();
    fx.par("same").par("same"); // first, then after a paragraph
    ASSERT_TRUE(fx.collect(100));
    // The first paragraph finds the entry from the collection above; the second has the same text
    // but follows a paragraph, so it misses. Together that is one more hit, not two.
    EXPECT_EQ(paragraph_hits(), hits + 1);

    // Only the first-position entry again, then the paragraph after a
    // column break.
    memo::clear();
    fx.list.pairs.clear();
    fx.par("same");
    ASSERT_TRUE(fx.collect(100));
    const uint64_t before = paragraph_hits();
    fx.list.pairs.clear();
    fx.par("other");
    fx.list.add(content_new<ColbreakElem>({std::nullopt}));
    fx.par("same");
    ASSERT_TRUE(fx.collect(100));
    // "other" is new and misses. The one hit comes from "same", which therefore counts as first in
    // its flow again after the break.
    EXPECT_EQ(paragraph_hits(), before + 1);
}

// With 100pt the gutter is 10 + 5 = 15pt and two gutters leave 70pt for three columns. With an
// infinite width the request for three is dropped and the single column stays infinite.
TEST(FlowConfigTest, Columns) {
    Regions finite = Regions::one(Size{Abs::pt(100), Abs::pt(50)}, {false, false});
    FlowConfig three = flow_config(FlowKind::Block, StyleChain(), finite, 3, RelAbs{Ratio::of(0.1), Abs::pt(5)});
    EXPECT_EQ(three.columns.count, 3u);
    EXPECT_NEAR(three.columns.gutter.to_pt(), 15, 1e-9);
    EXPECT_NEAR(three.columns.width.to_pt(), 70.0 / 3, 1e-9);

    const double inf = std::numeric_limits<double>::infinity();
    Regions unbounded = Regions::one(Size{Abs::from_raw(inf), Abs::pt(50)}, {false, false});
    FlowConfig one = flow_config(FlowKind::Block, StyleChain(), unbounded, 3, RelAbs{Ratio::of(0.1), Abs::pt(5)});
    EXPECT_EQ(one.columns.count, 1u);
    EXPECT_TRUE(std::isinf(one.columns.width.to_raw()));
}

struct ConfigCase {
    const char* name;
    bool flipped;
    bool auto_width;
    FlowKind kind;
    double clearance_raw; // < 0: no line numbers
};

// A width of 75600 raw units gives 1965.6 and lies between the bounds. The flipped page uses its
// height as width, 106920 * 0.026 = 2779.92, also between them. An automatic width counts as 0 and
// ends at the lower bound. For block and inline flows the page styles make no difference, as no
// line numbers are configured.
TEST(FlowConfigTest, LineNumberClearanceFollowsThePageWidth) {
    // At 11pt: 0.75em is 8.25pt (1047.75 units), 2.5em 27.5pt (3492.5).
    const ConfigCase cases[] = {
        {"a4", false, false, FlowKind::Page, 75600 * 0.026},
        {"flipped a4", true, false, FlowKind::Page, 2779.92},
        {"automatic width", false, true, FlowKind::Page, 1047.75},
        {"block flow", true, false, FlowKind::Block, -1},
        {"inline flow", false, false, FlowKind::Inline, -1},
    };
    for (const ConfigCase& c : cases) {
        Styles styles;
        // Sets the text size the two em bounds are resolved with; at another size the automatic
        // width case would give a different clearance.
        style_push(styles, TextElem::kElement, kTextSizeField, TextSize{Length{Abs::pt(11), Em::zero()}});
        if (c.flipped) style_push(styles, PageElem::kElement, 3, true);
        if (c.auto_width) style_push(styles, PageElem::kElement, 1, PageSize::auto_());
        const FlowConfig config = flow_config(c.kind, StyleChain(styles, nullptr),
                                              Regions::one(Size{Abs::pt(100), Abs::pt(50)}, {true, false}), 1, RelAbs{});
        if (c.clearance_raw < 0) {
            EXPECT_FALSE(config.line_numbers) << c.name;
            continue;
        }
        ASSERT_TRUE(config.line_numbers) << c.name;
        EXPECT_NEAR(config.line_numbers->default_clearance.to_raw(), c.clearance_raw, 1e-6) << c.name;
        EXPECT_EQ(config.line_numbers->scope, LineNumberingScope::Document) << c.name;
    }
}

TEST(FlowConfigTest, DirectionAndFootnotes) {
    Styles styles;
    style_push(styles, TextElem::kElement, kTextSizeField, TextSize{Length{Abs::pt(11), Em::zero()}});
    // The direction is never set itself: it follows from the language, and Arabic runs right to
    // left.
    style_push(styles, TextElem::kElement, kTextLangField, Lang{{'a', 'r', 0}, 2});
    style_push(styles, FootnoteEntry::kElement, kFootnoteEntryGapField, Length{Abs::pt(3), Em::zero()});
    const FlowConfig config = flow_config(FlowKind::Block, StyleChain(styles, nullptr),
                                          Regions::one(Size{Abs::pt(100), Abs::pt(50)}, {true, false}), 1, RelAbs{});
    EXPECT_EQ(config.columns.dir, Dir::Rtl);
    // The clearance is not styled and comes from the default of 1em, here 11pt, while the gap is
    // the 3pt pushed above. The first call to settings reads the chain, the later ones return the
    // same stored values.
    EXPECT_NEAR(config.footnotes.settings().clearance.to_pt(), 11, 1e-9);
    EXPECT_NEAR(config.footnotes.settings().gap.to_pt(), 3, 1e-9);
    // Taken from the regions' horizontal expansion; the second configuration below has it off.
    EXPECT_TRUE(config.footnotes.expand);
    // The default separator, marked as an artifact of no particular kind.
    ASSERT_TRUE(content_is<ArtifactElem>(config.footnotes.settings().separator));
    const ArtifactElem::Fields& artifact = content_fields<ArtifactElem>(config.footnotes.settings().separator);
    EXPECT_FALSE(artifact.kind);
    EXPECT_TRUE(content_is<LineElem>(artifact.body));

    const FlowConfig plain = flow_config(FlowKind::Block, StyleChain(),
                                         Regions::one(Size{Abs::pt(100), Abs::pt(50)}, {false, false}), 1, RelAbs{});
    EXPECT_EQ(plain.columns.dir, Dir::Ltr);
    EXPECT_FALSE(plain.footnotes.expand);
}

// Without expansion the empty flow stops after its first region. With it the backlog is used up as
// well, giving frames for 50, 60 and 70pt, the last of which is checked by its height.
TEST(FlowRegions, EmptyFlowGivesAFramePerExpandingRegion) {
    for (bool expand : {false, true}) {
        FlowFixture fx;
        Regions regions{Size{Abs::pt(100), Abs::pt(50)}, Abs::pt(50), {Abs::pt(60), Abs::pt(70)}, std::nullopt,
                        {false, expand}};
        SourceResult<Fragment> r =
            layout_flow(fx.engine(), {}, fx.locator, StyleChain(), regions, 1, RelAbs{}, FlowKind::Block);
        ASSERT_TRUE(r) << testing::only_error(r);
        ASSERT_EQ(r->size(), expand ? 3u : 1u);
        if (expand) {
            EXPECT_EQ(r->back().size.height, Abs::pt(70));
        }
    }
}

TEST(FlowRegions, LinesStackWithoutWeakSpacingAtTheEdges) {
    FlowFixture fx;
    fx.par("alpha beta");
    // As the region does not expand, the frame is as high as its content, and a leftover paragraph
    // space would show up as 12pt more.
    Regions regions = Regions::one(Size{Abs::pt(1), Abs::pt(500)}, {false, false});
    SourceResult<Fragment> r =
        layout_flow(fx.engine(), fx.list.pairs, fx.locator, StyleChain(), regions, 1, RelAbs{}, FlowKind::Block);
    ASSERT_TRUE(r) << testing::only_error(r);
    ASSERT_EQ(r->size(), 1u);
    // The paragraph spacing at the top and bottom is weak and goes; the
    // leading between the two lines stays.
    FlowFixture lines;
    lines.par("alpha beta");
    SourceResult<std::vector<FlowChild>> children = lines.collect(1);
    ASSERT_TRUE(children);
    double height = 0;
    for (const FlowChild& c : *children)
        if (c.kind == FlowChild::Kind::Line) height += c.line->frame.size.height.to_pt();
    // Two lines have one leading of 0.65em between them, 6.5pt at 10pt.
    EXPECT_NEAR(r->front().size.height.to_pt(), height + 6.5, 1e-6);
}

} // namespace
} // namespace glyve
