// Outlines and their entries: argument reading, the Debug forms, the inner
// content, and the indentation with a stand-in `layout_frame` that makes a
// prefix 5pt wide per character (glyve-library/tests/markup/model/outline/
// has the messages and the entry methods on real headings).
#include "glyve-library/src/model/outline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/query.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/repeat.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/testing/compile_realized.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::outline_test {
namespace {

using testing::args_of;
using testing::only_error;

// Stands for the outline's identity: prefix records carry it as their key, which ties them to one
// outline.
constexpr Location kOutlineLoc{0x0a, 0x0b};
// Passed as the span of each method call, so that results and errors can be checked for pointing
// at the call.
constexpr Span kCall = Span::from_raw(0x0001'0000'0000'0042);

std::string debug_of(const Content& c) {
    DebugFormatter f;
    debug_content(c, f);
    return f.take();
}

Content text(std::string_view s) { return text_content_new(Str(s)); }
Abs pt(double v) { return Abs::pt(v); }

// Presence flag and location are written together, as a location only counts once the flag says it
// is there.
Content located(Content c, Location loc) {
    BlockHeader& header = content_header_mut(c);
    header.location_present = 1;
    header.location = loc;
    return c;
}

// The outline needs a location here because automatic indentation copies it into the records it
// leaves for the next pass.
Content outline_with(OutlineElem::Fields f) { return located(content_new<OutlineElem>(std::move(f)), kOutlineLoc); }
// The fill is nullopt, meaning unset. A test that wants an explicit none has to write an empty
// OutlineFill into the field.
Content entry(uint64_t level) {
    return content_new<OutlineEntry>({PositiveUsize{level}, content_new<HeadingElem>({.body = text("x")}), std::nullopt});
}

// Only valid on a sequence; callers check the kind first or know it from the case they set up.
const ContentList& children(const Content& seq) { return content_fields<SequenceElem>(seq).children; }

// ---------------------------------------------------------------------------
// The outline element

TEST(Outline, ArgumentsInFieldOrderLastOccurrenceWins) {
    testing::TestEngine t;
    // The title appears twice with the indent in between, so the later one must win even when the
    // two are not adjacent.
    Args args = args_of({arg_named("title", Value(text("A"))), arg_named("indent", Value(Length{Abs::zero(), Em::of(2)})),
                         arg_named("title", Value(text("B")))});
    SourceResult<Content> outline = OutlineElem::kElement.construct(t.engine, args);
    ASSERT_TRUE(outline) << only_error(outline);
    const OutlineElem::Fields& f = content_fields<OutlineElem>(*outline);
    ASSERT_TRUE(f.title && f.title->is_custom() && f.title->get());
    EXPECT_TRUE(content_eq(*f.title->get(), text("B")));
    // Arguments that were not given stay unset instead of being filled with defaults, so a style
    // chain can still supply them.
    EXPECT_FALSE(f.target);
    EXPECT_FALSE(f.depth);
    EXPECT_EQ(debug_of(*outline), "OutlineElem { title: Some(Custom(Some(Text(B)))), target: None, depth: None, "
                                  "indent: Some(Custom(Rel(2.0em))) }");

    // Explicit autos are recorded by the set rule.
    Args set_args = args_of({arg_named("title", Value::auto_()), arg_named("indent", Value::auto_())});
    SourceResult<Styles> styles = OutlineElem::kElement.set(t.engine, set_args);
    ASSERT_TRUE(styles);
    // Two entries, one for each explicit auto. Target and depth were not passed and leave nothing
    // behind.
    ASSERT_EQ(styles->size(), 2u);
    EXPECT_EQ((*styles)[0].style.property().field_id, kOutlineTitleField);
    EXPECT_EQ((*styles)[1].style.property().field_id, kOutlineIndentField);
}

TEST(Outline, ReadersFallBackToTheDefaults) {
    // With no styles at all, each reader has to produce its built-in default: automatic title and
    // indent, and headings as the target.
    const StyleChain empty;
    EXPECT_TRUE(outline_title_get(empty).is_auto());
    EXPECT_TRUE(outline_indent_get(empty).is_auto());
    const LocatableSelector target = outline_target_get(empty);
    EXPECT_TRUE(selector_eq(target.selector, Selector::elem(HeadingElem::kElement)));
    const Content o = outline_with({.target = LocatableSelector{Selector::elem(HeadingElem::kElement)}});
    EXPECT_NE(debug_of(o).find("target: Some(LocatableSelector("), std::string::npos) << debug_of(o);
    EXPECT_NE(OutlineElem::kElement.capability(capability_id<Locatable>()), nullptr);
    EXPECT_NE(OutlineElem::kElement.capability(capability_id<Tagged>()), nullptr);
    EXPECT_EQ(OutlineElem::kElement.local_name(Lang{}, std::nullopt), "Contents");
}

// ---------------------------------------------------------------------------
// Inner content

struct Inner : ::testing::Test {
    testing::TestEngine t;
    Styles styles;
    // The context is rebuilt from the styles on each call, so a test pushes its styles first and
    // then calls this. The fixture owns the styles, which keeps them alive while the context's
    // chain is in use.
    SourceResult<Content> inner(const Content& e) {
        t.context_value = Context(std::nullopt, StyleChain(styles, nullptr));
        return outline_entry_inner(e, t.context(), kCall, text("Body"), text("7"));
    }
};

TEST_F(Inner, BodyFillWordJoinerPage) {
    const SourceResult<Content> out = inner(entry(1));
    ASSERT_TRUE(out) << only_error(out);
    const ContentList& seq = children(*out);
    // The pieces are body, space, fill box, space, word joiner and page number.
    ASSERT_EQ(seq.size(), 6u);
    EXPECT_TRUE(content_eq(seq[0], text("Body")));
    EXPECT_TRUE(content_eq(seq[1], shared_space()));
    ASSERT_TRUE(content_is<BoxElem>(seq[2]));
    const BoxElem::Fields& box = content_fields<BoxElem>(seq[2]);
    // A width of one fraction lets the fill take up whatever the line has left between the body
    // and the page number.
    EXPECT_TRUE(box.width == std::optional<Sizing>(Sizing::of_fr(Fraction::of(1))));
    // The body is an optional within an optional, so both layers need checking before it is read.
    ASSERT_TRUE(box.body && *box.body);
    EXPECT_TRUE(content_eq(**box.body, repeat_outline_leader()));
    EXPECT_EQ(seq[2].span(), kCall);
    EXPECT_TRUE(content_eq(seq[3], shared_space()));
    // U+2060 is the word joiner, which forbids a line break at its position; it stands directly
    // before the page number.
    EXPECT_TRUE(content_eq(seq[4], text("\u2060")));
    EXPECT_TRUE(content_eq(seq[5], text("7")));
}

TEST_F(Inner, RightToLeftEmbedsTheBody) {
    style_push(styles, TextElem::kElement, kTextDirField, TextDir{Dir::Rtl});
    const SourceResult<Content> out = inner(entry(1));
    ASSERT_TRUE(out);
    const ContentList& seq = children(*out);
    // The six pieces of the left-to-right case plus two control characters around the body.
    ASSERT_EQ(seq.size(), 8u);
    // U+202B opens a right-to-left embedding and U+202C closes it. They enclose the body alone, so
    // the fill and page number stay outside the embedding.
    EXPECT_TRUE(content_eq(seq[0], text("\u202B")));
    EXPECT_TRUE(content_eq(seq[1], text("Body")));
    EXPECT_TRUE(content_eq(seq[2], text("\u202C")));
}

TEST_F(Inner, OwnNoneFillBeatsTheChain) {
    // The chain offers a dash as fill, so an entry that ignored its own none would show it.
    style_push(styles, OutlineEntry::kElement, kOutlineEntryFillField, OutlineFill(text("-")));
    Content e = entry(1);
    // An empty OutlineFill is a set value meaning none, unlike the nullopt that entry() leaves in
    // the field.
    content_fields_mut<OutlineEntry>(e).fill = OutlineFill();
    const SourceResult<Content> none = inner(e);
    ASSERT_TRUE(none);
    // Space, box and space give way to a single fractional spacing, which takes six pieces down to
    // four and still pushes the page number to the end of the line.
    ASSERT_EQ(children(*none).size(), 4u);
    const Content& h = children(*none)[1];
    ASSERT_TRUE(content_is<HElem>(h));
    EXPECT_TRUE(content_fields<HElem>(h).amount == Spacing::of_fr(Fraction::of(1)));
    EXPECT_FALSE(content_fields<HElem>(h).weak);

    // Unset on the instance: the chain's fill.
    const SourceResult<Content> chained = inner(entry(1));
    ASSERT_TRUE(chained);
    EXPECT_TRUE(content_eq(**content_fields<BoxElem>(children(*chained)[2]).body, text("-")));
}

TEST(OutlineEntryFill, DefaultIsTheSharedLeader) {
    const Content& leader = outline_entry_fill_default();
    // Comparing header addresses checks that both functions hand out one shared block, not merely
    // equal content.
    EXPECT_EQ(&leader.header(), &repeat_outline_leader().header());
    const RepeatElem::Fields& r = content_fields<RepeatElem>(leader);
    EXPECT_TRUE(content_eq(r.body, text(".")));
    EXPECT_TRUE(r.gap == std::optional<Length>(Length{Abs::zero(), Em::of(0.15)}));
    EXPECT_FALSE(r.justify);
    const std::optional<Content> got = outline_entry_fill_get(StyleChain());
    ASSERT_TRUE(got);
    // Reading through an empty chain also returns that same block, with no new leader built for
    // the lookup.
    EXPECT_EQ(&got->header(), &leader.header());
}

// ---------------------------------------------------------------------------
// Indentation

SourceResult<Frame> five_pt_per_char(Engine&, const Content& content, Locator&, StyleChain, const LayoutRegion& region) {
    // A prefix has to be measured at its natural width: in unbounded horizontal space and without
    // being stretched to fill it. Otherwise the measured width would depend on the region.
    EXPECT_TRUE(std::isinf(region.size.width.to_raw()));
    EXPECT_FALSE(region.expand.x);
    Str plain;
    content_plain_text_into(content, plain);
    Frame frame;
    // The length counts bytes, which equals characters for the ASCII prefixes used here: "1."
    // gives 10pt and "1.1" gives 15pt.
    frame.size = Size{Abs::pt(5.0 * double(plain.view().size())), Abs::pt(10)};
    return frame;
}

struct Indent : ::testing::Test {
    testing::TestEngine t;
    Styles styles;
    // Keeps the introspector of each pass, because the settling test compares them all at the end
    // and the engine only refers to the latest.
    std::vector<PagedIntrospectorPtr> built;

    // A text size of 10pt makes the 1.2em fallback exactly 12pt, the figure the expected numbers
    // build on.
    Indent() {
        t.routines.layout_frame = &five_pt_per_char;
        style_push(styles, TextElem::kElement, kTextSizeField, TextSize{Length{pt(10), Em::zero()}});
    }
    // Pushes on top of earlier styles without removing them; when called again, the newest outline
    // is the one that counts.
    void in_outline(OutlineElem::Fields f = {}) {
        style_push(styles, OutlineEntry::kElement, kOutlineEntryOutlineProperty, std::optional<Content>(outline_with(f)));
    }
    // Pass 2 onwards: the introspector knows the records of the last pass.
    void knowing(const std::vector<Content>& records) {
        IntrospectionIndexer indexer;
        uint64_t n = 0;
        for (const Content& r : records) {
            // Each record gets a new location of its own, while its key field still names the
            // outline it belongs to.
            const Content placed = located(r, Location{0x100 + n, 7});
            introspect_start(indexer, placed, 1, Point{});
            introspect_end(indexer, placed.header().location, Hash128{n++, 1});
        }
        built.push_back(introspect_build(std::move(indexer), {std::nullopt}, {content_empty_static()}));
        t.engine.introspector = Tracked<Introspector>(*built.back());
    }
    // No prefix and an empty prefix are different cases: nullopt leaves the prefix out altogether,
    // while "" is a prefix of zero width that still hangs. The context is reset on each call, so a
    // test that needs an unknown context can't go through this helper.
    SourceResult<Content> indented(uint64_t level, std::optional<std::string_view> prefix,
                                   Length gap = Length{pt(5), Em::zero()}) {
        t.context_value = Context(std::nullopt, StyleChain(styles, nullptr));
        std::optional<Content> p;
        if (prefix) p = text(*prefix);
        return outline_entry_indented(entry(level), t.engine, t.context(), kCall, std::move(p), text("Inner"), gap);
    }
};

// Reads the inset without a check, so the block must have one set.
const Sides<Rel>& inset_of(const Content& block) { return *content_fields<BlockElem>(block).inset; }
const Content& body_of(const Content& block) { return content_fields<BlockElem>(block).body->value().content; }
// Gives only the absolute part of the left inset; an em part, as with a constant indent in em, has
// to be checked separately.
double start_pt(const Content& block) { return inset_of(block).left->abs.abs.to_pt(); }
// The hanging indent: the first spacing pulls the prefix back by it.
double hanging_pt(const Content& block) {
    // The body must be a sequence here, which holds for entries with a prefix. The search stops at
    // the first spacing, since the gap after the prefix is a spacing too.
    for (const Content& c : children(body_of(block))) {
        if (content_is<HElem>(c)) return -content_fields<HElem>(c).amount.rel.abs.abs.to_pt();
    }
    return 0;
}
std::vector<Content> records_in(const Content& block) {
    std::vector<Content> out;
    // An entry without a prefix has the inner content as its whole body, so there is no sequence
    // to search and no record in it.
    if (!content_is<SequenceElem>(body_of(block))) return out;
    for (const Content& c : children(body_of(block))) {
        if (content_is<PrefixInfo>(c)) out.push_back(c);
    }
    return out;
}

TEST_F(Indent, AutoLevelOneHangsByTheWiderOfInsetAndFallback) {
    in_outline();
    // "1." is 10pt wide, the inset 15pt; the fallback is 1.2em = 12pt.
    const SourceResult<Content> out = indented(1, "1.");
    ASSERT_TRUE(out) << only_error(out);
    // No levels lie below the first, so the start is the hang alone: the larger of 10pt + 5pt and
    // 12pt.
    EXPECT_DOUBLE_EQ(start_pt(*out), 15);
    EXPECT_DOUBLE_EQ(hanging_pt(*out), 15);
    EXPECT_FALSE(inset_of(*out).right || inset_of(*out).top || inset_of(*out).bottom);
    const ContentList& seq = children(body_of(*out));
    // In order: the record, the negative spacing, the tagged prefix, the gap and the inner
    // content. On the line this is -15 + 10 + 5 = 0, so the inner content begins exactly at the
    // block's start edge, where wrapped lines begin as well.
    ASSERT_EQ(seq.size(), 5u);
    ASSERT_TRUE(content_is<PrefixInfo>(seq[0]));
    const PrefixInfo::Fields& info = content_fields<PrefixInfo>(seq[0]);
    EXPECT_EQ(info.key, kOutlineLoc);
    EXPECT_EQ(info.level.value, 1u);
    // The recorded inset includes the gap: 10pt of prefix plus 5pt.
    EXPECT_DOUBLE_EQ(info.inset.to_pt(), 15);
    EXPECT_EQ(debug_of(seq[0]).substr(debug_of(seq[0]).find("inset")), "inset: 15pt }");
    ASSERT_TRUE(content_is<PdfMarkerTag>(seq[2]));
    EXPECT_EQ(pdf_marker_kind_debug(content_fields<PdfMarkerTag>(seq[2]).kind), "Label");
    EXPECT_NE(debug_of(seq[2]).find("Label"), std::string::npos) << debug_of(seq[2]);
    EXPECT_DOUBLE_EQ(content_fields<HElem>(seq[3]).amount.rel.abs.abs.to_pt(), 5);
    EXPECT_FALSE(content_fields<HElem>(seq[3]).weak);
    EXPECT_TRUE(content_eq(seq[4], text("Inner")));
    EXPECT_EQ(out->span(), kCall);
    // The query was logged for the convergence check.
    ASSERT_EQ(t.sink.introspections.size(), 1u);
    // The lookup of earlier records is a query, and it must be logged even when it finds nothing,
    // as its answer may change in the next pass.
    EXPECT_EQ(t.sink.introspections[0]->kind_id(), QueryIntrospection::kKindId);

    // A narrow prefix hangs by the fallback.
    EXPECT_DOUBLE_EQ(hanging_pt(*indented(1, "", Length{})), 12);
}

TEST_F(Indent, NoPrefixIsTheInnerContentAlone) {
    in_outline();
    // No records exist for levels 1 and 2, so each of them counts with the fallback of 12pt.
    const SourceResult<Content> out = indented(3, std::nullopt);
    ASSERT_TRUE(out);
    EXPECT_DOUBLE_EQ(start_pt(*out), 24); // 2 × 1.2em
    EXPECT_TRUE(content_eq(body_of(*out), text("Inner")));
}

TEST_F(Indent, FixedAndFunctionIndentsHangByTheOwnInset) {
    in_outline({.indent = OutlineIndent::custom(Rel{Ratio::zero(), Length{Abs::zero(), Em::of(2)}})});
    const SourceResult<Content> fixed = indented(3, "1.1");
    ASSERT_TRUE(fixed);
    const Rel start = *inset_of(*fixed).left;
    // Level 3 lies two steps in, so 2 × 2em = 4em. The em part stays unresolved in the inset while
    // the prefix width is added as an absolute length.
    EXPECT_DOUBLE_EQ(start.abs.em.get(), 4);
    EXPECT_DOUBLE_EQ(start.abs.abs.to_pt(), 20); // 15pt + 5pt gap
    // Only automatic indentation leaves records, because only there does one entry's indent depend
    // on the prefixes of others.
    EXPECT_TRUE(records_in(*fixed).empty());

    // Clearing drops the text size set by the fixture along with the outline, so the size has to
    // be pushed again for the widths to hold.
    styles.clear();
    style_push(styles, TextElem::kElement, kTextSizeField, TextSize{Length{pt(10), Em::zero()}});
    // The level times 3pt; it notes the levels it is called with.
    static std::vector<int64_t> seen;
    // The list is static because a lambda without captures can reach no local variable; it is
    // emptied here in case the test runs more than once in a process.
    seen.clear();
    static const NativeFunc kTimesThree{
        .name = "three",
        .wrapper = [](Engine&, Tracked<Context>, Args& args) -> SourceResult<Value> {
            const int64_t n = TRY(args_expect<int64_t>(args, "n"));
            seen.push_back(n);
            return Value(Length{Abs::pt(3.0 * double(n)), Em::zero()});
        }};
    in_outline({.indent = OutlineIndent::custom(Func::native(kTimesThree))});
    const SourceResult<Content> func = indented(1, "1.");
    ASSERT_TRUE(func) << only_error(func);
    // The function gets the level counted from zero and is called once: level 1 passes 0.
    EXPECT_EQ(seen, std::vector<int64_t>{0});
    // The function yields 0pt for level 1, so the 15pt are prefix and gap alone.
    EXPECT_DOUBLE_EQ(start_pt(*func), 15);
    EXPECT_TRUE(records_in(*func).empty());
    const SourceResult<Content> deeper = indented(3, "1.");
    // Level 3 passes 2, giving 6pt, plus the 15pt of prefix and gap.
    EXPECT_DOUBLE_EQ(start_pt(*deeper), 6 + 15);

    static const NativeFunc kString{.name = "string", .wrapper = [](Engine&, Tracked<Context>, Args& args) -> SourceResult<Value> {
                                        TRY(args_expect<int64_t>(args, "n"));
                                        return Value(Str("x"));
                                    }};
    // The earlier outline is still in the styles, but this one was pushed later and so takes
    // effect.
    in_outline({.indent = OutlineIndent::custom(Func::native(kString))});
    const SourceResult<Content> bad = indented(1, "1.");
    EXPECT_EQ(only_error(bad), "expected relative length, found string");
    // A result of the wrong type is reported at the method call, not at the function that returned
    // it.
    EXPECT_EQ(bad.error()[0].span, kCall);
}

TEST_F(Indent, StartSideFollowsTheTextDirection) {
    in_outline();
    style_push(styles, TextElem::kElement, kTextDirField, TextDir{Dir::Rtl});
    const SourceResult<Content> rtl = indented(1, "1.");
    ASSERT_TRUE(rtl);
    // In right-to-left text the start side is the right, so the left side must remain unset and
    // not just be zero.
    EXPECT_FALSE(inset_of(*rtl).left);
    ASSERT_TRUE(inset_of(*rtl).right);
    EXPECT_DOUBLE_EQ(inset_of(*rtl).right->abs.abs.to_pt(), 15);
    // This lies on top of the right-to-left direction pushed above and replaces it. For
    // top-to-bottom text the start side is the top.
    style_push(styles, TextElem::kElement, kTextDirField, TextDir{Dir::Ttb});
    const SourceResult<Content> ttb = indented(1, "1.");
    ASSERT_TRUE(ttb);
    EXPECT_TRUE(inset_of(*ttb).top && !inset_of(*ttb).left && !inset_of(*ttb).right);
}

TEST_F(Indent, FailsOutsideAnOutlineOrWithoutContext) {
    // Runs before an outline is pushed: the context is known, but the chain holds no outline to
    // take the indent from.
    EXPECT_EQ(only_error(indented(1, "1.")), "must be called within the context of an outline");
    in_outline();
    t.context_value = Context();
    // Called directly because the fixture's helper would install a known context again and hide
    // this failure.
    EXPECT_EQ(only_error(outline_entry_indented(entry(1), t.engine, t.context(), kCall, text("1."), text("x"), Length{})),
              "can only be used when context is known");
    // The next call goes through the helper again, which restores the context, so the absent
    // layout routine is the only thing left to fail.
    t.routines.layout_frame = nullptr;
    EXPECT_EQ(only_error(indented(1, "1.")), "layout: not available yet");
}

// Two level-2 entries whose prefixes are 10pt and 15pt wide: from the second
// pass on both hang by the wider inset, and the third pass asks the same
// query with the same answer, so the query record reports nothing.
TEST_F(Indent, AutomaticIndentationSettlesFromTheSecondPass) {
    in_outline();
    // Runs both entries against the same introspector, so neither sees the other's new record.
    // Records only take effect once they are handed to knowing() for the next pass.
    const auto pass = [&] {
        std::vector<Content> records;
        std::vector<double> hangs;
        for (std::string_view prefix : {"1.", "1.1"}) {
            const SourceResult<Content> out = indented(2, prefix);
            EXPECT_TRUE(out) << only_error(out);
            hangs.push_back(hanging_pt(*out));
            for (const Content& r : records_in(*out)) records.push_back(r);
        }
        return std::make_pair(records, hangs);
    };
    const auto [first_records, first_hangs] = pass();
    // With no records yet, each entry hangs by its own prefix and gap: 10 + 5 = 15pt and 15 + 5 =
    // 20pt.
    EXPECT_EQ(first_hangs, (std::vector<double>{15, 20}));
    knowing(first_records);
    const auto [second_records, second_hangs] = pass();
    // The widest record of level 2 is now 20pt and applies to both entries, so the first one moves
    // from 15pt. The check sets a lower bound only.
    EXPECT_GE(second_hangs[0], 19);
    EXPECT_GE(second_hangs[1], 19);
    knowing(second_records);
    const auto [third_records, third_hangs] = pass();
    // Equal hangs in two successive passes show a fixed point: the records of the second pass lead
    // to the same widths again.
    EXPECT_EQ(third_hangs, second_hangs);
    knowing(third_records);

    RunIntrospectors runs;
    runs[0] = Tracked<Introspector>(empty_introspector());
    // Slot 0 is the empty introspector; slots 1 to 5 take passes 0, 1, 2, 2, 2, the last one
    // repeating as it would in a document that has settled.
    for (std::size_t i = 1; i < 6; ++i) runs[i] = Tracked<Introspector>(*built[std::min<std::size_t>(i - 1, 2)]);
    const IntrospectPtr& logged = t.sink.introspections.back();
    // The last logged query gives the same answer in the final runs, so it has nothing to report.
    // The world is left empty.
    EXPECT_FALSE(logged->diagnose(Tracked<World>(), runs));
}

// The same through the compile loop with real page layout and the test
// lines (5pt per byte): a show rule lists ten level-2 entries whose
// prefixes ("9." and "10.") are 10pt and 15pt wide; every line hangs by the wider inset plus gap, and the
// document settles without the non-convergence warning.
void collect_hangs(const Content& c, std::vector<double>& out) {
    if (content_is<HElem>(c)) {
        const double amount = content_fields<HElem>(c).amount.rel.abs.abs.to_pt();
        // The hang is a negative spacing. The gap after the prefix is positive and is left out, so
        // each entry adds one number.
        if (amount < 0) out.push_back(-amount);
    } else if (content_is<SequenceElem>(c)) {
        // Descends through sequences, styled content and paragraphs in document order; other kinds
        // of element are passed over.
        for (const Content& child : children(c)) collect_hangs(child, out);
    } else if (content_is<StyledElem>(c)) {
        collect_hangs(content_fields<StyledElem>(c).child, out);
    } else if (content_is<ParElem>(c)) {
        collect_hangs(content_fields<ParElem>(c).body, out);
    }
}

TEST(OutlineCompile, AutomaticIndentationConverges) {
    std::string main = "#set heading(numbering: \"1.\")\n"
                       "#show outline: it => for h in query(heading) { outline.entry(2, h) }\n"
                       "#show outline.entry: it => it.indented(it.prefix(), it.inner()).body\n"
                       "#outline()\n";
    // Ten headings are needed for the numbering to reach "10.", the first prefix that is wider
    // than the others.
    for (int i = 1; i <= 10; ++i) main += "= H" + std::to_string(i) + "\n";
    const testing::MemoryWorld world(main);
    const testing::RealizedCompile compiled = testing::compile_realized(world);
    // Refers into the compile result, which therefore has to stay alive for the whole test.
    const Warned& warned = compiled.warned;
    ASSERT_TRUE(warned.ok()) << warned.errors()[0].message.view();
    for (const SourceDiagnostic& w : warned.warnings) EXPECT_EQ(w.message.view().find("converge"), std::string::npos) << w.message.view();
    std::vector<double> hangs;
    for (const Pair& pair : compiled.realized.pairs) collect_hangs(*pair.content, hangs);
    // One hang per listed entry; another count would mean an entry was lost or a spacing wrongly
    // counted.
    ASSERT_EQ(hangs.size(), 10u);
    for (double h : hangs) EXPECT_DOUBLE_EQ(h, 20.5); // 15pt + 0.5em of 11pt
}

// An entry's level is any machine word: a heading of level 10^9 in an
// outline must cost no more than one of level 2.
TEST_F(Indent, HugeLevelsStaySparse) {
    in_outline();
    constexpr uint64_t kHuge = 1'000'000'000;
    const SourceResult<Content> first = indented(kHuge, "1.");
    ASSERT_TRUE(first);
    // None of the levels below has a record, so each counts 12pt, and the entry's own 15pt come on
    // top.
    EXPECT_DOUBLE_EQ(start_pt(*first), 12.0 * double(kHuge - 1) + 15);
    knowing(records_in(*first));
    const SourceResult<Content> second = indented(kHuge, "1.");
    ASSERT_TRUE(second);
    // Now the huge level has a record of its own. The sum over the levels below must still come
    // out finite, without a table slot for each of them.
    EXPECT_TRUE(std::isfinite(start_pt(*second)));

    // The table holds the levels present only; the sum counts the others.
    const Content info = content_new<PrefixInfo>({kOutlineLoc, PositiveUsize{kHuge}, pt(30)});
    const Content low = content_new<PrefixInfo>({kOutlineLoc, PositiveUsize{3}, pt(20)});
    ElementList infos;
    infos.push_back(info);
    // Added after the huge level on purpose: the table must come out sorted by level whatever the
    // order of the records.
    infos.push_back(low);
    const PrefixWidths widths = prefix_widths_of(infos);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0].first, 3u);
    EXPECT_EQ(widths[1].first, kHuge);
    // Covers levels 1 to 10^9. Two of them are present with 20pt and 30pt, and the other 10^9 - 2
    // count 1pt each.
    EXPECT_DOUBLE_EQ(prefix_widths_sum_below(widths, kHuge + 1, pt(1)).to_pt(), 20 + 30 + double(kHuge - 2));
    // Levels 1 and 2 are absent and count 1pt each, level 3 adds 20pt. The bound itself is not
    // included.
    EXPECT_DOUBLE_EQ(prefix_widths_sum_below(widths, 4, pt(1)).to_pt(), 22);
    EXPECT_DOUBLE_EQ(prefix_widths_at(widths, kHuge, pt(1)).to_pt(), 30);
    // A level without a record reads as the fallback.
    EXPECT_DOUBLE_EQ(prefix_widths_at(widths, 2, pt(1)).to_pt(), 1);
}

