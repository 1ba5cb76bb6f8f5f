// The align, hide and spacing elements: construction by type, set rules, the field
// reads through the chain, and their show rules.
#include <gtest/gtest.h>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/layout/spacing.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::elements_test {
namespace {

Value align_value(Alignment a) { return alignment_into_value(a); }
// Serves both as the expected fold of a right rule inside a bottom rule and as the existing style
// in the hide test.
constexpr Alignment kRightBottom = Alignment::both(HAlignment::Right, VAlignment::Bottom);

// Passes the alignment positionally, as the set rule takes it, and returns the resulting property
// list.
Styles set_align(Alignment a) {
    testing::TestEngine t;
    Args args;
    args.items.push_back(arg_positional(align_value(a)));
    SourceResult<Styles> styles = AlignElem::kElement.set(t.engine, args);
    EXPECT_TRUE(styles);
    return std::move(styles).value();
}

TEST(AlignElem, ConstructFindsTheAlignmentByType) {
    testing::TestEngine t;
    Args args;
    // The body comes before the alignment on purpose: construct has to tell the two apart by type,
    // not by position.
    args.items.push_back(arg_positional(Value(test::text("x"))));
    args.items.push_back(arg_positional(align_value(Alignment::h(HAlignment::Center))));
    SourceResult<Content> made = AlignElem::kElement.construct(t.engine, args);
    ASSERT_TRUE(made);
    // Both arguments were consumed, so nothing is left for the caller to reject.
    EXPECT_TRUE(args.items.empty());
    const AlignElem::Fields& f = content_fields<AlignElem>(*made);
    EXPECT_EQ(f.alignment, std::optional<Alignment>(Alignment::h(HAlignment::Center)));
    DebugFormatter d;
    debug_content(*made, d);
    // The expected prefix is 40 characters long and ends before the body, whose debug form is not
    // pinned here.
    EXPECT_EQ(d.text().substr(0, 40), "AlignElem { alignment: Some(H(Center)), ");

    Args bare;
    bare.items.push_back(arg_positional(Value(test::text("x"))));
    SourceResult<Content> unset = AlignElem::kElement.construct(t.engine, bare);
    ASSERT_TRUE(unset);
    const ElementField& field = AlignElem::kElement.fields[kAlignAlignmentField];
    // An omitted alignment stays unset rather than being filled with the default, which is what
    // lets a rule in the chain supply it later.
    EXPECT_FALSE(field.has(*unset));
    EXPECT_EQ(repr_value(field.default_value()).view(), "start + top");
    // With nothing in the chain the read answers the default.
    EXPECT_EQ(repr_value(*field.get_with_styles(*unset, StyleChain())).view(), "start + top");
}

// Alignment folds per axis: the inner rule gives right, the outer one bottom, and the read
// combines them.
TEST(AlignElem, ReadsFoldThroughTheChain) {
    const ElementField& field = AlignElem::kElement.fields[kAlignAlignmentField];
    const Styles outer = set_align(Alignment::v(VAlignment::Bottom));
    const Styles inner = set_align(Alignment::h(HAlignment::Right));
    const StyleChain o(outer, nullptr);
    // The inner link points to o, so o has to live as long as this chain.
    const StyleChain chain(inner, &o);
    EXPECT_EQ(repr_value(*field.get_from_styles(chain)).view(), "right + bottom");

    testing::TestEngine t;
    Args args;
    args.items.push_back(arg_positional(align_value(Alignment::h(HAlignment::Center))));
    args.items.push_back(arg_positional(Value(test::text("x"))));
    Content elem = AlignElem::kElement.construct(t.engine, args).value();
    // The element's own center wins on the horizontal axis; it says nothing about the vertical
    // one, so bottom still comes from the outer rule.
    EXPECT_EQ(repr_value(*field.get_with_styles(elem, chain)).view(), "center + bottom");

    // The show rule styles the body with the folded alignment.
    SourceResult<Content> shown = align_rule_paged(elem, t.engine, chain);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(content_is<StyledElem>(*shown));
    const Styles& styles = content_fields<StyledElem>(*shown).styles;
    // One property carries both axes; the show rule does not pass the parts on separately.
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(*styles[0].style.property().value.get_if<Alignment>(),
              Alignment::both(HAlignment::Center, VAlignment::Bottom));

    // Materialising an unset instance writes the chain's value on a copy.
    Args bare;
    bare.items.push_back(arg_positional(Value(test::text("x"))));
    const Content unset = AlignElem::kElement.construct(t.engine, bare).value();
    Content copy = unset;
    field.materialize(copy, chain);
    EXPECT_FALSE(field.has(unset));
    // The stored value is the fold of both rules, not just the innermost one, and the content the
    // copy was made from stays unset.
    EXPECT_EQ(content_fields<AlignElem>(copy).alignment, std::optional<Alignment>(kRightBottom));
}

TEST(HideElem, ShowRuleMarksTheBody) {
    testing::TestEngine t;
    EXPECT_TRUE(element_can(HideElem::kElement, capability_id<AlwaysTagged>()));
    EXPECT_FALSE(element_can(HideElem::kElement, capability_id<Locatable>()));
    // Markup has no name for this property; the show rule stores it under kHideConcealedField.
    EXPECT_FALSE(HideElem::kElement.field_id("concealed"));

    // A plain body is wrapped.
    const Content plain = content_new<HideElem>({test::text("a")});
    const Content wrapped = hide_rule(plain, t.engine, StyleChain()).value();
    ASSERT_TRUE(content_is<StyledElem>(wrapped));
    // The mark is read back through a chain made of the wrapper's styles, the way content below it
    // would see it. An empty chain reads false.
    const StyleChain under(content_fields<StyledElem>(wrapped).styles, nullptr);
    EXPECT_TRUE(style_get_concealed(under));
    EXPECT_FALSE(style_get_concealed(StyleChain()));

    // A styled body gets the mark appended, on a private copy.
    Styles own = set_align(kRightBottom);
    const Content styled = content_new<StyledElem>({test::text("b"), own});
    // A second handle to the same content, there to reveal a rule that changes it in place.
    const Content holder = styled;
    const Content hidden = hide_rule(content_new<HideElem>({styled}), t.engine, StyleChain()).value();
    const Styles& out = content_fields<StyledElem>(hidden).styles;
    // The alignment comes first and the mark after it in one list, so the rule extended the
    // existing styled element instead of nesting it in another.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].style.property().field_id, kHideConcealedField);
    // The shared original still has just its alignment.
    EXPECT_EQ(content_fields<StyledElem>(holder).styles.size(), 1u);
}

TEST(HideElem, ConstructAndSet) {
    testing::TestEngine t;
    // With no arguments construct fails and names the missing body, because the body has no
    // default.
    Args none;
    SourceResult<Content> missing = HideElem::kElement.construct(t.engine, none);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error()[0].message.view(), "missing argument: body");

