// Block, box and inline: the reads with styles that markup cannot reach
// before realization, materialization, callback bodies, set rules and the
// internal element's refusals.
#include "glyve-library/src/layout/container.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::container_test {
namespace {

using test::dict;
using test::pt;

const Value kRed = test::color(ProcessColor::rgb(1, 0, 0));

// A body goes in front as a positional argument, and the named ones follow in the order the test
// lists them.
Args args_of(std::initializer_list<std::pair<std::string_view, Value>> named, std::optional<Value> body = {}) {
    Args args;
    if (body) args.items.push_back(arg_positional(*body));
    for (const auto& [name, value] : named) args.items.push_back(arg_named(name, value));
    return args;
}

// The elements made here share the text body "x", so the tests compare them by their named fields
// alone. The check is EXPECT_TRUE because ASSERT_TRUE needs a function that returns void; on
// failure it prints the first diagnostic.
Content make(const Element& elem, std::initializer_list<std::pair<std::string_view, Value>> named) {
    testing::TestEngine t;
    Args args = args_of(named, Value(test::text("x")));
    SourceResult<Content> made = elem.construct(t.engine, args);
    EXPECT_TRUE(made) << (made ? "" : made.error().front().message.to_string());
    return std::move(made).value();
}

// Runs the element's real set rule, so the tests read properties in the form that rule stores
// them.
Styles set(const Element& elem, std::initializer_list<std::pair<std::string_view, Value>> named) {
    testing::TestEngine t;
    Args args = args_of(named);
    SourceResult<Styles> styles = elem.set(t.engine, args);
    EXPECT_TRUE(styles);
    return std::move(styles).value();
}

// Returns the repr of the resolved value, so expectations can be written as markup text. The name
// must be one that field_id knows, since its result is dereferenced unchecked.
std::string read(const Element& elem, std::string_view field, const Content& c, const StyleChain& chain) {
    return repr_value(*elem.fields[*elem.field_id(field)].get_with_styles(c, chain)).to_string();
}

// An explicit none is a set value, distinct from an unset field: the first block reads "none"
// under a red rule, the second falls through to red.
TEST(BlockReads, ExplicitNoneFillIsNotReachedByAnOuterRule) {
    const Styles rule = set(BlockElem::kElement, {{"fill", kRed}});
    const StyleChain chain(rule, nullptr);
    EXPECT_EQ(read(BlockElem::kElement, "fill", make(BlockElem::kElement, {{"fill", Value::none()}}), chain), "none");
    EXPECT_EQ(read(BlockElem::kElement, "fill", make(BlockElem::kElement, {}), chain), repr_value(kRed).to_string());
    EXPECT_EQ(block_fill_from_styles(chain), Paint::from_value(kRed));
    // Without an instance or a rule the answer is nullopt, not a paint.
    EXPECT_EQ(block_fill_from_styles(StyleChain()), std::nullopt);
}

// Inset folds side by side. The block gives left 12pt and y 2pt, where y stands for top and
// bottom; right is given by the block nowhere, so it alone comes from the rule's 5pt.
TEST(BlockReads, OwnInsetFoldsInnermost) {
    const Styles rule = set(BlockElem::kElement, {{"inset", pt(5)}});
    const StyleChain chain(rule, nullptr);
    const Content b = make(BlockElem::kElement, {{"inset", dict({{"left", pt(12)}, {"y", pt(2)}})}});
    using test::rel;
    EXPECT_EQ(read(BlockElem::kElement, "inset", b, chain),
              repr_value(dict({{"left", rel(0, 12)}, {"top", rel(0, 2)}, {"right", rel(0, 5)}, {"bottom", rel(0, 2)}}))
                  .to_string());
    // The instance keeps what it was given.
    EXPECT_EQ(repr_value(*BlockElem::kElement.fields[kBlockInsetField].get(b)).view(),
              repr_value(dict({{"left", rel(0, 12)}, {"top", rel(0, 2)}, {"bottom", rel(0, 2)}})).view());
}

TEST(BlockReads, MaterializationCopiesAndLeavesSetFieldsUnfolded) {
    const Styles rule = set(BlockElem::kElement, {{"inset", pt(5)}, {"clip", Value::boolean(true)}});
    const StyleChain chain(rule, nullptr);
    const Content shared = make(BlockElem::kElement, {{"inset", dict({{"left", pt(1)}})}});
    // Taken before materializing, so that a write reaching the shared content through the copy
    // shows up as a changed hash.
    const Hash128 before = content_data_hash(shared);
    Content copy = shared;
    // Each field gets the same chain, and the checks below cover the three outcomes: from the rule
    // (clip), from the default (width) and already set (inset).
    for (const ElementField& field : BlockElem::kElement.fields) field.materialize(copy, chain);

    const BlockElem::Fields& original = content_fields<BlockElem>(shared);
    EXPECT_FALSE(original.clip);
    EXPECT_EQ(content_data_hash(shared), before);
    const BlockElem::Fields& m = content_fields<BlockElem>(copy);
    EXPECT_EQ(m.clip, std::optional<bool>(true));
    // No rule names width, so materialization stores its default, auto, as a set value instead of
    // leaving the field empty.
    EXPECT_EQ(m.width, std::optional<Smart<Rel>>(Smart<Rel>::auto_()));
    EXPECT_EQ(m.inset, original.inset); // not folded with the rule's 5pt
    EXPECT_NE(content_data_hash(copy), before);
}

// This function and layout_other do the same work. The tests use their addresses, which have to
// differ for the hash check below.
SourceResult<Frame> layout_one(const Content&, Engine&, Locator&, const StyleChain&, const LayoutRegion&) {
    return Frame();
}
SourceResult<Frame> layout_other(const Content&, Engine&, Locator&, const StyleChain&, const LayoutRegion&) {
    return Frame();
}

// Fills the fields struct directly instead of going through construct, so the body can be a layout
// callback.
Content block_with(BlockInner body) {
    BlockElem::Fields f;
    f.body = BlockBody(std::move(body));
    return content_new<BlockElem>(std::move(f));
}

// Here a and b capture the same text but hold different functions: they compare equal and still
// hash differently. Differing data hashes therefore do not prove that two contents are unequal.
TEST(BlockBody, CallbacksHashTheirFunctionButCompareByContent) {
    const Content x = test::text("x");
    const Content a = block_with(BlockInner::of_single({x, &layout_one}));
    const Content b = block_with(BlockInner::of_single({x, &layout_other}));
    const Content c = block_with(BlockInner::of_single({test::text("y"), &layout_one}));
    const Content as_content = block_with(BlockInner::of_content(x));
    EXPECT_TRUE(content_eq(a, b));
    EXPECT_NE(content_data_hash(a), content_data_hash(b));
    EXPECT_FALSE(content_eq(a, c));
    EXPECT_NE(content_data_hash(a), content_data_hash(c));
    // The kind of body counts as well: a callback that captures x is not equal to x as plain
    // content.
    EXPECT_FALSE(content_eq(a, as_content));
    // A callback body reads back as auto.
    EXPECT_EQ(repr_value(*BlockElem::kElement.fields[kBlockBodyField].get(a)).view(), "auto");

    DebugFormatter d;
    debug_content(a, d);
    EXPECT_NE(d.text().find("body: Some(Some(SingleLayouter(BlockSingleCallback { captured: "), std::string::npos)
        << d.text();
    // The address changes between builds and runs, so the search stops at its "0x" prefix.
    EXPECT_NE(d.text().find("f: 0x"), std::string::npos) << d.text();
}

// The properties come out in field order, not in the order given: width (0), above, below, sticky
// (12). Spacing gets no property of its own; it is a shorthand that supplies below here, while
// above is also given directly.
TEST(BlockSet, OnePropertyPerGivenFieldInFieldOrder) {
    const Styles list = set(BlockElem::kElement, {{"sticky", Value::boolean(true)},
                                                  {"spacing", pt(3)},
                                                  {"width", pt(2)},
                                                  {"above", pt(1)}});
    std::vector<int> ids;
    for (const StyleEntry& e : list) ids.push_back(e.style.property().field_id);
    EXPECT_EQ(ids, (std::vector<int>{0, kBlockAboveField, kBlockBelowField, 12}));
    // get_if yields null for a different type, so these lines pin the stored type to the field's
    // own Smart type, not a generic Value.
    EXPECT_NE(list[0].style.property().value.get_if<Smart<Rel>>(), nullptr);
    EXPECT_NE(list[1].style.property().value.get_if<Smart<Spacing>>(), nullptr);

    // A failing argument leaves no property behind.
    testing::TestEngine t;
    // The width is valid and the inset is not, so the whole call returns an error instead of a
    // list holding just the width.
    Args bad = args_of({{"width", pt(2)}, {"inset", Value(Str("x"))}});
    EXPECT_FALSE(BlockElem::kElement.set(t.engine, bad));
    // Spacing is listed among the fields, at index 8, and has a default, yet a lookup by name does
    // not find it.
    EXPECT_FALSE(BlockElem::kElement.field_id("spacing"));
    EXPECT_EQ(BlockElem::kElement.fields[8].name, "spacing");
    EXPECT_EQ(repr_value(BlockElem::kElement.fields[8].default_value()).view(), "1.2em");
}

// Unlike a block's inset, baseline does not fold: the inner 2pt replaces the outer dictionary, so
// its "at" entry is gone and just the shift is read back.
TEST(BoxSet, BodyIsSettableAndBaselineReplacedWhole) {
    const Styles outer = set(BoxElem::kElement, {{"baseline", dict({{"at", alignment_into_value(Alignment::v(VAlignment::Top))}})}});
    const Styles inner = set(BoxElem::kElement, {{"baseline", pt(2)}});
    const StyleChain o(outer, nullptr);
    // The chain links to o by address, so o must outlive it.
    const StyleChain chain(inner, &o);
    EXPECT_EQ(repr_value(*BoxElem::kElement.fields[2].get_from_styles(chain)).view(), "(shift: 0% + 2pt)");

    testing::TestEngine t;
    // A lone positional argument is taken as the body and becomes one property, with field id 9.
    Args args = args_of({}, Value(test::text("b")));
    const Styles body = BoxElem::kElement.set(t.engine, args).value();
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].style.property().field_id, 9);
}