TEST(PrefixWidths, WidestPerLevelInLevelOrder) {
    ElementList infos;
    // Level 2 occurs twice, with 10pt and 14pt, and the levels are out of order, so both the
    // merging and the sorting are put to the test.
    for (auto [level, inset] : std::vector<std::pair<uint64_t, double>>{{2, 10}, {1, 8}, {2, 14}, {5, 3}, {4, 1}, {3, 2}}) {
        infos.push_back(content_new<PrefixInfo>({kOutlineLoc, PositiveUsize{level}, pt(inset)}));
    }
    const PrefixWidths widths = prefix_widths_of(infos);
    ASSERT_EQ(widths.size(), 5u);
    for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_EQ(widths[i].first, i + 1);
    EXPECT_DOUBLE_EQ(widths[1].second.to_pt(), 14);
    // Levels 1 and 2 give 8 + 14 = 22. Both are present, so the fallback of 99pt must not show up
    // in the sum.
    EXPECT_DOUBLE_EQ(prefix_widths_sum_below(widths, 3, pt(99)).to_pt(), 22);
    // No level lies below the first, so the sum is zero and not the fallback.
    EXPECT_DOUBLE_EQ(prefix_widths_sum_below(widths, 1, pt(99)).to_pt(), 0);
}

TEST(PrefixInfoElem, InternalAndUnqueriable) {
    testing::TestEngine t;
    Args args = args_of({}, kCall);
    EXPECT_EQ(only_error(PrefixInfo::kElement.construct(t.engine, args)), "cannot be constructed manually");
    EXPECT_NE(PrefixInfo::kElement.capability(capability_id<QueryExempt>()), nullptr);
    EXPECT_NE(PrefixInfo::kElement.capability(capability_id<Locatable>()), nullptr);
    const Content a = content_new<PrefixInfo>({kOutlineLoc, PositiveUsize{1}, pt(3)});
    const Content b = content_new<PrefixInfo>({kOutlineLoc, PositiveUsize{1}, pt(4)});
    // The two records differ in the inset alone. Equality and hash must both notice it, or a width
    // that changed between passes could pass for the old one.
    EXPECT_FALSE(content_eq(a, b));
    EXPECT_NE(element_hash128(a), element_hash128(b));
}