    Args two;
    two.items.push_back(arg_positional(Value(test::text("a"))));
    two.items.push_back(arg_positional(Value(test::text("b"))));
    // Construct takes one body and succeeds; refusing the surplus is not its job.
    ASSERT_TRUE(HideElem::kElement.construct(t.engine, two));
    EXPECT_EQ(two.items.size(), 1u); // left for the caller to reject

    Args empty;
    // An empty set rule succeeds and stores nothing, unlike the vertical spacing below.
    SourceResult<Styles> set = HideElem::kElement.set(t.engine, empty);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->empty());
}

// Like set_align, but for named arguments and either spacing element.
Styles spacing_set(const Element& elem, std::initializer_list<std::pair<std::string_view, Value>> named) {
    testing::TestEngine t;
    Args args;
    for (const auto& [name, value] : named) args.items.push_back(arg_named(name, value));
    SourceResult<Styles> styles = elem.set(t.engine, args);
    EXPECT_TRUE(styles);
    return std::move(styles).value();
}

// Every `set v` stores `attach` false, after `weak`; `set h` only what it names.
TEST(SpacingElems, SetRulesStoreWeakThenAttach) {
    // Even without arguments there is one property, the false attach. The horizontal element
    // stores none in the same case.
    const Styles v_none = spacing_set(VElem::kElement, {});
    ASSERT_EQ(v_none.size(), 1u);
    EXPECT_EQ(v_none[0].style.property().field_id, kVAttachProperty);
    EXPECT_EQ(*v_none[0].style.property().value.get_if<bool>(), false);

    const Styles v_weak = spacing_set(VElem::kElement, {{"weak", Value::boolean(true)}});
    ASSERT_EQ(v_weak.size(), 2u);
    // Weak has id 1 and must come first; its position does not depend on attach, which follows it.
    EXPECT_EQ(v_weak[0].style.property().field_id, 1);
    EXPECT_EQ(*v_weak[0].style.property().value.get_if<bool>(), true);
    EXPECT_EQ(v_weak[1].style.property().field_id, kVAttachProperty);

    EXPECT_TRUE(spacing_set(HElem::kElement, {}).empty());
    EXPECT_EQ(spacing_set(HElem::kElement, {{"weak", Value::boolean(true)}}).size(), 1u);
    // Attach is stored as a property but cannot be looked up by name as a field.
    EXPECT_FALSE(VElem::kElement.field_id("attach"));
}

// The initializers give the amount, weak and attach in that order, so the two elements differ in
// attach alone. They compare equal yet hash differently, so equal contents need not share a data
// hash.
TEST(SpacingElems, AttachIsHashedButNotCompared) {
    const Spacing em = Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::zero(), Em::of(1)}});
    const Content plain = content_new<VElem>({em, std::nullopt, false});
    const Content attached = content_new<VElem>({em, std::nullopt, true});
    EXPECT_TRUE(content_eq(plain, attached));
    EXPECT_NE(content_data_hash(plain), content_data_hash(attached));
}

// Three sources in order: the element's own value, the rule, the default. An explicit false counts
// as set and beats the rule's true; unset reads true under the rule and false with an empty chain.
TEST(SpacingElems, OwnWeakBeatsTheSetRule) {
    const Styles rule = spacing_set(VElem::kElement, {{"weak", Value::boolean(true)}});
    const StyleChain chain(rule, nullptr);
    const ElementField& weak = VElem::kElement.fields[1];
    const Spacing em = Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::zero(), Em::of(1)}});
    const Content unset = content_new<VElem>({em, std::nullopt, false});
    const Content own_false = content_new<VElem>({em, false, false});
    EXPECT_TRUE(weak.get_with_styles(unset, chain)->as_bool());
    EXPECT_FALSE(weak.get_with_styles(own_false, chain)->as_bool());
    EXPECT_FALSE(weak.get_with_styles(unset, StyleChain())->as_bool());
}

} // namespace
} // namespace glyve::elements_test