SourceResult<std::vector<InlinePiece>> inline_pieces(const Content&, Engine&, Locator&, const StyleChain&, Size) {
    return std::vector<InlinePiece>();
}

// The captured text feeds the hash, so a and b differ, while a second element with the same text
// and function hashes like a.
TEST(InlineElem, HashSeesTheCallbackAndNothingIsSettable) {
    const Content a = inline_new({test::text("a"), &inline_pieces});
    const Content b = inline_new({test::text("b"), &inline_pieces});
    EXPECT_NE(content_data_hash(a), content_data_hash(b));
    EXPECT_EQ(content_data_hash(a), content_data_hash(inline_new({test::text("a"), &inline_pieces})));
    EXPECT_TRUE(InlineElem::kElement.fields.empty());

    testing::TestEngine t;
    // The element has no fields, so set succeeds with an empty list and leaves the width in args
    // for the caller to deal with.
    Args args = args_of({{"width", pt(1)}});
    const SourceResult<Styles> styles = InlineElem::kElement.set(t.engine, args);
    ASSERT_TRUE(styles);
    EXPECT_TRUE(styles->empty());
    EXPECT_EQ(args.items.size(), 1u);

    // The refusal leaves the arguments untouched too, hence the same count of one after it.
    const SourceResult<Content> made = InlineElem::kElement.construct(t.engine, args);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().front().message.view(), "cannot be constructed manually");
    EXPECT_EQ(args.items.size(), 1u);

    DebugFormatter d;
    debug_content(a, d);
    // The expected prefix is exactly 44 characters long; change both together.
    EXPECT_EQ(d.text().substr(0, 44), "InlineElem { body: InlineCallback { captured");
}

} // namespace
} // namespace glyve::container_test