// ---------------------------------------------------------------------------
// Marker tags

TEST(PdfMarkerTag, EngineMadeOnly) {
    testing::TestEngine t;
    Args args = args_of({arg_positional(Value(text("x")))}, kCall);
    // The call is refused even with a body supplied, so the error isn't about a missing argument.
    EXPECT_EQ(only_error(PdfMarkerTag::kElement.construct(t.engine, args)), "cannot be constructed manually");
    Args set_args = args_of({});
    SourceResult<Styles> set = PdfMarkerTag::kElement.set(t.engine, set_args);
    ASSERT_TRUE(set);
    // A set rule without arguments is accepted and simply yields no styles, unlike construction,
    // which fails.
    EXPECT_TRUE(set->empty());
    EXPECT_NE(PdfMarkerTag::kElement.capability(capability_id<Tagged>()), nullptr);
    // Marker tags are tagged but not locatable, whereas a prefix record is locatable.
    EXPECT_EQ(PdfMarkerTag::kElement.capability(capability_id<Locatable>()), nullptr);

    const Content bib = pdf_marker_tag_new(text("B"), PdfMarkerKind::bibliography(true), kCall);
    EXPECT_EQ(debug_of(bib), "PdfMarkerTag(Text(B), Bibliography(true))");
    EXPECT_EQ(bib.span(), kCall);
    const Content other = pdf_marker_tag_new(text("B"), PdfMarkerKind::bibliography(false), kCall);
    // Both tags have the same body and the same kind, and differ only in the flag the kind
    // carries; that must be enough to tell them apart by comparison and by hash.
    EXPECT_FALSE(content_eq(bib, other));
    EXPECT_NE(element_hash128(bib), element_hash128(other));
}

} // namespace
} // namespace glyve::outline_test
